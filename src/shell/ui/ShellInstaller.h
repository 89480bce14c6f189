#pragma once

// The shell's services, made and registered once for the window: the message boxes, the tooltips, the
// context menus, the file chooser, the date picker, the loading screen, the hidden menu items, the status
// bar's errors, the login dialogs and the settings controller of the window; and the getters of what comes
// with the open model, which the menus and panels are handed.

#include <functional>
#include <memory>

#include "shell/ModelSources.h"
#include "shell/ui/ClippingControlServices.h"
#include "shell/ui/ModelSelectorServices.h"
#include "shell/ui/UndoRedoButtonServices.h"

class QWidget;

namespace qzr::model::render {
class DayNightCycle;
class ISelectionController;
class ISorviPidColouring;
class MarkupColorController;
class QualityController;
}  // namespace qzr::model::render
namespace qzr::model {
class ProjectInfoRepository;
}
namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::platform {
class IBrowserClientServices;
class IMessageBoxService;
}  // namespace qzr::platform
namespace qzr::core {
class ExecutionController;
}

namespace qzr::shell {

class CalendarManager;
class ColorFromObjectPicker;
class ColorPickerManager;
class CommandTable;
class FileChooserManager;
class IHelpDocumentViewer;
class ILoadingScreen;
class IPidSketchCreateModes;
class ISettingsController;
class LoadDocumentProxy;
class MenuItemManager;
class TabButtonController;
namespace settings {
class SettingsController;
class SettingsTargets;
}  // namespace settings

// What the window hands the shell of the whole run: the render quality controller of the start scene
// (null once it is gone) and the run's job executor, which outlives the shell.
struct ShellRun {
    std::function<model::render::QualityController*()> Quality;
    std::function<core::ExecutionController*()> Executor;
};

struct ShellServices {
    // Kept for the run (a later window of the same run finds them).
    platform::IMessageBoxService* Boxes = nullptr;
    CalendarManager* Calendar = nullptr;
    // The command table of the run, which the menus' buttons, toggles and hotkeys run through.
    CommandTable* Commands = nullptr;
    // The loader of link and colour files and the hidden menu items (both kept for the run).
    LoadDocumentProxy* Documents = nullptr;
    MenuItemManager* MenuItems = nullptr;
    // The colour pickers (kept for the run) and the pipette of the 3D menu's colour panel, while it is
    // there.
    ColorPickerManager* ColorPickers = nullptr;
    std::function<ColorFromObjectPicker*()> Pipette;
    // The job executor of the run.
    std::function<core::ExecutionController*()> Executor;
    // The browser client services of a render-streaming instance (none without one).
    std::function<const platform::IBrowserClientServices*()> BrowserClient;
    // The settings controller of this window; its dialogs open over the shell's root.
    std::shared_ptr<ISettingsController> Settings;
    // What comes with the open model: none while no model is open.
    GuiStateSource GuiState;
    MessagesSource Messages;
    AvatarSource Avatars;
    // The create modes of the sheets' sketches.
    std::function<IPidSketchCreateModes*()> SketchCreateModes;
    // The colouring of the P&ID viewer's sheets.
    std::function<model::render::ISorviPidColouring*()> SheetColouring;
    std::function<model::render::DayNightCycle*()> DayNightCycle;
    ElementsSource Elements;
    std::function<model::meshes::AspectController*()> Aspects;
    // The selection of the 3D model's objects and their markup colours.
    std::function<model::render::ISelectionController*()> ObjectSelection;
    std::function<model::render::MarkupColorController*()> Markup;
    // The window's file chooser and tab bar (none until they are made).
    std::function<FileChooserManager*()> Files;
    std::function<TabButtonController*()> Tabs;
    // The open model's project information and the controller of its settings.
    std::function<const model::ProjectInfoRepository*()> ProjectInfo;
    std::function<settings::SettingsController*()> ModelSettings;
    // The targets of the open model's settings.
    std::function<settings::SettingsTargets*()> ModelSettingsTargets;
    // The render quality of the run, which the settings panel sets and shows.
    std::function<model::render::QualityController*()> Quality;
    // The loading screen over the view (kept for the run).
    ILoadingScreen* LoadingScreen = nullptr;
    // What the menu's clipping controls reach: the run's clipping, the open model's GUI state store and bus,
    // the message boxes.
    ClippingControlServices ClippingControls;
    // What the undo and redo buttons reach: the tab bar and the histories the editing features register.
    UndoRedoButtonServices UndoRedoButtons;
    // The PDF tab in which the help documents open (none before the window's PDF viewer is there).
    std::function<IHelpDocumentViewer*()> HelpDocuments;
    // What the start screen's model selection reaches: the loading screen, the file chooser, the saved
    // copies, the recent projects and the logins.
    ModelSelectorServices StartScreen;
};

// Makes and registers the shell's services (those an earlier window of this run left are kept), with
// `root` the shell's root widget, over which the settings' dialogs open, and `commands` the run's command
// table, which outlives the services; `run` is what the window hands it of the whole run.
ShellServices InstallShellServices(QWidget& root, CommandTable& commands, ShellRun run);

// What a start screen's model selection reaches: `loading` and `files`, the window's loading screen and
// file chooser, and the device's saved copies, recent projects and logins.
ModelSelectorServices StartScreenServices(std::function<ILoadingScreen*()> loading,
                                          std::function<FileChooserManager*()> files);

}  // namespace qzr::shell
