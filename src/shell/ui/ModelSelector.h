#pragma once

// The start screen's model selection: every road from a named package (a folder or a web address) to
// the main view. The path field with its Enter key, the load and save buttons, the folder browser and
// the project list all end here; each road runs the model check and, when it passes, hands the package
// to the main view. The selector also saves web packages to the device and removes saved copies and
// list entries. It holds the screen's parts; the screen builds them.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "model/projects/CacheOptions.h"
#include "model/projects/CachedProjectManager.h"
#include "platform/access/RequestHandlerFactory.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ModelSelectorServices.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qzr::model {
class ProjectInfoRepository;
}
namespace qzr::shell {
class CacheProjectOptionsViewer;
}

namespace qzr::shell {
class FileBrowser;
}  // namespace qzr::shell

namespace qzr::shell {

class LocalModelPrompt;
class ProjectMessageOverlay;
class ProjectsViewer;

class ModelSelector final : public QObject {
    Q_OBJECT
public:
    // A message of a road and whether it tells of an error.
    using StatusReporter = std::function<void(const std::string& status, bool isError)>;
    enum class Validation { Visible, Selectable };

    // `open` receives the location of a package that passed its check and answers whether the main
    // view took it; `requests` carry out the checks' requests; `services` are what the roads reach beyond
    // the screen.
    ModelSelector(std::function<bool(const std::string&)> open, platform::RequestHandlerFactory requests,
                  ModelSelectorServices services, QWidget* screen);
    // Stops the roads still running; their ends still reach the screen's parts.
    ~ModelSelector() override;

    // What carries out the requests of the package checks (the start screen's list checks them too).
    const platform::RequestHandlerFactory& Requests() const { return _requests; }

    // The screen's parts, set with the screen before Start.
    QLineEdit* PathInput = nullptr;
    QLabel* StatusText = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* LoadOnlineButton = nullptr;
    QPushButton* LoadOfflineButton = nullptr;
    ProjectsViewer* Projects = nullptr;
    // The project message shown before a package opens; null until the first one passed its check.
    ProjectMessageOverlay* MessageOverlay() const;
    LocalModelPrompt* LocalModelViewer = nullptr;
    shell::CacheProjectOptionsViewer* CacheProjectOptionsViewer = nullptr;
    // Made non-interactive while a load or a save to the device runs.
    std::vector<QWidget*> ControlGroup;

    // Wires the controls to their roads. Nothing is loaded.
    void Start();

    // The load road: check, then the main view. `forceOnline` ignores a saved copy. A second request
    // while one runs is ignored.
    // `failureBox`, when set, also gets the reason a package could not be opened, with its place in front.
    core::Routine TryLoadModel(std::string url, StatusReporter guiStatus, bool forceOnline,
                               StatusReporter failureBox = {});
    // The load road with the status text, not forced online (the project list, the Enter key).
    void TryLoadModel(const std::string& path);
    void TryLoadModel(const std::string& path, bool forceOnline);
    // The load road for a package named from outside the screen: only errors are told, in message boxes.
    void LoadInitialModel(const std::string& modelPathToLoad);
    // Loads without prompts: the check's messages go to the loading screen, no login is tried and the
    // recent projects are not changed.
    core::Routine ForceLoadModel(std::string url);
    // Offers the copy of `url` saved on this device and opens it when the user says yes.
    core::Routine NotifyLocalModel(std::string url);
    // Runs a check without login and reports the project info of the saved copy (or null).
    core::Routine CheckForLocalModel(
        std::string url, std::function<void(std::shared_ptr<model::ProjectInfoRepository>)> result);

    // Saves the web package at `path` to the device (unless a copy is saved already), then opens it.
    void CacheAndOpen(const std::string& path);
    // The save road on its own; `forceOverride` replaces a saved copy (a refresh).
    void StartCacheProject(const std::string& path, bool forceOverride);
    // The same with the options given, for the command API; the road runs while the selector lives.
    core::RoutineHandle StartCacheProject(const std::string& path, bool forceOverride,
                                          const model::projects::CacheOptions& options);
    // The save road: check, options (asked when not given), copy. `saved` is set after a successful save.
    // A refresh keeps the old copy until the new one is complete.
    core::Routine CacheProject(std::string path, bool forceOverride,
                               std::optional<model::projects::CacheOptions> options, bool* saved = nullptr);
    // Deletes the saved copies of a project.
    void DeleteLocalProject(const std::string& path);
    // Forgets a project: its saved copies, its recent entry, its line and its credentials.
    void DeleteProject(const std::string& path);

    // Opens the folder browser; a confirmed package loads.
    void SelectAndLoadModel();
    // A package's Data folder (with its project info) or a ZIP archive can be chosen in the browser.
    static Validation ValidModel(const std::string& path);
    // What the browser's confirmation does: the package folder of a chosen Data folder (or a folder that
    // holds one) loads; an archive starts nothing.
    void LoadChosenPath(const std::string& path);
    // The open file browser, or null.
    shell::FileBrowser* Browser() const;

    void SetUiState(bool interactable);
    bool IsBusy() const { return _busy; }
    // The status text's reporter: replaces the shown message.
    void StatusBarAction(const std::string& status, bool isError);
    // What the selector was handed; the project list reads the saved copies and recent projects there.
    const ModelSelectorServices& Services() const { return _services; }
    // The executor the checks run on (none: none lives).
    core::ExecutionController* Executor() const {
        return _services.Executor ? _services.Executor() : nullptr;
    }

private:
    StatusReporter StatusBar();
    StatusReporter ErrorBox();
    void StartLoad(const std::string& path, StatusReporter reporter, bool forceOnline);
    // Runs a road on the executor; the roads end with the selector.
    void Run(core::Routine road);

    // The saved copies of `url` on this device.
    std::vector<model::projects::CachedProjectManager::CachedProject> SavedCopiesOf(
        const std::string& url) const;
    // Shows `text` on the loading screen, when there is one.
    void ShowOnLoadingScreen(const std::string& text) const;

    std::function<bool(const std::string&)> _open;
    platform::RequestHandlerFactory _requests;
    ModelSelectorServices _services;
    QWidget* _screen;
    // The program's file chooser; one of the selector's own where none is registered (a start screen
    // without the shell).
    shell::FileChooserManager& Chooser();
    std::unique_ptr<shell::FileChooserManager> _ownChooser;
    bool _busy = false;
    std::vector<core::RoutineHandle> _roads;
    // Made over the screen at the first package that passes its check.
    QPointer<ProjectMessageOverlay> _messageOverlay;
};

}  // namespace qzr::shell
