#include "app/ui/StartScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/settings/RecentProjectsRepository.h"
#include "shared/uri/PathHelper.h"

namespace qzr::app {

namespace {

constexpr std::size_t MaxRecentProjects = 20;
constexpr int UrlRole = Qt::UserRole;

std::string Normal(const std::string& path) {
    return model::projects::ProjectCacheLoader::ConvertToDownloadUrl(path);
}

}  // namespace

StartScreen::StartScreen(std::function<bool(const std::string&)> open, QWidget* parent)
    : QWidget(parent),
      _open(std::move(open)),
      _pathInput(new QLineEdit(this)),
      _loadOnline(new QPushButton("Load", this)),
      _loadOffline(new QPushButton("Save to device and open", this)),
      _remove(new QPushButton("Remove", this)),
      _projects(new QListWidget(this)),
      _status(new QLabel(this)) {
    setObjectName("StartScreen");
    _pathInput->setObjectName("PathInput");
    _pathInput->setPlaceholderText("Folder or web address of a model package");
    _loadOnline->setObjectName("LoadOnlineButton");
    _loadOffline->setObjectName("LoadOfflineButton");
    _remove->setObjectName("RemoveProjectButton");
    _projects->setObjectName("ProjectsViewer");
    _status->setObjectName("StatusText");
    _status->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("<h2>Open a model</h2>", this);
    layout->addWidget(title);
    auto* row = new QHBoxLayout();
    row->addWidget(_pathInput, 1);
    row->addWidget(_loadOnline);
    row->addWidget(_loadOffline);
    layout->addLayout(row);
    layout->addWidget(_status);
    layout->addWidget(new QLabel("Recent and saved projects", this));
    layout->addWidget(_projects, 1);
    layout->addWidget(_remove, 0, Qt::AlignRight);

    connect(_pathInput, &QLineEdit::returnPressed, this,
            [this] { TryLoadModel(_pathInput->text().trimmed().toStdString(), false); });
    connect(_loadOnline, &QPushButton::clicked, this,
            [this] { TryLoadModel(_pathInput->text().trimmed().toStdString(), true); });
    connect(_loadOffline, &QPushButton::clicked, this,
            [this] { CacheAndOpen(_pathInput->text().trimmed().toStdString()); });
    connect(_projects, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        TryLoadModel(item->data(UrlRole).toString().toStdString(), false);
    });
    connect(_remove, &QPushButton::clicked, this, [this] {
        if (auto* item = _projects->currentItem()) {
            DeleteProject(item->data(UrlRole).toString().toStdString());
        }
    });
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

StartScreen::~StartScreen() = default;

void StartScreen::ShowStatus(const std::string& text, bool isError) {
    _status->setText(QString::fromStdString(text));
    _status->setStyleSheet(isError ? "color: #c0392b;" : "");
}

void StartScreen::SetBusy(bool busy) {
    _busy = busy;
    for (QWidget* control :
         std::initializer_list<QWidget*>{_pathInput, _loadOnline, _loadOffline, _remove, _projects}) {
        control->setEnabled(!busy);
    }
}

void StartScreen::RefreshProjects() {
    _projects->clear();
    std::vector<std::string> recent;
    try {
        recent = platform::RecentProjectsRepository().GetRecentList();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Reading the recent projects failed: ") + error.what());
    }
    std::vector<model::projects::CachedProjectManager::CachedProject> saved;
    try {
        saved = model::projects::CachedProjectManager::Instance().GetCachedProjects();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Reading the saved projects failed: ") + error.what());
    }
    auto isSaved = [&](const std::string& url) {
        return std::any_of(saved.begin(), saved.end(), [&](const auto& p) {
            return shared::PathHelper::ArePathsEqual(p.ProjectUrl, url, shared::PathType::Folder);
        });
    };
    for (const std::string& url : recent) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(
                shared::PathHelper::ConvertPathToUserFriendlyPath(url, shared::PathType::Folder) +
                (isSaved(Normal(url)) ? "  (saved on this device)" : "")),
            _projects);
        item->setData(UrlRole, QString::fromStdString(url));
    }
    for (const auto& project : saved) {
        const bool listed = std::any_of(recent.begin(), recent.end(), [&](const std::string& url) {
            return shared::PathHelper::ArePathsEqual(Normal(url), project.ProjectUrl,
                                                     shared::PathType::Folder);
        });
        if (!listed) {
            auto* item = new QListWidgetItem(
                QString::fromStdString(project.ProjectUrl + "  (saved on this device)"), _projects);
            item->setData(UrlRole, QString::fromStdString(project.ProjectUrl));
        }
    }
}

