#include "app/ui/StartScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/ModelSelector.h"
#include "app/ui/ProjectsViewer.h"
#include "app/ui/StartScreenParts.h"
#include "core/jobs/ExecutionController.h"
#include "shell/ui/CacheProjectOptionsViewer.h"

namespace qzr::app {

StartScreen::StartScreen(std::function<bool(const std::string&)> open, QWidget* parent)
    : QWidget(parent),
      _selector(new ModelSelector(std::move(open), this)),
      _pathInput(new QLineEdit(this)),
      _browse(new QPushButton("Browse\u2026", this)),
      _loadOnline(new QPushButton("Load", this)),
      _loadOffline(new QPushButton("Save to device and open", this)),
      _projects(nullptr),
      _cacheOptions(new shell::CacheProjectOptionsViewer(this)),
      _localModelPrompt(new LocalModelPrompt(this)),
      _help(new HelpViewController(this)),
      _status(new QLabel(this)) {
    setObjectName("StartScreen");
    _pathInput->setObjectName("PathInput");
    _pathInput->setPlaceholderText("Folder or web address of a model package");
    _browse->setObjectName("BrowseButton");
    _browse->setToolTip("Choose a package folder on this device");
    _loadOnline->setObjectName("LoadOnlineButton");
    _loadOffline->setObjectName("LoadOfflineButton");
    _status->setObjectName("StatusText");
    _status->setWordWrap(true);
    _projects = new ProjectsViewer(_selector, _pathInput, this);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout();
    heading->addWidget(new QLabel("<h2>Open a model</h2>", this), 1);
    auto* helpButton = new QPushButton("?", this);
    helpButton->setObjectName("HelpButton");
    helpButton->setToolTip("Help");
    heading->addWidget(helpButton);
    layout->addLayout(heading);
    connect(helpButton, &QPushButton::clicked, this, [this] { _help->Open(); });
    auto* row = new QHBoxLayout();
    row->addWidget(_pathInput, 1);
    row->addWidget(_browse);
    row->addWidget(_loadOnline);
    row->addWidget(_loadOffline);
    layout->addLayout(row);
    layout->addWidget(_status);
    layout->addWidget(new QLabel("Recent and saved projects", this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(_projects);
    layout->addWidget(scroll, 1);

    _selector->PathInput = _pathInput;
    _selector->StatusText = _status;
    _selector->BrowseButton = _browse;
    _selector->LoadOnlineButton = _loadOnline;
    _selector->LoadOfflineButton = _loadOffline;
    _selector->Projects = _projects;
    _selector->LocalModelViewer = _localModelPrompt;
    _selector->CacheProjectOptionsViewer = _cacheOptions;
    _selector->ControlGroup = {_pathInput, _browse, _loadOnline, _loadOffline, _projects};
    _selector->Start();
    // The checks run as step routines. The 3D view, which runs the frames, is hidden behind this screen
    // and starts only when a model opens, so while the screen shows, it steps the executor itself.
    if (core::ExecutionController::Instance() == nullptr) {
        _executor = std::make_unique<core::ExecutionController>();
    }
    auto* frames = new QTimer(this);
    frames->setInterval(16);
    connect(frames, &QTimer::timeout, this, [this] {
        if (isVisible() && core::ExecutionController::Instance() != nullptr) {
            core::ExecutionController::Instance()->Step();
        }
    });
    frames->start();
    RefreshProjects();
    _pathInput->setFocus();
}

StartScreen::~StartScreen() {
    // The selector's roads and the list's background checks refer to the screen's parts; they end
    // first, before the executor goes.
    delete _selector;
    delete _projects;
    _projects = nullptr;
}

void StartScreen::ShowStatus(const std::string& text, bool isError) {
    _selector->StatusBarAction(text, isError);
}

void StartScreen::RefreshProjects() {
    _projects->Refresh();
}

void StartScreen::TryLoadModel(const std::string& path, bool forceOnline) {
    _selector->TryLoadModel(path, forceOnline);
}

void StartScreen::CacheAndOpen(const std::string& path) {
    _selector->CacheAndOpen(path);
}

void StartScreen::StartCacheProject(const std::string& path, bool forceOverride) {
    _selector->StartCacheProject(path, forceOverride);
}

void StartScreen::DeleteLocalProject(const std::string& path) {
    _selector->DeleteLocalProject(path);
}

void StartScreen::DeleteProject(const std::string& path) {
    _selector->DeleteProject(path);
}

}  // namespace qzr::app
