/*
 * Places the workflow panel in a dock of the main window and keeps the dock's visibility and the
 * GUI state's ShowTavPanel value in step. RegisteredWorkflowPanelServices supplies the panel's
 * services as functions, most of which look up their object when called. InstallWorkflowPanel
 * hands them to an Installation, which builds the dock, moves the services into the
 * PanelController and then connects both directions of the visibility switch.
 */
#include "remote/ui/WorkflowPanelInstaller.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

#include "core/messages/Lifetime.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/auth/AuthenticationManager.h"
#include "remote/ui/DocumentLinkHandler.h"
#include "remote/ui/PanelController.h"
#include "remote/ui/WorkflowPanelServices.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/ScrollViews.h"
#include "shell/ui/TermBinding.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::remote::ui {

using Texts = shell::ScriptLocalization::Remote_Workflow;

// The lookups run at each call and not here, so an object registered after this function has
// returned can still be found. Requests is the exception: its function is called right away.
WorkflowPanelServices RegisteredWorkflowPanelServices(platform::AuthenticationManager* authentication) {
    WorkflowPanelServices services;
    services.Tree = [] { return core::InstanceLocator::Resolve<trees::TreeManager>(); };
    // Answers null while no tree panel is registered, so callers have to check the result.
    services.TreeView = []() -> trees::ObjectsTreeView* {
        auto* panel = core::InstanceLocator::Resolve<trees::TreePanelController>();
        return panel != nullptr ? panel->TreeView : nullptr;
    };
    services.Settings = [] { return core::InstanceLocator::Resolve<shell::settings::SettingsTargets>(); };
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.StatusBar = [] { return core::InstanceLocator::Resolve<platform::IStatusBar>(); };
    services.ModelPaths = [] { return core::InstanceLocator::Resolve<model::ModelFilePathProvider>(); };
    services.Downloaders = [] { return core::InstanceLocator::Resolve<platform::IFileDownloaderFactory>(); };
    services.Projects = [] { return core::InstanceLocator::Resolve<trees::SaveLoadManager>(); };
    services.GuiState = [] { return core::GuiStateHandler::Instance(); };
    services.Documents = [] { return core::InstanceLocator::Resolve<DocumentLinkHandler>(); };
    services.Requests = platform::RegisteredRequestHandlers();
    // A given manager is captured as a plain pointer and has to outlive the services. Given null,
    // the shared instance is asked for at each call.
    services.Authentication = [authentication] {
        return authentication != nullptr ? authentication : platform::AuthenticationManager::Instance();
    };
    return services;
}

namespace {

// Owns the PanelController and the subscription to GUI state changes. The dock belongs to the
// window and is only watched from here.
class Installation final : public WorkflowPanelInstallation {
public:
    Installation(QMainWindow& window, WorkflowPanelServices services) : _dock(new QDockWidget(&window)) {
        _dock->setObjectName("WorkflowDock");
        shell::BindWindowTitle(_dock, &Texts::TXT_Workflow);
        auto* holder = new QWidget(_dock);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        // Copied before services is moved into the controller on the next line; the close handler
        // below needs it afterwards.
        std::function<core::GuiStateHandler*()> guiState = services.GuiState;
        _panel = std::make_unique<PanelController>(holder, std::move(services));
        column->addWidget(_panel->View());
        // Beside other panels on a small screen the panel scrolls rather than make the window taller.
        _dock->setWidget(new shell::DockScrollArea(holder, _dock));
        // The dock starts hidden, and Installation shows it only when a change event for
        // ShowTavPanel arrives. Hiding it before the toggle action is connected keeps this first
        // hide from reaching the GUI state.
        _dock->hide();
        window.addDockWidget(Qt::RightDockWidgetArea, _dock);
        // The menu's command switches the GUI state; the dock follows it, and closing the dock switches it
        // off.
        core::GuiStateHandler::OnGuiStateChanged().Subscribe(
            [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
                if (args.Key == core::ConfigKey::ShowTavPanel) {
                    Follow(args.GetNewValue<bool>());
                }
            },
            _lifetime.Token());
        // The handler captures the copied function and not this, and the dock is its context
        // object, so it does not depend on the Installation being alive.
        QObject::connect(_dock->toggleViewAction(), &QAction::toggled, _dock, [guiState](bool shown) {
            core::GuiStateHandler* state = guiState ? guiState() : nullptr;
            // Writes only when the state still says shown. Closing the dock sets it to false once;
            // the event that follows hides a dock already hidden, and the round ends.
            if (!shown && state != nullptr && state->GetValue<bool>(core::ConfigKey::ShowTavPanel)) {
                state->Set(core::ConfigKey::ShowTavPanel, false);
            }
        });
    }

    // Valid only while the window still has its dock, as the pointer becomes null once the dock is
    // deleted.
    QDockWidget& Dock() override { return *_dock; }
    PanelController& Panel() override { return *_panel; }

private:
    void Follow(bool shown) {
        // A state change can still arrive after the window has deleted the dock.
        if (_dock == nullptr) {
            return;
        }
        _dock->setVisible(shown);
        if (shown) {
            // Brings the dock to the front when it shares its area with others as tabs.
            _dock->raise();
        }
    }

    QPointer<QDockWidget> _dock;
    std::unique_ptr<PanelController> _panel;
    // Its token goes with the subscription whose callback captures this. Declared last, it is
    // destroyed first, while _panel and _dock still exist.
    core::Lifetime _lifetime;
};

}  // namespace

// The caller has to keep the result for as long as the panel is in use: destroying it destroys the
// PanelController, while the dock stays with the window.
std::unique_ptr<WorkflowPanelInstallation> InstallWorkflowPanel(QMainWindow& window,
                                                                WorkflowPanelServices services) {
    return std::make_unique<Installation>(window, std::move(services));
}

}  // namespace qzr::remote::ui
