/*
 * Binds the menu commands that the shell's own services serve to entries of the command table.
 * InstallOwnCommands is called once while the menus are built, but the closures it stores run much
 * later, so they hold handles, weak pointers and getters and look their targets up again on each
 * run. A target that has gone by then makes the command do nothing. The two helpers above it do
 * the work of the object link and the day's start.
 */
#include "shell/ui/MainMenuCommands.h"

#include <functional>
#include <memory>
#include <string>

#include "core/services/Globals.h"
#include "engine/scene/Ref.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/DayNightCycle.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/ObjectLink.h"
#include "shell/ShowOnly.h"
#include "shell/ui/BoundControls.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/ViewsPanel.h"

namespace qzr::shell::menu {

using interaction::UIID;

namespace {

// The link of the selected object, shown in a box from which it can be copied.
void ShowObjectLink(const interaction::Selection* selection,
                    const model::elements::MasterElementStorage* elements) {
    // Without a selection, a selected object or an element storage there is nothing to link to,
    // and the command ends silently.
    const auto selected = selection != nullptr ? selection->SelectedObject() : std::nullopt;
    if (!selected || elements == nullptr) {
        return;
    }
    const std::string link = CreateObjectLink(core::Globals::LoadedProjectPath, elements->GetUid(*selected));
    InputBoxManager().Show(
        MenuText("Shell/MainMenu/TXT_TheCreatedLinkIsShownBelow", "The created link is shown below"),
        MenuText("UIScripts/Menu/ButtonCommand/TXT_CreateLink", "Create link"), link, {}, false);
}

// The day and night cycle starts its day at the time chosen in `calendar`, taken as universal time.
void ChooseDayStart(CalendarManager& calendar, const std::function<model::render::DayNightCycle*()>& cycles) {
    // The cycle is needed now for the time the calendar opens with; without a cycle the calendar
    // is not shown at all.
    const model::render::DayNightCycle* cycle = cycles();
    if (cycle == nullptr) {
        return;
    }
    // The closure keeps the getter and not the `cycle` pointer. The user may choose much later,
    // when the cycle could have been replaced or removed, so it is fetched and checked again.
    calendar.Show(
        [cycles](core::DateTime chosen) {
            if (model::render::DayNightCycle* current = cycles()) {
                current->SetStartTime(core::DateTime::SpecifyKind(chosen, core::DateTimeKind::Utc));
            }
        },
        cycle->StartTime());
}

}  // namespace

void InstallOwnCommands(const ShellServices& services, ShowOnly& showOnly,
                        interaction::Selection* selection) {
    // The command table and the message boxes are dereferenced without a check, so both must be
    // set in `services` before this call.
    CommandTable& commands = *services.Commands;
    // The toggle holds a Ref and not a plain reference, so that switching it after the ShowOnly
    // component is gone has no effect.
    commands.SetToggle(UIID::ShowOnly, [shown = engine::Ref<ShowOnly>(&showOnly)](bool on) {
        if (ShowOnly* service = shown.Get()) {
            on ? service->Run() : service->Reset();
        }
    });
    commands.Set(UIID::CreateLink,
                 [selection = interaction::SelectionHandle(selection), elements = services.Elements] {
                     // The storage getter is called on each run, so the link is made from the
                     // elements loaded at that moment.
                     ShowObjectLink(selection.Get(), elements());
                 });
    platform::IMessageBoxService& boxes = *services.Boxes;
    // A weak pointer, so that commands left in the table do not keep the settings controller
    // alive.
    const std::weak_ptr<ISettingsController> settings = services.Settings;
    commands.Set(
        UIID::SaveSettings, [&boxes, settings, files = services.Files, executor = services.Executor] {
            if (const std::shared_ptr<ISettingsController> current = settings.lock()) {
                // The inner closure again takes the weak pointer rather than `current`; capturing
                // `current` would extend the controller's life until the question about the areas
                // is answered.
                current->AskSaveAreas([&boxes, settings, files, executor](const ConfigAreaSettings& areas) {
                    SettingsViewController(settings, files, executor).SaveConfig(areas, boxes);
                });
            }
        });
    commands.Set(UIID::LoadSettings,
                 [&boxes, settings, files = services.Files, executor = services.Executor] {
                     SettingsViewController(settings, files, executor).LoadConfig(boxes);
                 });
    // Without a calendar the command is not set, instead of being set and failing when it is
    // chosen.
    if (services.Calendar != nullptr) {
        commands.Set(UIID::DayNightCycleStartTime,
                     [calendar = services.Calendar, cycles = services.DayNightCycle] {
                         ChooseDayStart(*calendar, cycles);
                     });
    }
    InstallColorCommands(services);
    InstallHelpCommands(boxes, commands, services.HelpDocuments);
}

}  // namespace qzr::shell::menu
