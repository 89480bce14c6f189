#pragma once

// The start screen: a field for a package's folder or web address, the buttons that open it from its
// source or save it to the device first, and the recent and saved projects. Every road runs the model
// check; a package that passes is handed to the main scene.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "model/projects/ProjectFlags.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qzr::core {
class ExecutionController;
}

namespace qzr::app {

class StartScreen : public QWidget {
    Q_OBJECT
public:
    // `open` receives the location of a package that passed its check.
    explicit StartScreen(std::function<bool(const std::string&)> open, QWidget* parent = nullptr);
    ~StartScreen() override;

    // Checks the package at `path` and opens it; `forceOnline` ignores a saved copy.
    void TryLoadModel(const std::string& path, bool forceOnline);
    // Saves the web package at `path` to the device, then opens the copy.
    void CacheAndOpen(const std::string& path);
    // Forgets a project: its saved copies and its stored credentials.
    void DeleteProject(const std::string& path);

    // Shows a message of the check (replacing the last one).
    void ShowStatus(const std::string& text, bool isError);
    void RefreshProjects();

private:
    void SetBusy(bool busy);
    void AddRecentProject(const std::string& url);

    std::function<bool(const std::string&)> _open;
    std::unique_ptr<core::ExecutionController> _executor;
    QLineEdit* _pathInput;
    QPushButton* _loadOnline;
    QPushButton* _loadOffline;
    QPushButton* _remove;
    QListWidget* _projects;
    QLabel* _status;
    bool _busy = false;
};

}  // namespace qzr::app
