#pragma once

// The start screen: a field for a package's folder or web address, the buttons that open it from its
// source or save it to the device first, and the recent and saved projects. Every road runs the model
// check; a package that passes is handed to the main scene.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "model/projects/CacheOptions.h"
#include "model/projects/ProjectFlags.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qzr::core {
class ExecutionController;
}
namespace qzr::shell {
class CacheProjectOptionsViewer;
}

namespace qzr::app {

class HelpViewController;
class LocalModelPrompt;
class ProjectsViewer;

class StartScreen : public QWidget {
    Q_OBJECT
public:
    // `open` receives the location of a package that passed its check.
    explicit StartScreen(std::function<bool(const std::string&)> open, QWidget* parent = nullptr);
    ~StartScreen() override;

    // Checks the package at `path` and opens it; `forceOnline` ignores a saved copy.
    void TryLoadModel(const std::string& path, bool forceOnline);
    // Saves the web package at `path` to the device (unless a copy is saved already), then opens the copy.
    void CacheAndOpen(const std::string& path);
    // The save road on its own; `forceOverride` replaces a saved copy (a refresh).
    void StartCacheProject(const std::string& path, bool forceOverride);
    // The save road: check, options (asked when not given), copy. `saved` is set after a successful save.
    // A refresh keeps the old copy until the new one is complete.
    core::Routine CacheProject(std::string path, bool forceOverride,
                               std::optional<model::projects::CacheOptions> options, bool* saved = nullptr);
    // Offers the copy of `path` saved on this device and opens it when the user says yes.
    core::Routine NotifyLocalModel(std::string path);
    // Deletes the saved copies of a project.
    void DeleteLocalProject(const std::string& path);
    // Forgets a project: its saved copies, its recent entry, its line and its credentials.
    void DeleteProject(const std::string& path);

    // Shows a message of the check (replacing the last one).
    void ShowStatus(const std::string& text, bool isError);
    // The package handed over did not open after all: the screen takes requests again and says why.
    void ShowOpenFailure(const std::string& text);
    void RefreshProjects();

    ProjectsViewer* Projects() const { return _projects; }
    shell::CacheProjectOptionsViewer* CacheOptionsPanel() const { return _cacheOptions; }
    LocalModelPrompt* LocalModelPopup() const { return _localModelPrompt; }
    HelpViewController* Help() const { return _help; }

private:
    void SetBusy(bool busy);

    std::function<bool(const std::string&)> _open;
    std::unique_ptr<core::ExecutionController> _executor;
    QLineEdit* _pathInput;
    QPushButton* _loadOnline;
    QPushButton* _loadOffline;
    ProjectsViewer* _projects;
    shell::CacheProjectOptionsViewer* _cacheOptions;
    LocalModelPrompt* _localModelPrompt;
    HelpViewController* _help;
    QLabel* _status;
    bool _busy = false;
};

}  // namespace qzr::app
