#pragma once

// The viewer's main window: the shell's tab strip over the 3D view (the root tab) and its status bar
// beneath, with the screen canvas over the view and the attributes panel beside it. Closing it goes through
// the shell's quit road.

#include <QMainWindow>

#include "app/ui/WindowServicesInstaller.h"
#include "engine/scene/Ref.h"
#include "pid/ui/PidWindowServices.h"
#include "shell/ui/ModelSelectorServices.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QStackedWidget;
class QSurfaceFormat;

class QDockWidget;

namespace qzr::api {
struct ApiInstallation;
}

namespace qzr::attributes {
class SearchPanelController;
class SearchPanelInstallation;
}  // namespace qzr::attributes

namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction {
class Selection;
}
namespace qzr::pid {
class SheetSearchBar;
class SheetAttributesInstallation;
class SheetCustomAttributesInstallation;
class SheetSelectionCountInstallation;
class DocumentViewerTabController;
class PdfViewerCommandsInstallation;
class PdfLoadingIndicatorInstallation;
class UIPdfGoToHandler;
class SketchItemPropertiesView;
class SorviPidOpenPairedPID;
}  // namespace qzr::pid
namespace qzr::remote::ui {
class DocumentLinkHandler;
}
namespace qzr::annotations {
class SheetSketchPanel;
}
namespace qzr::output {
class ReportCommandsInstallation;
class ReportTabController;
class TwoSidedISOManager;
class WorkcardPanelInstallation;
}  // namespace qzr::output
namespace qzr::remote::ui {
class PanelController;
class WorkflowPanelInstallation;
}  // namespace qzr::remote::ui
namespace qzr::attributes {
class AttributesPanel;
class AttributesPanelsInstallation;
class CustomAttributesPanel;
}  // namespace qzr::attributes
namespace qzr::trees {
class AttributeListEditorsInstallation;
}
namespace qzr::output::ui {
class ObjectFileCommands;
}
namespace qzr::interaction {
class MainCameraController;
}

namespace qzr::shell {
class CloseMessageManager;
class CommandTable;
class StartScreen;
}  // namespace qzr::shell

namespace qzr::app {

using shell::StartScreen;
struct StartScene;

// The 3D view shows a new picture only when the renderer drew one; the title names the open package.
// Closing the window, or Ctrl+Q, quits at once from the start screen, where nothing can be unsaved, and
// goes through the shell's quit question once a model is open.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Its panels follow and change the start scene's selection; the window's widgets show and move its main
    // camera and fit the view with its camera fitting. All three outlive the window.
    explicit MainWindow(const StartScene& scene, QWidget* parent = nullptr);
    ~MainWindow() override;

    engine::EngineView* view() const { return _view; }
    // The run's command table, in which the window's installers set their rows.
    shell::CommandTable& commands() const { return _commands; }
    // The open package's start-up and the services the window's commands reach.
    const WindowServices& services() const { return _services; }
    attributes::SearchPanelController* searchPanel() const;

    // Shows the search panel beside the view with the keyboard in its input (Ctrl+F).
    void ShowSearchPanel();

    attributes::AttributesPanel* attributesPanel() const;
    attributes::AttributesPanel* sheetAttributesPanel() const;
    pid::SheetSearchBar* sheetSearchBar() const { return _sheetSearch; }
    pid::SketchItemPropertiesView* sketchPropertiesView() const { return _sketchProperties; }
    // The counterpart of the selected sheet element, once a package is open.
    pid::SorviPidOpenPairedPID* openPairedPid() const { return _pairs.Get(); }

    // Shows or hides the attributes panel beside the 3D view (what a menu button switches).
    void SetAttributesPanelVisible(bool visible);
    bool AttributesPanelVisible() const;
    // The custom attributes panel, docked beside the view; opened from the side menu.
    attributes::CustomAttributesPanel* customAttributesPanel() const;
    void ShowCustomAttributesPanel();
    attributes::CustomAttributesPanel* sheetCustomAttributesPanel() const;
    void ShowSheetCustomAttributesPanel();

    // Sizes the window to `wanted`, but never beyond the screen's available area, and sets its least size.
    void ResizeToFit(int width, int height);

    // The start screen while it is shown (before a model opens), else null.
    StartScreen* startScreen() const;
    // The workflow panel's controller, or null when the window has none.
    remote::ui::PanelController* workflowPanel() const;

