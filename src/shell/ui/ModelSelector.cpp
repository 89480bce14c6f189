/*
 * Turns a path or address into an opened model: it checks the package, shows its project message,
 * adds it to the recent projects and hands it to the open callback. It also saves local copies of
 * projects and deletes them. The longer work runs in routines, called roads here, which Run starts
 * and the destructor stops. Buttons and the path field lead to TryLoadModel or CacheProject, which
 * drive a ModelChecker and report through StatusReporter callbacks. SetUiState locks the controls
 * and sets _busy, and entry points such as StartLoad return at once while it is set. Guard objects
 * inside the routines release that lock on the way out.
 */
#include "shell/ui/ModelSelector.h"

#include "model/files/ModelFilePathProvider.h"
#include "shell/ui/ProjectMessageOverlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/InnerWait.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/text/Format.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/projects/RecentProjectManager.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/http/UriRedaction.h"
#include "shared/uri/PathHelper.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/CacheProjectOptionsViewer.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/ProjectsViewer.h"
#include "shell/ui/StartScreenParts.h"

namespace qzr::shell {

namespace {

using Selector = shell::ScriptLocalization::UIScripts_ModelSelection_ModelSelector;
using Texts = shell::ScriptLocalization::App_StartScreen;

// Lookup keys, not texts: each goes through Localize at the place where its message is made.
constexpr const char* kPleaseFillInAPath = "UIScripts/ModelSelection/ModelSelector/TXT_PleaseFillInAPath";
constexpr const char* kSearchingModel = "UIScripts/ModelSelection/ModelSelector/TXT_SearchingModel";
constexpr const char* kLoadingModel = "UIScripts/ModelSelection/ModelSelector/TXT_LoadingModel";
constexpr const char* kCantOpenFile = "UIScripts/Menu/Views/SettingsViewController/TXT_CantOpenFile";

// The download form is what the checker, the saved copies, the recent projects and the logins are
// given. Display makes the other form, the one for people to read.
std::string Normal(const std::string& path) {
    return model::projects::ProjectCacheLoader::ConvertToDownloadUrl(path);
}

std::string Display(const std::string& path) {
    return shared::PathHelper::ConvertPathToUserFriendlyPath(path, shared::PathType::Folder);
}

// Compares the two as folder paths through PathHelper instead of by characters, as a stored URL
// need not be spelled like the one just entered.
bool SamePath(const std::string& a, const std::string& b) {
    return shared::PathHelper::ArePathsEqual(a, b, shared::PathType::Folder);
}

// Empty text counts as blank, because all_of holds for an empty range. The lambda takes unsigned
// char since std::isspace is undefined for negative values, which the bytes of a non-ASCII path
// can be as plain char.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Both forms pass through RedactUri before they are joined, so a new log line with a path in it
// should do the same.
void LogPaths(const std::string& display, const std::string& download) {
    core::Logger().Log("Input path: " + platform::RedactUri(display) +
                       "\nDownload url: " + platform::RedactUri(download));
}

}  // namespace

// The screen is also the QObject parent, so Qt deletes the selector together with it. No widget is
// connected yet; Start does that once the widget fields are filled.
ModelSelector::ModelSelector(std::function<bool(const std::string&)> open,
                             platform::RequestHandlerFactory requests, ModelSelectorServices services,
                             QWidget* screen)
    : QObject(screen),
      _open(std::move(open)),
      _requests(std::move(requests)),
      _services(std::move(services)),
      _screen(screen) {
    setObjectName("ModelSelector");
}

std::vector<model::projects::CachedProjectManager::CachedProject> ModelSelector::SavedCopiesOf(
    const std::string& url) const {
    // The list is a local one, so erasing from it leaves the manager's records alone. More than
    // one copy can match, and the result is empty when none does.
    auto projects = _services.SavedCopies().GetCachedProjects();
    std::erase_if(projects, [&](const auto& project) { return !SamePath(project.ProjectUrl, url); });
    return projects;
}

void ModelSelector::ShowOnLoadingScreen(const std::string& text) const {
    // The screen is asked for on each call, since the provider may be unset or may have none to
    // give at the moment; the text is then dropped.
    if (ILoadingScreen* screen = _services.LoadingScreen ? _services.LoadingScreen() : nullptr) {
        screen->SetText(text);
    }
}

ModelSelector::~ModelSelector() {
    // The roads hold a raw pointer to this selector, in their frames and in their guards. They are
    // stopped here while the members still exist, as a road that ran on would call into a
    // destroyed object.
    for (const core::RoutineHandle road : _roads) {
        core::ExecutionController::StopRoutine(road);
    }
}

// Without an executor nothing is started and the caller is not told. Otherwise the handle is kept
// so that the destructor can stop the road.
void ModelSelector::Run(core::Routine road) {
    core::ExecutionController* executor = Executor();
    if (executor == nullptr) {
        return;
    }
    // Finished roads are dropped first, so the list does not grow with each load. The new one goes
    // to the end, where StartCacheProject picks it up.
    std::erase_if(_roads, [executor](core::RoutineHandle handle) { return !executor->IsRunning(handle); });
    _roads.push_back(core::ExecutionController::StartRoutine(std::move(road)));
}

// The widget fields must be set before this call, and a null one is skipped. Call it once: a
// second call would connect the signals again and run each handler twice.
void ModelSelector::Start() {
    if (BrowseButton != nullptr) {
        connect(BrowseButton, &QPushButton::clicked, this, [this] { SelectAndLoadModel(); });
    }
    if (LoadOnlineButton != nullptr) {
        connect(LoadOnlineButton, &QPushButton::clicked, this,
                [this] { TryLoadModel(PathInput->text().toStdString(), true); });
    }
    if (LoadOfflineButton != nullptr) {
        // Trimmed here because CacheProject takes the path as it comes, while TryLoadModel trims
        // its own.
        connect(LoadOfflineButton, &QPushButton::clicked, this,
                [this] { CacheAndOpen(PathInput->text().trimmed().toStdString()); });
    }
    if (PathInput != nullptr) {
        connect(PathInput, &QLineEdit::returnPressed, this,
                [this] { TryLoadModel(PathInput->text().toStdString(), false); });
    }
}

ModelSelector::StatusReporter ModelSelector::StatusBar() {
    // A reporter is handed to routines and checkers and may be called late. The QPointer turns
    // null when the selector is deleted, and the message is then dropped.
    return [self = QPointer<ModelSelector>(this)](const std::string& status, bool isError) {
        if (self) {
            self->StatusBarAction(status, isError);
        }
    };
}

ModelSelector::StatusReporter ModelSelector::ErrorBox() {
    // Ordinary progress messages return here, so a reporter of this kind can be used for a whole
    // load and opens a box for errors alone. It watches the screen, which it needs as the parent
    // of the box.
    return [screen = QPointer<QWidget>(_screen)](const std::string& status, bool isError) {
        if (!isError || !screen) {
            return;
        }
        auto* box = new QMessageBox(QMessageBox::Critical, "Error", QString::fromStdString(status),
                                    QMessageBox::Ok, screen);
        box->setObjectName("ErrorBox");
        box->setDefaultButton(static_cast<QPushButton*>(nullptr));
        box->setEscapeButton(QMessageBox::Ok);
        // The box deletes itself when closed, because no pointer to it is kept. open() returns at
        // once, so the road that reported the error goes on without waiting for the user.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
}

void ModelSelector::StatusBarAction(const std::string& status, bool isError) {
    if (StatusText == nullptr) {
        return;
    }
    StatusText->setText(QString::fromStdString(status));
    // An empty style sheet takes the error color off again when an ordinary status follows an
    // error.
    StatusText->setStyleSheet(isError ? "color: #c0392b;" : "");
}

void ModelSelector::SetUiState(bool interactable) {
    // The flag backs up the disabled controls: loads can also be started from code, such as
    // LoadInitialModel, where no disabled button stands in the way.
    _busy = !interactable;
    for (QWidget* control : ControlGroup) {
        if (control != nullptr) {
            control->setEnabled(interactable);
        }
    }
}

void ModelSelector::TryLoadModel(const std::string& path) {
    TryLoadModel(path, false);
}

void ModelSelector::TryLoadModel(const std::string& path, bool forceOnline) {
    if (_busy) {
        return;
    }
    // A path the user gave here: the status line follows the search, and a package that cannot be opened
    // is also named in a box, which the user answers.
    Run(TryLoadModel(path, StatusBar(), forceOnline, ErrorBox()));
}

void ModelSelector::LoadInitialModel(const std::string& modelPathToLoad) {
    // The reporter is the error box itself, so errors from the checker appear in it directly.
    // StartLoad passes no separate failureBox; with one, the same failure would open two boxes.
    StartLoad(modelPathToLoad, ErrorBox(), false);
}

void ModelSelector::StartLoad(const std::string& path, StatusReporter reporter, bool forceOnline) {
    if (_busy) {
        return;
    }
    Run(TryLoadModel(path, std::move(reporter), forceOnline));
}

ProjectMessageOverlay* ModelSelector::MessageOverlay() const {
    return _messageOverlay;
}

// The parameters are taken by value because the routine lives on after the call that made it, and
// references to the caller's strings would dangle once it is suspended. failureBox may be empty,
// but guiStatus is called unchecked and must be set.
core::Routine ModelSelector::TryLoadModel(std::string url, StatusReporter guiStatus, bool forceOnline,
                                          StatusReporter failureBox) {
    guiStatus("", false);
    // Blank input ends the road before the controls are locked and before the guard exists, so
    // there is nothing to undo.
    if (Blank(url)) {
        guiStatus(shell::Localize(kPleaseFillInAPath), true);
        co_return;
    }
    // Spaces around a pasted path are not part of it.
    url = QString::fromStdString(url).trimmed().toStdString();
    if (PathInput != nullptr) {
        PathInput->setText(QString::fromStdString(Display(url)));
    }
    guiStatus(shell::Localize(kSearchingModel), false);
    // The controls stay locked from here until the guard below is destroyed. No co_return may be
    // put between this line and the guard, or they would not be released.
    SetUiState(false);
    if (Projects != nullptr) {
        Projects->SetProjectLoading(url, true);
    }
    // On every road out, an error too: the controls come back, and a load that did not reach the main
    // view leaves no loading mark and no loaded path.
    struct End {
        ModelSelector* self;
        std::string url;
        bool succeeded = false;
        // Cleared only while it is still the path this road set (an open model's path stays).
        std::string loadedPath{};
        ~End() {
            self->SetUiState(true);
            if (!succeeded) {
                if (self->Projects != nullptr) {
                    self->Projects->SetProjectLoading(url, false);
                }
                // Another model's path may have been set while this road was waiting. If this road
                // set A and the global now says B, the two differ and B stays.
                if (core::Globals::LoadedProjectPath == loadedPath) {
                    core::Globals::LoadedProjectPath.clear();
                }
            }
        }
    } end{this, url};

    const std::string download = Normal(url);
    // The guard learns the path before the global gets it, so a failure at a later step finds the
    // two equal and clears the global.
    end.loadedPath = Display(download);
    core::Globals::LoadedProjectPath = end.loadedPath;
    LogPaths(Display(download), download);
    model::projects::ModelChecker checker(_requests, download);
    // Shared between the callback, which overwrites it with each error, and this road, which reads
    // the last one after the check.
    auto lastError = std::make_shared<std::string>();
    checker.Callback = [this, guiStatus, lastError](const std::string& text, bool isError) {
        ShowOnLoadingScreen(text);
        guiStatus(text, isError);
        if (isError) {
            *lastError = text;
        }
    };
    // The road waits here until the check has finished, and the result may be read only after
    // that. It is a reference into checker, which lives as long as this routine's frame.
    co_yield checker.Execute(forceOnline, true);
    const auto& result = checker.Result();
    const bool login =
        model::projects::HasFlag(result.Flags, model::projects::ProjectFlags::AuthenticationNeeded);
    // A package that needs a login ends the road too, even when project info was found, and this
    // code then neither logs nor opens a box. A real failure is logged in any case, while the box
    // also needs an error text from the checker.
    if (!result.ProjectInfo || login) {
        if (!result.ProjectInfo && !login) {
            core::Logger().LogError("The model package '" + platform::RedactUri(Display(url)) +
                                    "' cannot be opened: " + *lastError);
        }
        if (!result.ProjectInfo && !login && failureBox && !lastError->empty()) {
            failureBox(core::Format(shell::ScriptLocalization::App_Setup::TXT_CannotOpenPackage(),
                                    "'" + Display(url) + "': " + *lastError),
                       true);
        }
        co_return;
    }
    // The package's project message, when it has one, waits for the user before the model opens.
    if (_screen != nullptr) {
        // The overlay is made on first need and used again for later loads.
        if (_messageOverlay == nullptr) {
            _messageOverlay = new ProjectMessageOverlay(_screen);
        }
        // While the road is suspended, the overlay can be deleted along with the screen. The
        // QPointer then reads null, which is why it is tested again after each wait.
        const QPointer<ProjectMessageOverlay> overlay = _messageOverlay;
        co_yield overlay->InitProjectMessage(std::make_shared<model::ModelFilePathProvider>(download),
                                             result.FileDownloaderFactory);
        // Waiting is looked at once per resume; yielding nullptr merely gives the turn back so
        // that the user's click can be handled.
        while (overlay != nullptr && overlay->Waiting) {
            co_yield nullptr;
        }
        // Canceling is not an error: the status is cleared, and the guard takes back the loading
        // mark and the path since succeeded is still false.
        if (overlay == nullptr || overlay->Canceled) {
            if (overlay != nullptr) {
                overlay->hide();
            }
            guiStatus("", false);
            co_return;
        }
        overlay->hide();
    }
    guiStatus(shell::Localize(kLoadingModel), false);
    core::Logger().Log("Found model");
    // A recent list that cannot be stored is logged, and the model opens all the same.
    try {
        _services.RecentProjects().AddProject(download);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
    }
    // With no open callback, or one that returns false, succeeded stays false and the guard treats
    // the load as failed.
    if (_open && _open(download)) {
        end.succeeded = true;
        // The package as the user reads it (a local package by its folder), as every road names it.
        core::Globals::LoadedProjectPath = end.loadedPath;
    }
}

// Loads with progress on the loading screen instead of a status line, and leaves out the project
// message and the recent projects.
core::Routine ModelSelector::ForceLoadModel(std::string url) {
    if (ILoadingScreen* screen = _services.LoadingScreen ? _services.LoadingScreen() : nullptr) {
        screen->InitialiseSteps(1, 0);
        screen->SetEnabled(true);
        screen->SetText(shell::Localize(kLoadingModel));
    }
    // The download form is taken from the path as given; only then is url overwritten with the
    // form for display.
    const std::string download = Normal(url);
    url = Display(url);
    LogPaths(url, download);
    core::Globals::LoadedProjectPath = url;
    model::projects::ModelChecker checker(_requests, download);
    checker.Callback = [this](const std::string& text, bool) { ShowOnLoadingScreen(text); };
    co_yield checker.Execute(false, false);
    if (!checker.Result().ProjectInfo) {
        co_return;
    }
    if (_open) {
        _open(download);
    }
}

// Calls result once the check is over, with null when no saved copy was used. Project info that
// came without the Cached flag therefore counts as not found.
core::Routine ModelSelector::CheckForLocalModel(
    std::string url, std::function<void(std::shared_ptr<model::ProjectInfoRepository>)> result) {
    model::projects::ModelChecker checker(_requests, Normal(url));
    co_yield checker.Execute(false, false);
    const auto& checked = checker.Result();
    // Only a check that used the saved copy tells of one.
    const bool local =
        checked.ProjectInfo && model::projects::HasFlag(checked.Flags, model::projects::ProjectFlags::Cached);
    if (result) {
        result(local ? checked.ProjectInfo : nullptr);
    }
}

core::Routine ModelSelector::NotifyLocalModel(std::string url) {
    std::shared_ptr<model::ProjectInfoRepository> found;
    // The inner routine writes into found by reference. That works because this frame stays alive,
    // suspended, until the inner routine has finished.
    co_yield CheckForLocalModel(
        url, [&](std::shared_ptr<model::ProjectInfoRepository> info) { found = std::move(info); });
    core::Logger().Log(std::string("Local Version Found: ") + (found ? "True" : "False"));
    if (!found || LocalModelViewer == nullptr) {
        co_return;
    }
    LocalModelViewer->Show();
    // Polled once per resume until the user has answered; only then does WasCanceled tell how.
    while (LocalModelViewer->IsWaitingForInput()) {
        co_yield nullptr;
    }
    LocalModelViewer->Hide();
    if (LocalModelViewer->WasCanceled()) {
        co_return;
    }
    // This reporter discards what it is given, and no failure box is passed, so the load shows no
    // status line or box of its own.
    co_yield TryLoadModel(
        url, [](const std::string&, bool) {}, false);
}

// Tells the file chooser what may be picked. For a package in /m/Plant, the folder /m/Plant/Data
// is selectable if it holds projectInfo.bytes, with the name Data compared without regard to case;
// /m/Plant itself is just visible. The error_code overloads make a missing or unreadable entry
// count as no match instead of throwing while the user browses.
ModelSelector::Validation ModelSelector::ValidModel(const std::string& path) {
    std::error_code error;
    const std::filesystem::path entry(path);
    if (std::filesystem::is_directory(entry, error) &&
        base::Ascii::EqualsIgnoreCase(entry.filename().string(), "Data") &&
        std::filesystem::is_regular_file(entry / "projectInfo.bytes", error)) {
        return Validation::Selectable;
    }
    if (std::filesystem::is_regular_file(entry, error) &&
        base::Ascii::EqualsIgnoreCase(entry.extension().string(), ".zip")) {
        return Validation::Selectable;
    }
    return Validation::Visible;
}

// Prefers the chooser the services provide. Only without one is an own chooser made, on first
// need, and then kept, so its state lasts from one call to the next.
shell::FileChooserManager& ModelSelector::Chooser() {
    if (FileChooserManager* window = _services.Files ? _services.Files() : nullptr) {
        return *window;
    }
    if (!_ownChooser) {
        _ownChooser = std::make_unique<shell::FileChooserManager>();
    }
    return *_ownChooser;
}

// Looks in the same order as Chooser but creates nothing, so asking for the browser has no side
// effect. The result is null while no chooser is open.
shell::FileBrowser* ModelSelector::Browser() const {
    const FileChooserManager* window = _services.Files ? _services.Files() : nullptr;
    const FileChooserManager* chooser = window != nullptr ? window : _ownChooser.get();
    return chooser != nullptr && chooser->IsOpen() ? chooser->CurrentFileBrowser() : nullptr;
}

void ModelSelector::SelectAndLoadModel() {
    shell::FileChooserManager& chooser = Chooser();
    // A second request brings the open browser to the front instead of opening another over it.
    if (chooser.IsOpen()) {
        if (QWidget* open = chooser.CurrentFileBrowser()->widget()) {
            open->raise();
            open->activateWindow();
        }
        return;
    }
    chooser.Show(
        shell::OpenSaveEnum::Open, [this](const std::string& chosen) { LoadChosenPath(chosen); },
        [](const std::string& path) {
            return ValidModel(path) == Validation::Selectable ? shell::ValidationResults::Selectable
                                                              : shell::ValidationResults::Visible;
        },
        false);
    // The browser exists only after Show, so its title is set afterwards, and UpdateUI makes the
    // open window take it over.
    chooser.CurrentFileBrowser()->title = Texts::TXT_OpenAPackage();
    chooser.CurrentFileBrowser()->UpdateUI();
}

void ModelSelector::LoadChosenPath(const std::string& path) {
    try {
        std::error_code error;
        const std::filesystem::path chosen(path);
        if (std::filesystem::is_regular_file(chosen, error) &&
            base::Ascii::EqualsIgnoreCase(chosen.extension().string(), ".zip")) {
            return;
        }
        // The package is the folder above Data; a chosen package folder is taken as it is.
        const bool isPackage = ValidModel(path) != Validation::Selectable &&
                               std::filesystem::is_regular_file(chosen / "Data" / "projectInfo.bytes", error);
        // TryLoadModel wants the package folder. Choosing /m/Plant/Data is selectable, so
        // isPackage is false and its parent /m/Plant is loaded. Choosing /m/Plant, with
        // Data/projectInfo.bytes inside, makes isPackage true and the path is used unchanged.
        TryLoadModel(isPackage ? chosen.string() : chosen.parent_path().string());
    } catch (const std::exception& failure) {
        // The user sees the reason in a box, and the exception is then passed on for the caller to
        // handle as well.
        ErrorBox()(shell::Localize(kCantOpenFile) + ": " + failure.what(), true);
        throw;
    }
}

void ModelSelector::StartCacheProject(const std::string& path, bool forceOverride) {
    if (_busy || path.empty()) {
        return;
    }
    // Passing nullopt makes CacheProject ask the user for the options.
    Run(CacheProject(path, forceOverride, std::nullopt));
}

core::RoutineHandle ModelSelector::StartCacheProject(const std::string& path, bool forceOverride,
                                                     const model::projects::CacheOptions& options) {
    // With the options supplied, CacheProject skips its options window, so the save needs no
    // answer from the user.
    Run(CacheProject(path, forceOverride, options));
    return _roads.empty() ? core::RoutineHandle() : _roads.back();
}

// Saves a project as a local copy. An empty options value means that the user is asked. saved may
// be null; it is set to true only after a complete save and left alone otherwise, so the caller
// initializes it and keeps it alive while the routine runs.
core::Routine ModelSelector::CacheProject(std::string path, bool forceOverride,
                                          std::optional<model::projects::CacheOptions> options, bool* saved) {
    if (PathInput != nullptr) {
        PathInput->setText(QString::fromStdString(Display(path)));
    }
    StatusBarAction(Selector::TXT_SearchingModel(), false);
    const std::string url = Normal(path);
    // The old copies are listed before the download starts, so the new copy cannot be among those
    // deleted at the end.
    const auto previous = SavedCopiesOf(url);
    if (!previous.empty() && !forceOverride) {
        StatusBarAction(Selector::TXT_ProjectIsAlreadySavedUseRefresh(), false);
        co_return;
    }
    model::projects::ModelChecker checker(_requests, url);
    checker.Callback = StatusBar();
    co_yield checker.Execute(true, true);
    const auto result = checker.Result();
    if (!result.ProjectInfo) {
        co_return;
    }
    // Permission comes from the project's own info, so it can be tested only after the check and
    // before the options or the download.
    if (!result.ProjectInfo->ProjectInfo()->AllowDownload) {
        StatusBarAction(Selector::TXT_YouAreNotAllowedToDownloadThisProject(), true);
        co_return;
    }
    SetUiState(false);
    // Starts as Aborted so that a road that ends early, for example when the options are canceled,
    // reports that without further code. It is declared before the guard, which holds a reference
    // to it and reads the final value in its destructor.
    enum class End { Aborted, Saved, Failed } end = End::Aborted;
    // On every road out the controls come back and the status says how the save ended.
    struct Closing {
        ModelSelector* self;
        End& end;
        ~Closing() {
            switch (end) {
                case End::Saved:
                    self->StatusBarAction(Selector::TXT_ProjectSuccessfullySaved(), false);
                    break;
                case End::Aborted:
                    self->StatusBarAction(Selector::TXT_OperationAborted(), false);
                    break;
                case End::Failed:
                    self->StatusBarAction(Selector::TXT_AnErrorOccuredWhileSavingTheProject(), true);
                    break;
            }
            self->SetUiState(true);
        }
    } closing{this, end};
    if (!options) {
        bool answered = false;
        CacheProjectOptionsViewer->Show([&](std::optional<model::projects::CacheOptions> chosen) {
            answered = true;
            options = chosen;
        });
        // The answer arrives through the callback while this loop gives its turn back. answered is
        // kept apart from options because a canceled window answers too, with an empty value.
        while (!answered) {
            co_yield nullptr;
        }
        if (!options) {
            co_return;
        }
    }
    StatusBarAction(Selector::TXT_DownloadingProject(), false);
    model::projects::CachedProjectManager& cached = _services.SavedCopies();
    // The save writes its progress into this local through the pointer. It is declared before the
    // save routine, so it is still there when that routine is destroyed.
    float progress = 0.0f;
    float shown = 0.0f;
    core::Routine save = cached.CacheProject(url, std::make_shared<model::ModelFilePathProvider>(url),
                                             result.FileDownloaderFactory, *options, &progress);
    try {
        // The save is stepped by hand instead of being yielded as a whole, so the percentage can
        // be shown between steps and an exception is caught here. InnerWait passes the save's own
        // wait on to the executor.
        while (save.Step()) {
            // The status is rewritten only when the value has changed. A progress of 0.125 is
            // shown as 12.5 percent, with one decimal.
            if (progress != shown) {
                shown = progress;
                StatusBarAction(core::Format(Texts::TXT_DownloadingProjectPercent(),
                                             QString::number(progress * 100.0, 'f', 1).toStdString()),
                                false);
            }
            co_yield core::InnerWait(save);
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Saving the project failed: ") + error.what());
        end = End::Failed;
        co_return;
    }
    // A refresh saved into a new folder; the old copies go only now that the new one is complete.
    for (const auto& old : previous) {
        model::projects::CachedProjectManager::DeleteProjectDirectory(old.Directory);
    }
    end = End::Saved;
    if (saved != nullptr) {
        *saved = true;
    }
    if (Projects != nullptr) {
        // A copy saved just now is current, so an outdated mark left from the previous one is
        // taken off as well.
        Projects->SetProjectCached(url, true);
        Projects->SetProjectOutdated(url, false);
    }
}

void ModelSelector::CacheAndOpen(const std::string& path) {
    if (_busy || path.empty()) {
        return;
    }
    // The lambda captures nothing and gets self and path as parameters. Parameters are copied into
    // the routine's frame, while captures would stay in the lambda object, which is gone after
    // this statement although the routine still runs.
    Run([](ModelSelector* self, std::string path) -> core::Routine {
        bool saved = false;
        co_yield self->CacheProject(path, false, std::nullopt, &saved);
        // By now the guard in CacheProject has released the controls and _busy, so TryLoadModel is
        // not turned away. It starts a road of its own, and this one ends.
        if (saved) {
            self->TryLoadModel(path, false);
        }
    }(this, path));
}

void ModelSelector::DeleteLocalProject(const std::string& path) {
    const std::string url = Normal(path);
    // With no saved copy nothing is deleted and no mark changes; the user is told that the project
    // is not saved locally.
    if (SavedCopiesOf(url).empty()) {
        StatusBarAction(Selector::TXT_ProjectIsNotSavedLocally(), false);
        return;
    }
    _services.SavedCopies().DeleteProject(url);
    if (Projects != nullptr) {
        Projects->SetProjectCached(url, false);
        Projects->SetProjectOutdated(url, false);
    }
    StatusBarAction(Selector::TXT_ProjectDeleted(), false);
}

void ModelSelector::DeleteProject(const std::string& path) {
    const std::string url = Normal(path);
    // Unlike DeleteLocalProject this does not ask first whether a copy exists, because the project
    // has to leave the lists and logins either way.
    _services.SavedCopies().DeleteProject(url);
    try {
        // If the recent list cannot be stored, that is logged, and the remaining steps of the
        // removal still run.
        _services.RecentProjects().Remove(url);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
    }
    if (Projects != nullptr) {
        // The list may hold the entry under the path as given or under its download form, so it is
        // removed under both.
        Projects->RemoveProject(path);
        Projects->RemoveProject(url);
    }
    // Removing a project also forgets its credentials, the stored ones too.
    if (platform::AuthenticationManager* logins = _services.Logins()) {
        logins->Remove(url);
        logins->ClearBasicAuthCredentials(url);
    }
    StatusBarAction(Texts::TXT_ProjectRemoved(), false);
}

}  // namespace qzr::shell
