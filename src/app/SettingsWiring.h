#pragma once

// Joins the settings of configurations to the services above the shell that they set: the levels of
// the model hierarchy and the priority attributes of the attribute keys, and the package's default
// files, which load into the user object tree.

namespace qzr::attributes {
struct AttributeInstallation;
}

namespace qzr::app {

void InstallSettingsHooks(attributes::AttributeInstallation& attributes);

}  // namespace qzr::app