    // Closes the open model through the quit road (which asks about unsaved work) and starts the program
    // again on its start screen (Ctrl+Shift+O and the menu's "Open another model"). A model is opened once
    // per run, so another model means another run.
    void OpenAnotherModel();
    // The shell's quit road (none once the shell has gone).
    shell::CloseMessageManager* quitRoad() const { return _quit.Get(); }
    // Quits without the question, after the features finished their work (the command API's quit).
    void ForceQuit();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keys that no control of the window took (another control has the focus, not the 3D view) reach
    // the 3D view's hotkeys.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Names the package in the title once it is open; offers the start screen when it failed to open.
    void FollowStartUp();
    StartScreen* AddStartScreen();

    // The open package's start-up and the services its commands reach, read when they act.
    WindowServices _services;
    // What the P&ID widgets and commands reach of the open package's P&ID viewer and of the window.
    pid::PidWindowServices _pidWindow;
    // The run's command table, in which the window's installers set their rows.
    shell::CommandTable& _commands;
    engine::EngineView* _view;
    QStackedWidget* _pages;
    engine::Ref<shell::CloseMessageManager> _quit;
    // What the start screens reach: the shell's loading screen and file chooser, the saved copies, the
    // recent projects and the logins.
    shell::ModelSelectorServices _startScreenServices;
    std::unique_ptr<attributes::SearchPanelInstallation> _search;
    std::unique_ptr<attributes::AttributesPanelsInstallation> _attributes;
    std::unique_ptr<trees::AttributeListEditorsInstallation> _attributeListEditors;
    std::unique_ptr<output::ui::ObjectFileCommands> _objectFileCommands;
    std::unique_ptr<pid::SheetSelectionCountInstallation> _sheetSelectionCount;
    std::unique_ptr<pid::PdfViewerCommandsInstallation> _pdfCommands;
    std::unique_ptr<output::ReportCommandsInstallation> _reportCommands;
    std::unique_ptr<pid::PdfLoadingIndicatorInstallation> _pdfLoadingIndicator;
    std::unique_ptr<pid::DocumentViewerTabController> _documentTabs;
    // The documents linked to tickets open in the viewer, registered while it lives.
    std::unique_ptr<remote::ui::DocumentLinkHandler> _documentLinks;
    // The window that makes new drawings and the view of drawings, registered while it lives.
    std::shared_ptr<void> _drawingExport;
    std::unique_ptr<output::ReportTabController> _reportTabs;
    std::unique_ptr<output::WorkcardPanelInstallation> _workcards;
    std::unique_ptr<remote::ui::WorkflowPanelInstallation> _workflow;
    std::unique_ptr<output::TwoSidedISOManager> _twoSidedIso;
    pid::SheetSearchBar* _sheetSearch = nullptr;
    pid::SketchItemPropertiesView* _sketchProperties = nullptr;
    engine::Ref<pid::SorviPidOpenPairedPID> _pairs;
    engine::Ref<pid::UIPdfGoToHandler> _pdfPages;
    engine::Ref<annotations::SheetSketchPanel> _sketchPanel;
    // The start-up whose package the search results come from.
    const void* _searchedSetup = nullptr;
    std::unique_ptr<pid::SheetAttributesInstallation> _sheetAttributes;
    std::unique_ptr<pid::SheetCustomAttributesInstallation> _sheetCustomAttributes;
    std::uint64_t _pictureToken = 0;
    bool _titleNamesPackage = false;
    bool _failureOffered = false;
};

// The names the desktop knows the program by: the application and organisation names (which also name
// Qt's settings and cache folders) and the desktop entry the window belongs to.
void SetApplicationIdentity();

// Why the 3D view cannot run on a context of this format (it needs OpenGL 4.5, core profile); the text
// names the version found and the one needed.
std::optional<std::string> OpenGlProblem(const QSurfaceFormat& found);

// Opens the window and runs the event loop until it closes; returns the exit code. Without a display, on a
// Qt platform that has none, or without OpenGL 4.5 it says why and returns 1.
// `model`: the model the command line names, which opens from the start screen through the command API's
// start-up request.
int RunWindow(int argc, char** argv, int width, int height, const std::optional<std::string>& model);

// Offers the menu's link generator over `window`, with the loaded model, the selection and the camera of
// the command API.
void InstallLinkGenerator(MainWindow& window, const api::ApiInstallation& commandApi);
// Offers the tools menu's QR code scanner over the window's view; scanned codes run as the command API's
// scanned links.
void InstallQrScanner(MainWindow& window, const api::ApiInstallation& commandApi);

// Whether the run that ended asked for the program to start again on its start screen.
bool StartScreenRestartRequested();

}  // namespace qzr::app
