/*
 * Lets the user pick a model package, checks it, saves it to the device on request and hands it to
 * the callback that opens it. Requests from the controls and the public methods are brought to one
 * form of address and run as coroutines, which a timer steps while the screen shows. TryLoadModel
 * is the road to opening; CacheProject is the road to saving, and CacheAndOpen runs the second and
 * then the first. The busy flag ties them together: while it is set, the controls are disabled and
 * new open or save requests are dropped. A successful hand-over leaves it set until
 * ShowOpenFailure clears it.
 */
#include "app/ui/StartScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/ui/ProjectsViewer.h"
#include "app/ui/StartScreenParts.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/projects/RecentProjectManager.h"
#include "platform/auth/AuthenticationManager.h"
#include "shared/uri/PathHelper.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/CacheProjectOptionsViewer.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/TermBinding.h"

namespace qzr::app {

namespace {

using Selector = shell::ScriptLocalization::UIScripts_ModelSelection_ModelSelector;
using Texts = shell::ScriptLocalization::App_StartScreen;
using Help = shell::ScriptLocalization::ModelSelection_Help;

// Saved copies, recent entries, credentials and loading marks are all addressed by this form and
// not by the text the user typed. A new method that touches them has to convert its path first, or
// it may miss the entry.
std::string Normal(const std::string& path) {
    return model::projects::ProjectCacheLoader::ConvertToDownloadUrl(path);
}

bool SamePath(const std::string& a, const std::string& b) {
    return shared::PathHelper::ArePathsEqual(a, b, shared::PathType::Folder);
}

// The result is a list of its own, filtered from what the manager knew at the time of the call.
// Later saves do not change it, and CacheProject relies on that. Empty means that no copy is
// saved.
std::vector<model::projects::CachedProjectManager::CachedProject> SavedCopiesOf(const std::string& url) {
    auto projects = model::projects::CachedProjectManager::Instance().GetCachedProjects();
    std::erase_if(projects, [&](const auto& project) { return !SamePath(project.ProjectUrl, url); });
    return projects;
}

}  // namespace

StartScreen::StartScreen(std::function<bool(const std::string&)> open, QWidget* parent)
    : QWidget(parent),
      _open(std::move(open)),
      _pathInput(new QLineEdit(this)),
      _loadOnline(new QPushButton(this)),
      _loadOffline(new QPushButton(this)),
      _projects(nullptr),
      _cacheOptions(new shell::CacheProjectOptionsViewer(this)),
      _localModelPrompt(new LocalModelPrompt(this)),
      _help(new HelpViewController(this)),
      _status(new QLabel(this)) {
    setObjectName("StartScreen");
    _pathInput->setObjectName("PathInput");
    shell::BindPlaceholder(_pathInput, &Help::TXT_TypeAddressOfModelHere);
    shell::BindText(_loadOnline, &Help::TXT_Stream);
    shell::BindText(_loadOffline, &Texts::TXT_SaveAndOpen);
    _loadOnline->setObjectName("LoadOnlineButton");
    _loadOffline->setObjectName("LoadOfflineButton");
    _status->setObjectName("StatusText");
    _status->setWordWrap(true);
    _projects = new ProjectsViewer(this, _pathInput, this);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout();
    auto* title = new QLabel(this);
    // A function is bound here instead of the bare term because the text is wrapped in markup. The
    // term is escaped first, so an ampersand or angle bracket in a translation shows as text.
    shell::BindTerms(title, [title] {
        title->setText("<h2>" + QString::fromStdString(Texts::TXT_OpenAModel()).toHtmlEscaped() + "</h2>");
    });
    heading->addWidget(title, 1);
    // The user picks the language of the texts here.
    auto* languages = new shell::SetLanguageDropdown(this);
    shell::BindToolTip(languages, &Texts::TXT_Language);
    heading->addWidget(languages);
    auto* helpButton = new QPushButton("?", this);
    helpButton->setObjectName("HelpButton");
    shell::BindToolTip(helpButton, &Help::TXT_Help);
    heading->addWidget(helpButton);
    layout->addLayout(heading);
    connect(helpButton, &QPushButton::clicked, this, [this] { _help->Open(); });
    auto* row = new QHBoxLayout();
    row->addWidget(_pathInput, 1);
    row->addWidget(_loadOnline);
    row->addWidget(_loadOffline);
    layout->addLayout(row);
    layout->addWidget(_status);
    auto* recent = new QLabel(this);
    shell::BindText(recent, &shell::ScriptLocalization::ModelSelection::TXT_RecentProjects);
    layout->addWidget(recent);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The scroll area becomes the list's parent here, whatever parent it was created with.
    scroll->setWidget(_projects);
    layout->addWidget(scroll, 1);

    // Return allows a saved copy to be used, while the online button next to the field forces the
    // source. Blanks around the address are cut on all three roads, so a field of blanks counts as
    // empty and is ignored.
    connect(_pathInput, &QLineEdit::returnPressed, this,
            [this] { TryLoadModel(_pathInput->text().trimmed().toStdString(), false); });
    connect(_loadOnline, &QPushButton::clicked, this,
            [this] { TryLoadModel(_pathInput->text().trimmed().toStdString(), true); });
    connect(_loadOffline, &QPushButton::clicked, this,
            [this] { CacheAndOpen(_pathInput->text().trimmed().toStdString()); });
    // The checks run as step routines. The 3D view, which runs the frames, is hidden behind this screen
    // and starts only when a model opens, so while the screen shows, it steps the executor itself.
    if (core::ExecutionController::Instance() == nullptr) {
        // Made only when there is none yet. Otherwise the member stays empty, the existing
        // executor does the work, and this screen does not end it.
        _executor = std::make_unique<core::ExecutionController>();
    }
    auto* frames = new QTimer(this);
    // 16 milliseconds give about 60 steps a second.
    frames->setInterval(16);
    // The executor is looked up at every tick and not kept, since the one in use may belong to
    // somebody else and go away. The visibility test leaves the stepping to the 3D view once the
    // screen is hidden; otherwise both would step the same routines.
    connect(frames, &QTimer::timeout, this, [this] {
        if (isVisible() && core::ExecutionController::Instance() != nullptr) {
            core::ExecutionController::Instance()->Step();
        }
    });
    frames->start();
    // Comes after the executor is in place, because the list's background checks need one to run
    // on.
    RefreshProjects();
    _pathInput->setFocus();
}

// Left to Qt, the list would be deleted in the base class's destructor, when the executor member
// is already gone.
StartScreen::~StartScreen() {
    // The background checks refer to the list; they end with it, before the executor goes.
    delete _projects;
    _projects = nullptr;
}

void StartScreen::ShowStatus(const std::string& text, bool isError) {
    _status->setText(QString::fromStdString(text));
    // The empty sheet takes away the red of an earlier error.
    _status->setStyleSheet(isError ? "color: #c0392b;" : "");
}

// The way back after a hand-over. TryLoadModel ended with the controls disabled and the project's
// line marked as loading, so both are renewed here before the reason is shown.
void StartScreen::ShowOpenFailure(const std::string& text) {
    SetBusy(false);
    RefreshProjects();
    ShowStatus(text, true);
}

// The flag and the disabled controls go together: the controls stop the user, the flag stops calls
// that come from code. Language and help stay usable meanwhile.
void StartScreen::SetBusy(bool busy) {
    _busy = busy;
    for (QWidget* control :
         std::initializer_list<QWidget*>{_pathInput, _loadOnline, _loadOffline, _projects}) {
        control->setEnabled(!busy);
    }
}

void StartScreen::RefreshProjects() {
    _projects->Refresh();
}

void StartScreen::TryLoadModel(const std::string& path, bool forceOnline) {
    // A request made while another is running is dropped, not queued.
    if (_busy || path.empty()) {
        return;
    }
    // Set before the routine starts, so that a second click is refused even if the routine has not
    // run its first step.
    SetBusy(true);
    const std::string url = Normal(path);
    core::Logger().Log("Checking model: " + url);
    _pathInput->setText(QString::fromStdString(path));
    _projects->SetProjectLoading(url, true);
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine's frame,
    // while captures would stay in the lambda object, which is gone after this statement although
    // the routine still runs.
    core::ExecutionController::StartRoutine([](StartScreen* self, std::string url,
                                               bool forceOnline) -> core::Routine {
        model::projects::ModelChecker checker(url);
        checker.Callback = [self](const std::string& text, bool isError) { self->ShowStatus(text, isError); };
        // Control returns here when the whole check is done; the result is not ready before that.
        // The checker lives in this routine's frame and so outlasts the wait.
        co_yield checker.Execute(forceOnline, true);
        const auto& result = checker.Result();
        // Finding the package is not enough: one that still needs a login has its information but
        // is not opened.
        const bool passed =
            result.ProjectInfo &&
            !model::projects::HasFlag(result.Flags, model::projects::ProjectFlags::AuthenticationNeeded);
        if (passed) {
            try {
                model::projects::RecentProjectManager::Instance().AddProject(url);
            } catch (const std::exception& error) {
                // A recent list that cannot be stored is no reason to refuse the model, so the
                // failure is logged and the opening goes on.
                core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
            }
            if (self->_open && self->_open(url)) {
                // The early return keeps the controls disabled and the loading mark set on
                // purpose, since the model is now being opened. ShowOpenFailure is the counterpart
                // that releases them.
                self->ShowStatus(Selector::TXT_LoadingModel(), false);
                co_return;
            }
        }
        // Reached when the check failed or the callback is empty or refused. The status line is
        // left alone, so the check's last message stays readable.
        self->_projects->SetProjectLoading(url, false);
        self->SetBusy(false);
    }(this, url, forceOnline));
}

void StartScreen::StartCacheProject(const std::string& path, bool forceOverride) {
    if (_busy || path.empty()) {
        return;
    }
    // No options are passed, so the user is asked for them on this road.
    core::ExecutionController::StartRoutine(CacheProject(path, forceOverride, std::nullopt));
}

// The busy flag is not tested here; the callers do that. The path is taken by value because the
// routine outlives the call. The target of `saved` must live until the routine ends, and it is
// written only after a complete save, so every early return leaves it as the caller set it.
core::Routine StartScreen::CacheProject(std::string path, bool forceOverride,
                                        std::optional<model::projects::CacheOptions> options, bool* saved) {
    _pathInput->setText(QString::fromStdString(
        shared::PathHelper::ConvertPathToUserFriendlyPath(path, shared::PathType::Folder)));
    ShowStatus(Selector::TXT_SearchingModel(), false);
    const std::string url = Normal(path);
    // Taken before the save, so the new copy cannot be among the folders that are deleted at the
    // end.
    const auto previous = SavedCopiesOf(url);
    if (!previous.empty() && !forceOverride) {
        ShowStatus(Selector::TXT_ProjectIsAlreadySavedUseRefresh(), false);
        co_return;
    }
    model::projects::ModelChecker checker(url);
    checker.Callback = [this](const std::string& text, bool isError) { ShowStatus(text, isError); };
    // The first argument is the one TryLoadModel uses for forcing the source. A refresh has to
    // look at the source and not at the copy it is about to replace.
    co_yield checker.Execute(true, true);
    const auto result = checker.Result();
    if (!result.ProjectInfo) {
        co_return;
    }
    if (!result.ProjectInfo->ProjectInfo()->AllowDownload) {
        ShowStatus(Selector::TXT_YouAreNotAllowedToDownloadThisProject(), true);
        co_return;
    }
    // From here on every exit must free the controls again; the `closing` object below does so
    // when the routine's scope ends.
    SetBusy(true);
    // Starting as Aborted means that an exit which sets nothing, such as dismissed options, is
    // reported as an abort. Success and failure must be set explicitly.
    enum class End { Aborted, Saved, Failed } end = End::Aborted;
    // On every road out the controls come back and the status says how the save ended.
    struct Closing {
        StartScreen* self;
        // A reference, so that the destructor sees the value assigned last and not the one at
        // creation.
        End& end;
        ~Closing() {
            switch (end) {
                case End::Saved:
                    self->ShowStatus(Selector::TXT_ProjectSuccessfullySaved(), false);
                    break;
                case End::Aborted:
                    self->ShowStatus(Selector::TXT_OperationAborted(), false);
                    break;
                case End::Failed:
                    self->ShowStatus(Selector::TXT_AnErrorOccuredWhileSavingTheProject(), true);
                    break;
            }
            self->SetBusy(false);
        }
    } closing{this, end};
    if (!options) {
        bool answered = false;
        // The callback writes to locals of this routine. That works because the loop below keeps
        // the routine suspended, with its frame alive, until the answer has come.
        _cacheOptions->Show([&](std::optional<model::projects::CacheOptions> chosen) {
            answered = true;
            options = chosen;
        });
        while (!answered) {
            // Gives control back once per step, so the window goes on handling events while the
            // user decides.
            co_yield nullptr;
        }
        if (!options) {
            co_return;
        }
    }
    ShowStatus(Selector::TXT_DownloadingProject(), false);
    auto& cached = model::projects::CachedProjectManager::Instance();
    float progress = 0.0f;
    float shown = 0.0f;
    // The save is stepped by hand instead of being yielded as a whole. That gives this loop a
    // chance to show the progress after each step and to catch the errors of the save.
    core::Routine save = cached.CacheProject(url, std::make_shared<model::ModelFilePathProvider>(url),
                                             result.FileDownloaderFactory, *options, &progress);
    try {
        while (save.Step()) {
            // The text is renewed only when the value has moved. A progress of 0.25 is shown as
            // 25.0 with one decimal.
            if (progress != shown) {
                shown = progress;
                ShowStatus(core::Format(Texts::TXT_DownloadingProjectPercent(),
                                        QString::number(progress * 100.0, 'f', 1).toStdString()),
                           false);
            }
            co_yield nullptr;
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Saving the project failed: ") + error.what());
        // Must be set before the return, or the failure would be reported as an abort. The old
        // copies are untouched at this point, because they are deleted only after the loop.
        end = End::Failed;
        co_return;
    }
    // A refresh saved into a new folder; the old copies go only now that the new one is complete.
    for (const auto& old : previous) {
        model::projects::CachedProjectManager::DeleteProjectDirectory(old.Directory);
    }
    end = End::Saved;
    // Null when the save was started on its own and nobody waits for the outcome.
    if (saved != nullptr) {
        *saved = true;
    }
    _projects->SetProjectCached(url, true);
    _projects->SetProjectOutdated(url, false);
}

void StartScreen::CacheAndOpen(const std::string& path) {
    if (_busy || path.empty()) {
        return;
    }
    // As in TryLoadModel, the values travel as parameters because a capture would not live long
    // enough. `saved` sits in this routine's frame, which stays alive while the inner one writes
    // to it.
    core::ExecutionController::StartRoutine([](StartScreen* self, std::string path) -> core::Routine {
        bool saved = false;
        co_yield self->CacheProject(path, false, std::nullopt, &saved);
        // By now the inner routine has ended and its closing object has cleared the busy flag.
        // Were it still set, TryLoadModel would return without doing anything.
        if (saved) {
            self->TryLoadModel(path, false);
        }
    }(this, path));
}

core::Routine StartScreen::NotifyLocalModel(std::string path) {
    const std::string url = Normal(path);
    model::projects::ModelChecker checker(url);
    // No callback is set on this checker, so the question whether a copy exists leaves the status
    // line unchanged.
    co_yield checker.Execute(false, false);
    const auto& result = checker.Result();
    const bool found =
        result.ProjectInfo && model::projects::HasFlag(result.Flags, model::projects::ProjectFlags::Cached);
    core::Logger().Log(std::string("Local Version Found: ") + (found ? "True" : "False"));
    if (!found) {
        co_return;
    }
    _localModelPrompt->Show();
    // Either answer clears the waiting flag, but neither closes the prompt; that is done here
    // after the loop.
    while (_localModelPrompt->IsWaitingForInput()) {
        co_yield nullptr;
    }
    _localModelPrompt->Hide();
    if (!_localModelPrompt->WasCanceled()) {
        TryLoadModel(path, false);
    }
}

void StartScreen::DeleteLocalProject(const std::string& path) {
    const std::string url = Normal(path);
    // Looked up first so that the user is told when there was nothing to delete.
    if (SavedCopiesOf(url).empty()) {
        ShowStatus(Selector::TXT_ProjectIsNotSavedLocally(), false);
        return;
    }
    model::projects::CachedProjectManager::Instance().DeleteProject(url);
    _projects->SetProjectCached(url, false);
    // Without a copy there is nothing that could be outdated, so that mark goes as well. The
    // recent entry and the credentials stay, unlike in DeleteProject.
    _projects->SetProjectOutdated(url, false);
    ShowStatus(Selector::TXT_ProjectDeleted(), false);
}

void StartScreen::DeleteProject(const std::string& path) {
    const std::string url = Normal(path);
    model::projects::CachedProjectManager::Instance().DeleteProject(url);
    try {
        model::projects::RecentProjectManager::Instance().Remove(url);
    } catch (const std::exception& error) {
        // Logged only, so that the line and the credentials are still removed below.
        core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
    }
    // The line may be listed under the address as given or under its converted form, so both are
    // removed.
    _projects->RemoveProject(path);
    _projects->RemoveProject(url);
    // Removing a project also forgets its credentials, the stored ones too.
    platform::AuthenticationManager::Instance()->Remove(url);
    platform::AuthenticationManager::Instance()->ClearBasicAuthCredentials(url);
    ShowStatus(Texts::TXT_ProjectRemoved(), false);
}

}  // namespace qzr::app
