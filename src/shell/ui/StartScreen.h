#pragma once

// The start screen: a field for a package's folder or web address, the buttons that open it from its
// source, save it to the device first or browse for it, and the recent and saved projects. Its model
// selector runs every road; a package that passes its check is handed to the main scene.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/access/RequestHandlerFactory.h"
#include "shell/ui/ModelSelectorServices.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qzr::core {
class ExecutionController;
}
namespace qzr::shell {
class CacheProjectOptionsViewer;
}

namespace qzr::shell {

class HelpViewController;
class LocalModelPrompt;
class ModelSelector;
class ProjectsViewer;

class StartScreen : public QWidget {
    Q_OBJECT
public:
    // `open` receives the location of a package that passed its check; `requests` carry out the requests
    // of the package checks; the model selection reaches what `services` hold.
    StartScreen(std::function<bool(const std::string&)> open, platform::RequestHandlerFactory requests,
                ModelSelectorServices services, QWidget* parent = nullptr);
    ~StartScreen() override;

    // The roads of the screen's model selection (see ModelSelector).
    void TryLoadModel(const std::string& path, bool forceOnline);
    void CacheAndOpen(const std::string& path);
    void StartCacheProject(const std::string& path, bool forceOverride);
    void DeleteLocalProject(const std::string& path);
    void DeleteProject(const std::string& path);

    // Shows a message of the check (replacing the last one).
    void ShowStatus(const std::string& text, bool isError);
    // The package handed over did not open after all: the screen takes requests again and says why.
    void ShowOpenFailure(const std::string& text);
    void RefreshProjects();

    ModelSelector* Selector() const { return _selector; }
    ProjectsViewer* Projects() const { return _projects; }
    shell::CacheProjectOptionsViewer* CacheOptionsPanel() const { return _cacheOptions; }
    LocalModelPrompt* LocalModelPopup() const { return _localModelPrompt; }
    HelpViewController* Help() const { return _help; }

private:
    std::unique_ptr<core::ExecutionController> _executor;
    ModelSelector* _selector;
    QLineEdit* _pathInput;
    QPushButton* _browse;
    QPushButton* _loadOnline;
    QPushButton* _loadOffline;
    ProjectsViewer* _projects;
    shell::CacheProjectOptionsViewer* _cacheOptions;
    LocalModelPrompt* _localModelPrompt;
    HelpViewController* _help;
    QLabel* _status;
};

}  // namespace qzr::shell
