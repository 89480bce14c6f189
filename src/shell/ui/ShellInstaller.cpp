#include "shell/ui/ShellInstaller.h"

#include <memory>
#include <string>
#include <utility>

#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/meshes/AspectController.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/RecentProjectManager.h"
#include "model/render/ColorControllers.h"
#include "model/render/ColorLoader.h"
#include "model/render/DayNightCycle.h"
#include "model/render/ISelectionController.h"
#include "model/render/ISorviPidColouring.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/IWaitBoxService.h"
#include "shell/IAvatarController.h"
#include "shell/ILoadingScreen.h"
#include "shell/MenuItemManager.h"
#include "shell/SketchPanelModes.h"
#include "shell/Statusbar.h"
#include "shell/UndoRedoHistory.h"
#include "shell/localization/LocalizationInstaller.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/ColorFromObjectPicker.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/ContextMenuManager.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/SettingsControllerService.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TooltipManager.h"
#include "shell/ui/WaitBoxService.h"

namespace qzr::shell {

namespace {

// Failed requests of the data access reach the status bar through this.
class StatusbarErrors final : public platform::IStatusBar {
public:
    void ShowError(const std::string& text, double fadeSeconds) override {
        Statusbar::Register(text, std::nullopt, fadeSeconds, true);
    }
    void ShowMessage(const std::string& text, double fadeSeconds) override {
        Statusbar::Register(text, std::nullopt, fadeSeconds, false);
    }
};

// The loading screen for code without widgets.
class LoadingScreenService final : public ILoadingScreen {
public:
    void SetEnabled(bool value) override { LoadingScreen::SetEnabled(value); }
    bool Enabled() const override { return LoadingScreen::Enabled(); }
    void SetText(std::string text) override { LoadingScreen::SetText(std::move(text)); }
    void SetProgress(float value) override { LoadingScreen::SetProgress(value); }
    void InitialiseSteps(int allSteps, int expectedSubSteps) override {
        LoadingScreen::InitialiseSteps(allSteps, expectedSubSteps);
    }
    void NextStep() override { LoadingScreen::NextStep(); }
    void NextSubStep() override { LoadingScreen::NextSubStep(); }
};

// Registers `Interface` long-lived as a new `Implementation` made of the collaborators, unless an earlier
// window of this run left one; answers the one registered.
template <class Interface, class Implementation = Interface, class... Collaborators>
Interface& RegisterService(Collaborators&&... collaborators) {
    if (core::InstanceLocator::Resolve<Interface>() == nullptr) {
        core::InstanceLocator::RegisterInstance<Interface>(
            std::make_shared<Implementation>(std::forward<Collaborators>(collaborators)...), true);
        core::InstanceLocator::MarkLongLived<Interface>();
    }
    return *core::InstanceLocator::Resolve<Interface>();
}

// The message boxes of the whole program: the shell's manager behind the platform's interface, which the
// shell's own parts are handed and every other library resolves.
platform::IMessageBoxService& RegisterMessageBoxes() {
    return RegisterService<platform::IMessageBoxService, PlatformMessageBoxService>(
        RegisterService<MessageBoxManager>());
}

// The document loader and its question which groups of a colour file to load; the loader reaches the open
// model's link caches, paths, downloads and sheets as they register themselves with the model.
LoadDocumentProxy& InstallDocumentLoading(platform::IMessageBoxService& boxes,
                                          std::function<core::ExecutionController*()> executor) {
    RegisterService<model::render::IColorGroupSelection, ColorGroupSelection>();
    DocumentLoadingServices services;
    services.Files = [] { return core::InstanceLocator::Resolve<FileChooserManager>(); };
    services.Executor = executor;
    services.LinkCaches = [] { return core::InstanceLocator::Resolve<model::DocumentLinkCacheManager>(); };
    services.Paths = []() -> const model::ModelFilePathProvider* {
        return core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
    };
    services.Downloads = [] { return core::InstanceLocator::Resolve<platform::IFileDownloaderFactory>(); };
    services.Sheets = [] {
        return core::InstanceLocator::Resolve<model::render::ISorviPidColorFileTarget>();
    };
    LoadDocumentProxy& documents = RegisterService<LoadDocumentProxy>(boxes, std::move(services));
    // A loader an earlier window left queues on this window's executor, not on one that has gone.
    documents.SetExecutor(std::move(executor));
    return documents;
}

// The pipette registers itself while the 3D menu's colour panel that made it is there.
std::function<ColorFromObjectPicker*()> PipetteOfTheRun() {
    return [] { return core::InstanceLocator::Resolve<ColorFromObjectPicker>(); };
}

void RegisterServices(platform::IMessageBoxService& boxes) {
    RegisterTermLocalizer();
    RegisterService<ILoadingScreen, LoadingScreenService>();
    RegisterService<TooltipManager>();
    RegisterService<ContextMenuManager>();
    // The browser client registers itself while the render streaming serves one, the open ticket while
    // the workflow panel shows one.
    RegisterService<FileChooserManager>(
        &boxes, FileChooserClients{[] { return core::InstanceLocator::Resolve<IBrowserClientFileIO>(); },
                                   [] { return core::InstanceLocator::Resolve<IOpenTicketFiles>(); }});
    RegisterService<CalendarManager>();
    RegisterService<ColorPickerManager>(PipetteOfTheRun());
    // The hidden menu items: the loaded configurations and the VR mode switch set them.
    if (auto* kept = core::InstanceLocator::Resolve<MenuItemManager>()) {
        // Kept from an earlier window of this run: the menus of this one wait for it to be announced.
        core::InitializationObserver::Notify(kept);
    } else {
        // The hidden items come from the configurations the settings load order brings into force.
        auto manager = std::make_shared<MenuItemManager>();
        core::InstanceLocator::RegisterInstance<MenuItemManager>(manager, true);
        core::InstanceLocator::MarkLongLived<MenuItemManager>();
    }
    if (core::InstanceLocator::Resolve<platform::IStatusBar>() == nullptr) {
        core::InstanceLocator::RegisterInstance<platform::IStatusBar>(std::make_shared<StatusbarErrors>(),
                                                                      true);
    }
}

// A login in the browser shows a box to give up waiting (kept for the run, as the other dialogs); a
// server that asks for basic authentication gets the login dialog while the shell's window lives.
void InstallLoginDialogs(QObject& root) {
    RegisterService<platform::IWaitBoxService, WaitBoxService>();
    platform::AuthenticationManager::Instance()->SetDialogFactory(
        [](const auto&, bool offerRemember, const std::string& userName, const std::string& password) {
            return ShowAuthenticationViewer(userName, password, offerRemember);
        });
    QObject::connect(&root, &QObject::destroyed,
                     [] { platform::AuthenticationManager::Instance()->SetDialogFactory(nullptr); });
}

}  // namespace

ShellServices InstallShellServices(QWidget& root, CommandTable& commands, ShellRun run) {
    RegisterDialogTemplates();
    ShellServices services;
    services.Boxes = &RegisterMessageBoxes();
    RegisterServices(*services.Boxes);
    services.Executor = std::move(run.Executor);
    services.Documents = &InstallDocumentLoading(*services.Boxes, services.Executor);
    services.MenuItems = core::InstanceLocator::Resolve<MenuItemManager>();
    services.ColorPickers = core::InstanceLocator::Resolve<ColorPickerManager>();
    services.Pipette = PipetteOfTheRun();
    services.Calendar = core::InstanceLocator::Resolve<CalendarManager>();
    services.Commands = &commands;
    InstallLoginDialogs(root);
    // The views panel and the configuration file commands reach the settings controller through it;
    // its dialogs open over this window.
    // The settings controller registers itself with each opened model.
    services.Settings = std::make_shared<SettingsControllerService>(
        &root, [] { return core::InstanceLocator::Resolve<settings::SettingsController>(); });
    core::InstanceLocator::RegisterInstance<ISettingsController>(services.Settings, true);
    // The store and the services of the open model, which come and go with it.
    services.GuiState = [] { return core::GuiStateHandler::Instance(); };
    services.Messages = [] { return core::InstanceLocator::Resolve<core::MessageManager>(); };
    services.Avatars = [] { return core::InstanceLocator::Resolve<IAvatarController>(); };
    services.SheetColouring = [] {
        return core::InstanceLocator::Resolve<model::render::ISorviPidColouring>();
    };
    services.SketchCreateModes = [] { return core::InstanceLocator::Resolve<IPidSketchCreateModes>(); };
    services.DayNightCycle = [] { return core::InstanceLocator::Resolve<model::render::DayNightCycle>(); };
    services.Elements = [] {
        return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    };
    services.Files = [] { return core::InstanceLocator::Resolve<FileChooserManager>(); };
    services.Aspects = [] { return core::InstanceLocator::Resolve<model::meshes::AspectController>(); };
    services.ObjectSelection = [] {
        return core::InstanceLocator::Resolve<model::render::ISelectionController>();
    };
    services.Markup = [] { return core::InstanceLocator::Resolve<model::render::MarkupColorController>(); };
    services.Tabs = [] { return TabButtonController::Instance(); };
    services.ProjectInfo = [] { return core::InstanceLocator::Resolve<model::ProjectInfoRepository>(); };
    services.ModelSettings = [] { return core::InstanceLocator::Resolve<settings::SettingsController>(); };
    services.ModelSettingsTargets = [] {
        return core::InstanceLocator::Resolve<settings::SettingsTargets>();
    };
    services.Quality = std::move(run.Quality);
    services.LoadingScreen = core::InstanceLocator::Resolve<ILoadingScreen>();
    // The render-streaming manager's browser client services, which the remote installer registers for the
    // run (looked up when asked: they may come after the shell).
    services.BrowserClient = []() -> const platform::IBrowserClientServices* {
        return core::InstanceLocator::Resolve<platform::IBrowserClientServices>();
    };
    // The clipping controller is the run's one.
    services.ClippingControls.Clipping = &interaction::clipping::ClippingController::Instance();
    services.ClippingControls.GuiState = services.GuiState;
    services.ClippingControls.Messages = services.Messages;
    services.ClippingControls.Boxes = services.Boxes;
    // The editing features register their histories as they come.
    services.UndoRedoButtons.Tabs = services.Tabs;
    services.UndoRedoButtons.Histories = [](interaction::UIID undo) -> IUndoRedoHistories* {
        if (undo == interaction::UIID::SketchItemUndo) {
            return core::InstanceLocator::Resolve<IPidSketchUndoRedoHistories>();
        }
        return core::InstanceLocator::Resolve<ISketchUndoRedoHistories>();
    };
    // The window's PDF viewer registers itself after the shell.
    services.HelpDocuments = [] { return core::InstanceLocator::Resolve<IHelpDocumentViewer>(); };
    services.StartScreen =
        StartScreenServices([screen = services.LoadingScreen] { return screen; }, services.Files);
    services.StartScreen.Executor = services.Executor;
    return services;
}

ModelSelectorServices StartScreenServices(std::function<ILoadingScreen*()> loading,
                                          std::function<FileChooserManager*()> files) {
    ModelSelectorServices services;
    services.LoadingScreen = std::move(loading);
    services.Files = std::move(files);
    // The device's saved copies, recent projects and logins are the program's one each.
    services.SavedCopies = []() -> model::projects::CachedProjectManager& {
        return model::projects::CachedProjectManager::Instance();
    };
    services.RecentProjects = []() -> model::projects::RecentProjectManager& {
        return model::projects::RecentProjectManager::Instance();
    };
    services.Logins = [] { return platform::AuthenticationManager::Instance(); };
    return services;
}

}  // namespace qzr::shell
