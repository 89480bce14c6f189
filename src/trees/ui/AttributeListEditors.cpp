/*
 * Connects three menu commands to the attribute list editors for as long as the installation
 * lives. The constructor creates the editor manager, registers it and sets the commands; the
 * destructor takes both back before the manager is freed. The two priority commands pass the
 * dialog they open to a helper, which waits for OK and then copies the list from the settings
 * targets into the user's configuration.
 */
#include "trees/ui/AttributeListEditors.h"

#include <QDialog>

#include <cstdint>
#include <utility>

#include "attributes/ui/AttributesUiInstaller.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/settings/SettingKeys.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"

namespace qzr::trees {

namespace {

using interaction::UIID;

// The destructor removes exactly these commands, so each command set in the constructor has to be
// listed here; one left out would keep a pointer to the freed editors.
constexpr UIID kCommands[] = {UIID::TreeConfiguration, UIID::ConfigurePriorityAttributes,
                              UIID::ConfigureSorviPidPriorityAttributes};

// OK in a priority attributes editor also writes the chosen list into the user's configuration.
void KeepPriorityAttributes(QDialog* editor, attributes::AttributeSource source,
                            const std::function<const shell::settings::SettingsTargets*()>& settings) {
    // Without a dialog there is no OK to wait for.
    if (editor == nullptr) {
        return;
    }
    // The handler runs after this function has returned, so it holds copies of its arguments. With
    // the editor as context, the connection ends when the dialog is destroyed.
    QObject::connect(editor, &QDialog::accepted, editor, [source, settings] {
        // The targets are asked for at OK, not when the editor opens, so the list comes from the
        // package open at that moment. With no targets or no reader the configuration stays as it
        // was.
        const shell::settings::SettingsTargets* targets = settings ? settings() : nullptr;
        if (targets == nullptr || !targets->GetPriorityAttributes) {
            return;
        }
        const auto number = static_cast<std::int32_t>(source);
        // SorviPid has a key of its own; any other source is stored under the general one.
        const auto key = source == attributes::AttributeSource::SorviPid
                             ? shell::settings::SettingKeys::SorviPidPriorityAttributes
                             : shell::settings::SettingKeys::PriorityAttributes;
        shell::settings::UserConfiguration::Record(
            key, shell::settings::Json(targets->GetPriorityAttributes(number)));
    });
}

}  // namespace

AttributeListEditorsInstallation::AttributeListEditorsInstallation(
    QWidget& window, shell::CommandTable& commands,
    std::function<const shell::settings::SettingsTargets*()> settings)
    : _commands(commands),
      _editors(std::make_unique<attributes::DragConfigManager>(&window,
                                                               attributes::OpenModelDragConfigServices())) {
    core::InstanceLocator::MarkLongLived<attributes::DragConfigManager>();
    core::InstanceLocator::RegisterInstance<attributes::DragConfigManager>(_editors.get(), false);
    // The commands hold this plain pointer, which is valid because they are removed before
    // _editors is destroyed.
    attributes::DragConfigManager* editors = _editors.get();
    _commands.Set(UIID::TreeConfiguration, [editors] { editors->ShowTreeConfiguration(); });
    _commands.Set(UIID::ConfigurePriorityAttributes, [editors, settings] {
        KeepPriorityAttributes(editors->ShowPriorityAttributes(attributes::AttributeSource::Default),
                               attributes::AttributeSource::Default, settings);
    });
    _commands.Set(UIID::ConfigureSorviPidPriorityAttributes, [editors, settings] {
        KeepPriorityAttributes(editors->ShowPriorityAttributes(attributes::AttributeSource::SorviPid),
                               attributes::AttributeSource::SorviPid, settings);
    });
}

AttributeListEditorsInstallation::~AttributeListEditorsInstallation() {
    // Members are destroyed after this body, so the manager still exists while its commands and
    // registration are withdrawn.
    for (const UIID id : kCommands) {
        _commands.Remove(id);
    }
    core::InstanceLocator::UnregisterInstance<attributes::DragConfigManager>(_editors.get());
}

std::unique_ptr<AttributeListEditorsInstallation> InstallAttributeListEditors(
    QWidget& window, shell::CommandTable& commands,
    std::function<const shell::settings::SettingsTargets*()> settings) {
    return std::make_unique<AttributeListEditorsInstallation>(window, commands, std::move(settings));
}

}  // namespace qzr::trees
