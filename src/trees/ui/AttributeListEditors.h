#pragma once

// The editors of the tree levels and of the priority attributes, opened from the tools menu (the commands
// TreeConfiguration, ConfigurePriorityAttributes and ConfigureSorviPidPriorityAttributes). OK in a
// priority attributes editor also writes the chosen list into the user's configuration, so that the next
// run starts with it.

#include <functional>
#include <memory>

class QWidget;

namespace qzr::attributes {
class DragConfigManager;
}
namespace qzr::shell {
class CommandTable;
}
namespace qzr::shell::settings {
class SettingsTargets;
}

namespace qzr::trees {

// What `InstallAttributeListEditors` made; it withdraws the commands and the registration when it goes.
class AttributeListEditorsInstallation {
public:
    // `settings` answers the open package's settings targets, which read the chosen priority attributes
    // back (none: nothing is written into the user's configuration).
    AttributeListEditorsInstallation(QWidget& window, shell::CommandTable& commands,
                                     std::function<const shell::settings::SettingsTargets*()> settings);
    ~AttributeListEditorsInstallation();
    AttributeListEditorsInstallation(const AttributeListEditorsInstallation&) = delete;
    AttributeListEditorsInstallation& operator=(const AttributeListEditorsInstallation&) = delete;

    attributes::DragConfigManager& Editors() const { return *_editors; }

private:
    shell::CommandTable& _commands;
    std::unique_ptr<attributes::DragConfigManager> _editors;
};

// Creates the editors over `window`, registers them as `DragConfigManager` and serves the commands as rows
// of `commands`, which outlives the installation.
std::unique_ptr<AttributeListEditorsInstallation> InstallAttributeListEditors(
    QWidget& window, shell::CommandTable& commands,
    std::function<const shell::settings::SettingsTargets*()> settings);

}  // namespace qzr::trees