void StartScreen::AddRecentProject(const std::string& url) {
    try {
        platform::RecentProjectsRepository repository;
        std::vector<std::string> list = repository.GetRecentList();
        std::erase_if(list, [&](const std::string& entry) {
            return shared::PathHelper::ArePathsEqual(Normal(entry), url, shared::PathType::Folder);
        });
        list.insert(list.begin(), url);
        if (list.size() > MaxRecentProjects) {
            list.resize(MaxRecentProjects);
        }
        repository.SetRecentList(list);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
    }
}

void StartScreen::TryLoadModel(const std::string& path, bool forceOnline) {
    if (_busy || path.empty()) {
        return;
    }
    SetBusy(true);
    const std::string url = Normal(path);
    core::Logger().Log("Checking model: " + url);
    _pathInput->setText(QString::fromStdString(path));
    core::ExecutionController::StartRoutine([](StartScreen* self, std::string url,
                                               bool forceOnline) -> core::Routine {
        model::projects::ModelChecker checker(url);
        checker.Callback = [self](const std::string& text, bool isError) { self->ShowStatus(text, isError); };
        co_yield checker.Execute(forceOnline, true);
        const auto& result = checker.Result();
        const bool passed =
            result.ProjectInfo &&
            !model::projects::HasFlag(result.Flags, model::projects::ProjectFlags::AuthenticationNeeded);
        if (passed) {
            self->AddRecentProject(url);
            if (self->_open && self->_open(url)) {
                self->ShowStatus("Opening model...", false);
                co_return;
            }
        }
        self->SetBusy(false);
    }(this, url, forceOnline));
}

void StartScreen::CacheAndOpen(const std::string& path) {
    if (_busy || path.empty()) {
        return;
    }
    SetBusy(true);
    const std::string url = Normal(path);
    core::ExecutionController::StartRoutine([](StartScreen* self, std::string url) -> core::Routine {
        model::projects::ModelChecker checker(url);
        checker.Callback = [self](const std::string& text, bool isError) { self->ShowStatus(text, isError); };
        co_yield checker.Execute(true, true);
        const auto result = checker.Result();
        if (!result.ProjectInfo) {
            self->SetBusy(false);
            co_return;
        }
        // A refresh saves into a new folder and drops the old copies only once the new one is complete,
        // so a failed save never costs the copy the user had.
        auto& cached = model::projects::CachedProjectManager::Instance();
        const auto previous = cached.GetCachedProjects();
        float progress = 0.0f;
        core::Routine save = cached.CacheProject(url, result.FilePathProvider, result.FileDownloaderFactory,
                                                 model::projects::CacheOptions::All(), &progress);
        bool saved = false;
        try {
            while (save.Step()) {
                self->ShowStatus("Downloading project (" +
                                     QString::number(progress * 100.0, 'f', 1).toStdString() + "%)...",
                                 false);
                co_yield nullptr;
            }
            saved = true;
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("Saving the project failed: ") + error.what());
            self->ShowStatus("Saving the project failed", true);
        }
        if (saved) {
            for (const auto& old : previous) {
                if (shared::PathHelper::ArePathsEqual(old.ProjectUrl, url, shared::PathType::Folder)) {
                    model::projects::CachedProjectManager::DeleteProjectDirectory(old.Directory);
                }
            }
        }
        self->RefreshProjects();
        self->SetBusy(false);
        if (saved) {
            self->TryLoadModel(url, false);
        }
    }(this, url));
}

void StartScreen::DeleteProject(const std::string& path) {
    const std::string url = Normal(path);
    model::projects::CachedProjectManager::Instance().DeleteProject(url);
    // Removing a project also forgets its stored credentials.
    platform::AuthenticationManager::Instance()->Remove(url);
    platform::AuthenticationManager::Instance()->ClearBasicAuthCredentials(url);
    try {
        platform::RecentProjectsRepository repository;
        std::vector<std::string> list = repository.GetRecentList();
        std::erase_if(list, [&](const std::string& entry) {
            return shared::PathHelper::ArePathsEqual(Normal(entry), url, shared::PathType::Folder);
        });
        repository.SetRecentList(list);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
    }
    RefreshProjects();
}

}  // namespace qzr::app
