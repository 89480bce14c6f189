#pragma once

// Joins the settings of configurations to the services above the shell that they set: the levels of
// the model hierarchy and the priority attributes of the attribute keys, the attributes automatic labels
// show, the sheet a configuration opens at start-up, and the package's default files, which load into the
// user object tree.

#include <functional>

#include "core/jobs/Routine.h"
#include "shell/settings/SettingsInstaller.h"

namespace qzr::attributes {
struct AttributeInstallation;
}
namespace qzr::annotations {
struct AnnotationsInstallation;
}
namespace qzr::model {
struct ModelInstallation;
}
namespace qzr::pid {
struct PidInstallation;
}
namespace qzr::trees {
struct TreesInstallation;
}

namespace qzr::app {

// `loadActiveAttributes` is the first load of the settings' load order (the start-up's own). The default
// files load into the tree of `trees` with the paths of `model`; the start-up sheet opens in the P&ID
// viewer of `pid`, which comes later and must outlive the joins (as the start-up's installations do).
shell::settings::SettingsJoins JoinSettings(attributes::AttributeInstallation& attributes,
                                            const annotations::AnnotationsInstallation& annotations,
                                            const trees::TreesInstallation& trees,
                                            const model::ModelInstallation& model,
                                            const pid::PidInstallation& pid,
                                            std::function<core::Routine()> loadActiveAttributes);

}  // namespace qzr::app
