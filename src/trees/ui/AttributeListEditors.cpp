#include "trees/ui/AttributeListEditors.h"

#include <QDialog>

#include <cstdint>

#include "attributes/ui/DragConfigManager.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "shell/MenuCommands.h"
#include "shell/settings/SettingKeys.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"

namespace qzr::trees {

namespace {

using interaction::UIID;

constexpr UIID kCommands[] = {UIID::TreeConfiguration, UIID::ConfigurePriorityAttributes,
                              UIID::ConfigureSorviPidPriorityAttributes};

// OK in a priority attributes editor also writes the chosen list into the user's configuration.
void KeepPriorityAttributes(QDialog* editor, attributes::AttributeSource source) {
    if (editor == nullptr) {
        return;
    }
    QObject::connect(editor, &QDialog::accepted, editor, [source] {
        const auto* targets = core::InstanceLocator::Resolve<shell::settings::SettingsTargets>();
        if (targets == nullptr || !targets->GetPriorityAttributes) {
            return;
        }
        const auto number = static_cast<std::int32_t>(source);
        const auto key = source == attributes::AttributeSource::SorviPid
                             ? shell::settings::SettingKeys::SorviPidPriorityAttributes
                             : shell::settings::SettingKeys::PriorityAttributes;
        shell::settings::UserConfiguration::Record(
            key, shell::settings::Json(targets->GetPriorityAttributes(number)));
    });
}

}  // namespace

AttributeListEditorsInstallation::AttributeListEditorsInstallation(QWidget& window)
    : _editors(std::make_unique<attributes::DragConfigManager>(&window)) {
    core::InstanceLocator::MarkLongLived<attributes::DragConfigManager>();
    core::InstanceLocator::RegisterInstance<attributes::DragConfigManager>(_editors.get(), false);
    attributes::DragConfigManager* editors = _editors.get();
    shell::MenuCommands::Set(UIID::TreeConfiguration, [editors] { editors->ShowTreeConfiguration(); });
    shell::MenuCommands::Set(UIID::ConfigurePriorityAttributes, [editors] {
        KeepPriorityAttributes(editors->ShowPriorityAttributes(attributes::AttributeSource::Default),
                               attributes::AttributeSource::Default);
    });
    shell::MenuCommands::Set(UIID::ConfigureSorviPidPriorityAttributes, [editors] {
        KeepPriorityAttributes(editors->ShowPriorityAttributes(attributes::AttributeSource::SorviPid),
                               attributes::AttributeSource::SorviPid);
    });
}

AttributeListEditorsInstallation::~AttributeListEditorsInstallation() {
    for (const UIID id : kCommands) {
        shell::MenuCommands::Remove(id);
    }
    core::InstanceLocator::UnregisterInstance<attributes::DragConfigManager>(_editors.get());
}

std::unique_ptr<AttributeListEditorsInstallation> InstallAttributeListEditors(QWidget& window) {
    return std::make_unique<AttributeListEditorsInstallation>(window);
}

}  // namespace qzr::trees
