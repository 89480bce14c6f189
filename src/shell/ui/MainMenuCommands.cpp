#include "shell/ui/MainMenuCommands.h"

#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/DayNightCycle.h"
#include "shell/MenuCommands.h"
#include "shell/ShowOnly.h"
#include "shell/ui/BoundControls.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ViewsPanel.h"

namespace qzr::shell::menu {

using interaction::UIID;

namespace {

// The link of the selected object, shown in a box from which it can be copied.
void ShowObjectLink(const interaction::Selection* selection) {
    const auto selected = selection != nullptr ? selection->SelectedObject() : std::nullopt;
    const auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (!selected || elements == nullptr) {
        return;
    }
    const std::string link = CreateObjectLink(core::Globals::LoadedProjectPath, elements->GetUid(*selected));
    InputBoxManager().Show(
        MenuText("Shell/MainMenu/TXT_TheCreatedLinkIsShownBelow", "The created link is shown below"),
        MenuText("UIScripts/Menu/ButtonCommand/TXT_CreateLink", "Create link"), link, {}, false);
}

}  // namespace

void InstallOwnCommands(platform::IMessageBoxService& boxes, interaction::Selection* selection) {
    ToggleCommand::SetCommand(UIID::ShowOnly, [](bool on) {
        if (ShowOnly* service = core::InstanceLocator::Resolve<ShowOnly>()) {
            on ? service->Run() : service->Reset();
        }
    });
    MenuCommands::Set(UIID::CreateLink, [selection = interaction::SelectionHandle(selection)] {
        ShowObjectLink(selection.Get());
    });
    MenuCommands::Set(UIID::SaveSettings, [&boxes] {
        if (auto* settings = core::InstanceLocator::Resolve<ISettingsController>()) {
            settings->AskSaveAreas([&boxes](const ConfigAreaSettings& areas) {
                SettingsViewController::Instance().SaveConfig(areas, boxes);
            });
        }
    });
    MenuCommands::Set(UIID::LoadSettings, [&boxes] { SettingsViewController::Instance().LoadConfig(boxes); });
    // The day and night cycle starts its day at the chosen time, taken as universal time.
    MenuCommands::Set(UIID::DayNightCycleStartTime, [] {
        auto* calendar = core::InstanceLocator::Resolve<CalendarManager>();
        const auto* cycle = core::InstanceLocator::Resolve<model::render::DayNightCycle>();
        if (calendar == nullptr || cycle == nullptr) {
            return;
        }
        calendar->Show(
            [](core::DateTime chosen) {
                if (auto* current = core::InstanceLocator::Resolve<model::render::DayNightCycle>()) {
                    current->SetStartTime(core::DateTime::SpecifyKind(chosen, core::DateTimeKind::Utc));
                }
            },
            cycle->StartTime());
    });
    InstallColorCommands();
    InstallHelpCommands(boxes);
}

}  // namespace qzr::shell::menu
