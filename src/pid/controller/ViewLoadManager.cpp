/*
 * Opens P&ID sheets in the viewer: it downloads a sheet's file, builds a view from it and switches
 * between the views that the tab controller holds. An opening starts in `OpenPid`, which queues
 * the caller's callback and fit wish; a sheet without a tab then goes through `Download` and
 * `CreateView`, and `OnOpenFinish` runs the queue and the fit. Openings, callbacks and fit wishes
 * live in maps keyed by the drawing, and `_current` names the sheet shown. `SetServices` has to
 * come first, since openings do nothing without a tab controller. Downloads end later, so their
 * callbacks check first that the manager still exists and that the opening is still wanted.
 */
#include "pid/controller/ViewLoadManager.h"

#include <algorithm>
#include <exception>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchRestore.h"
#include "pid/vector/SvgReader.h"
#include "pid/view/CustomSymbolItem.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::pid {

namespace {

std::string PathOf(const DrawingElement* pid) {
    return pid != nullptr ? pid->Path() : std::string();
}

// Both parameters are taken by value because the coroutine keeps its own copies across the
// suspensions; a reference to the caller's temporary callable would dangle after the first yield.
// With 0 frames `then` runs on the first resume.
core::Routine WaitFrames(int frames, std::function<void()> then) {
    for (int i = 0; i < frames; ++i) {
        co_yield nullptr;
    }
    then();
}

}  // namespace

// Drawings compare ignoring case, as the tab controller's keys do.
bool ViewLoadManager::KeyLess::operator()(const Key& a, const Key& b) const {
    const auto text = [](const Key& k) {
        if (!k) {
            return std::string();
        }
        // The newlines keep neighbouring fields apart, so "ab" + "c" and "a" + "bc" give different
        // keys. They also keep a null key, which is the empty text, apart from a drawing with no
        // field set, which gives three newlines.
        return base::Ascii::Lower(k->FileName.value_or("") + "\n" + k->DrawingFolder.value_or("") + "\n" +
                                  k->DisplayName.value_or("") + "\n" + k->OriginalFileName.value_or(""));
    };
    return text(a) < text(b);
}

ViewLoadManager::ViewLoadManager(ViewerServices services) : _services(std::move(services)) {}

void ViewLoadManager::OnDestroy() {
    *_alive = false;
}

// The repository, tab controller and camera are kept as plain pointers and not owned, so they must
// outlive their use here. The paths are shared and are used without a null check when a download
// path is built.
void ViewLoadManager::SetServices(SorviPidRepository* repository, SorviPidTabController* tabController,
                                  std::shared_ptr<const model::ModelFilePathProvider> paths,
                                  engine::Camera* camera, SheetViewServices views) {
    _sorviPidRepository = repository;
    _views = std::move(views);
    _sorviPidTabController = tabController;
    _paths = std::move(paths);
    _camera = camera;
}

// A path the repository does not know, or a missing repository, ends as a null drawing, for which
// the other overload returns without ever calling `callback`.
void ViewLoadManager::OpenPid(const std::string& pidPath, Callback callback) {
    OpenPid(_sorviPidRepository != nullptr ? _sorviPidRepository->GetDrawing(pidPath) : nullptr,
            std::move(callback), std::nullopt);
}

void ViewLoadManager::OpenPid(const std::shared_ptr<DrawingElement>& pid, Callback callback,
                              std::optional<bool> setExplicitFit) {
    if (!pid || _sorviPidTabController == nullptr) {
        return;
    }
    // Callback and fit wish are recorded before the loading check, so a second request for a sheet
    // still downloading adds its wishes to the running opening instead of starting another
    // download. Both callers are then served by the same `OnOpenFinish`.
    RegisterCallback(pid, std::move(callback), DefaultPriority);
    SetFit(pid, setExplicitFit);
    if (IsPidCurrentlyLoading(pid)) {
        return;
    }
    ISorviPidTabBar* tabBar = _sorviPidTabController->TabBar();
    if (!_sorviPidTabController->Contains(pid) || tabBar == nullptr) {
        DownloadAndFinish(pid, nullptr);
        return;
    }
    // Already open: the tab bar's change makes the tab controller switch to the sheet.
    tabBar->SwitchTo(pid);
    std::weak_ptr<bool> alive = _alive;
    // The tab change goes through the tab bar and the tab controller rather than through this
    // method, so the callbacks are run two frames after the switch was asked for.
    core::ExecutionController::StartRoutine(WaitFrames(2, [this, alive, pid] {
        if (!alive.expired()) {
            OnOpenFinish(pid);
        }
    }));
}

void ViewLoadManager::DownloadAndFinish(const std::shared_ptr<DrawingElement>& pid,
                                        std::function<void()> then, bool foreground) {
    std::weak_ptr<bool> alive = _alive;
    Download(pid, foreground, [this, alive, pid, then](bool success) {
        if (alive.expired() || !success) {
            return;
        }
        // The step for items sharing an id joins the sheet's callback queue just before
        // `OnOpenFinish` empties it. The view is looked up again there because success is also
        // reported for a sheet that only got a background tab, which has no view yet.
        RegisterCallback(
            pid,
            [this, pid] {
                if (SorviPidView* view = _sorviPidTabController->Find(pid)) {
                    SorviPidUiElementFactory::HandleSameIdItems(*view->ElementContainer);
                }
            },
            DefaultPriority);
        OnOpenFinish(pid);
        // Runs after all queued callbacks and the fit, so `then` finds the opening complete.
        if (then) {
            then();
        }
    });
}

// Only the first drawing is opened and shown; the rest follow from its callback as background
// tabs. For A, B and C, A is downloaded, and then B and C get tabs without a view. A null first
// drawing opens nothing, as `OpenPid` returns before it queues the callback.
void ViewLoadManager::Open(const std::vector<std::shared_ptr<DrawingElement>>& drawings,
                           std::optional<bool> explicitFit) {
    if (drawings.empty()) {
        return;
    }
    const auto others = std::vector<std::shared_ptr<DrawingElement>>(drawings.begin() + 1, drawings.end());
    OpenPid(
        drawings.front(), [this, others, explicitFit] { OpenInBackground(others, explicitFit); },
        explicitFit);
}

void ViewLoadManager::OpenAllPids(const std::vector<ElementIdentifier>& uids) {
    if (_sorviPidRepository == nullptr) {
        return;
    }
    std::vector<std::shared_ptr<DrawingElement>> sheets;
    for (const auto& [sheet, elements] : _sorviPidRepository->GetRelatedDrawings(uids)) {
        if (!sheet) {
            core::Logger().LogError("PidName empty");
        } else {
            sheets.push_back(sheet);
        }
    }
    Open(sheets, std::nullopt);
}

void ViewLoadManager::OpenInBackground(const std::vector<std::shared_ptr<DrawingElement>>& pidToOpenTabs,
                                       std::optional<bool> explicitFit) {
    if (_sorviPidTabController == nullptr) {
        return;
    }
    for (const auto& pid : pidToOpenTabs) {
        // Sheets already held by the tab controller are skipped, so callers may pass a list that
        // includes the sheet just opened. Such a sheet does not get the fit wish from here either.
        if (!pid || _sorviPidTabController->Contains(pid)) {
            continue;
        }
        // A null view marks a sheet that has a tab but has not been read; nothing is downloaded
        // for it at this point.
        _sorviPidTabController->Add(pid, nullptr);
        _sorviPidTabController->RegisterNewTab(pid, false);
        SetFit(pid, explicitFit);
    }
}

void ViewLoadManager::SelectObjectsAndOpenPid(const std::vector<ElementIdentifier>& uids,
                                              bool zoomToSelection) {
    if (_sorviPidRepository == nullptr) {
        return;
    }
    // An empty value, unlike false, leaves a fit wish recorded earlier for the sheet as it is.
    const std::optional<bool> fit = zoomToSelection ? std::optional<bool>(true) : std::nullopt;
    std::vector<std::shared_ptr<DrawingElement>> toOpen;
    for (const auto& [sheet, elements] : _sorviPidRepository->GetRelatedDrawings(uids)) {
        if (!sheet) {
            core::Logger().LogError("PidName empty");
            continue;
        }
        const auto states = _sorviPidRepository->States().find(sheet);
        if (states == _sorviPidRepository->States().end() || states->second.empty()) {
            core::Logger().LogError("Problem loading the drawing state for" + sheet->Path());
            continue;
        }
        // The selection is written into the sheet's kept states before anything is opened, because
        // `CreateView` and `SwitchTo` apply the state to the view and so show the selection.
        for (const auto& state : states->second) {
            state->UpdateSelection(elements, true);
        }
        // Recorded here for every sheet, since `OpenInBackground` sets no wish for a sheet that
        // already has a tab. The wish then waits until that sheet is next shown.
        SetFit(sheet, fit);
        const bool known = std::any_of(toOpen.begin(), toOpen.end(), [&](const auto& s) {
            return model::SerializationModel::DrawingElementPtrEqual()(s, sheet);
        });
        if (!known) {
            toOpen.push_back(sheet);
        }
    }
    if (toOpen.empty()) {
        return;
    }
    // The whole list is passed on, first sheet included; by the time the callback runs the tab
    // controller holds that one, and `OpenInBackground` passes over it.
    OpenPid(
        toOpen.front(), [this, toOpen, fit] { OpenInBackground(toOpen, fit); }, fit);
}

void ViewLoadManager::AskOpenRelated(const std::vector<ElementIdentifier>& elements,
                                     const std::string& message) {
    if (_sorviPidRepository == nullptr) {
        return;
    }
    std::vector<std::shared_ptr<DrawingElement>> sheets;
    for (const auto& [sheet, ids] : _sorviPidRepository->GetRelatedDrawings(elements)) {
        if (sheet) {
            sheets.push_back(sheet);
        }
    }
    auto* boxes = _services.Boxes();
    if (sheets.empty() || boxes == nullptr) {
        return;
    }
    std::string text = message;
    // Only the first "{0}" is replaced, by the number of sheets: with 3 related sheets "Open {0}
    // sheets?" becomes "Open 3 sheets?". A message without the mark is shown unchanged.
    if (const auto at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, std::to_string(sheets.size()));
    }
    std::weak_ptr<bool> alive = _alive;
    // The answer may come at once or much later, so the lambda holds its own copy of the sheets
    // and a weak reference to `_alive`.
    boxes->AskYesNo(text, OpenRelatedTitle, [this, alive, sheets](bool yes) {
        if (yes && !alive.expired()) {
            Open(sheets, true);
        }
    });
}

// Hands the sheet's file to `callback` and sees to it that the sheet is open. With a tab already
// there, only the file is read and the shown sheet stays. Otherwise the sheet is opened first, and
// its file is then requested a second time for the callback. When that read fails, `callback` gets
// null data.
void ViewLoadManager::PdfOpenPid(const std::shared_ptr<DrawingElement>& pid, DataCallback callback) {
    if (!pid || _sorviPidTabController == nullptr || !callback) {
        return;
    }
    if (_sorviPidTabController->Contains(pid) && _sorviPidTabController->TabBar() != nullptr) {
        LoadPid(GetDownloadPath(*pid), std::move(callback));
        return;
    }
    DownloadAndFinish(
        pid,
        [this, pid, callback] {
            _sorviPidTabController->HandleTabChange(pid, true);
            LoadPid(GetDownloadPath(*pid), callback);
        },
        true);
}

void ViewLoadManager::OpenPidForCustomSymbol(const platform::RequestPath& pid, Callback callback,
                                             std::shared_ptr<CustomSymbolItem> customSymbolItem) {
    std::weak_ptr<bool> alive = _alive;
    const std::string name = pid.ToString();
    LoadPid(pid, [this, alive, name, callback, customSymbolItem](const shared::ChunkedData& data) {
        // The symbol goes into the sheet that is current when its file arrives, which need not be
        // the one shown when it was requested. With no current view the file is dropped and
        // `callback` is not called.
        SorviPidView* view = alive.expired() ? nullptr : CurrentView();
        if (view == nullptr || !customSymbolItem) {
            return;
        }
        try {
            // Thrown inside the try so that a failed download, an oversized file and unreadable
            // content all end in the same message box.
            if (!data) {
                throw base::IOError(name + " could not be read");
            }
            // Checked before `ToArray` copies the data, so an oversized file is never held twice.
            // A file of exactly `MaxSymbolFileBytes` is still accepted.
            if (data->Length > static_cast<std::int64_t>(MaxSymbolFileBytes)) {
                throw base::FormatError(name + " is larger than a symbol file may be (" +
                                        std::to_string(MaxSymbolFileBytes) + " bytes)");
            }
            const std::vector<std::uint8_t> bytes = data->ToArray();
            const Lintava::SvgReader reader(bytes, SorviPidReader::PixelsPerInch);
            SorviPidReader& sheetReader = *view->Reader;
            sheetReader.Graphic = reader.Graphic;
            sheetReader.CustomSymbol = customSymbolItem.get();
            // Clears `CustomSymbol` on leaving the block, also when `HandleGraphic` throws.
            // Otherwise the sheet's reader would keep a plain pointer to an item that only this
            // callback's shared pointer may be keeping alive.
            struct Done {
                SorviPidReader& Reader;
                ~Done() { Reader.CustomSymbol = nullptr; }
            } done{sheetReader};
            sheetReader.HandleGraphic(reader.Graphic);
        } catch (const std::exception& error) {
            ShowReadError(name, error.what());
            return;
        }
        if (callback) {
            callback();
        }
    });
}

// Reads a file without touching tabs, views or the pending openings. An error is logged and passed
// on as null data, so callers have to test the data; an error message that is present but empty
// counts as success.
void ViewLoadManager::LoadPid(const platform::RequestPath& pidPath, DataCallback callback) {
    std::weak_ptr<bool> alive = _alive;
    auto job = std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(pidPath),
        platform::FileDownload::DownloaderCallback(
            [alive, callback](std::shared_ptr<platform::IFileDownloader> downloader) {
                if (alive.expired() || !callback) {
                    return;
                }
                if (const auto message = downloader->ErrorMessage(); message && !message->empty()) {
                    core::Logger().LogError(downloader->Url() + ": " + *message);
                    callback(nullptr);
                    return;
                }
                callback(downloader->Buffer());
            }));
    _services.Executor->EnqueueJob(job);
}

void ViewLoadManager::RegisterCallback(const std::shared_ptr<DrawingElement>& pid, Callback callback,
                                       float priority) {
    // An empty function must not enter the queue: `OnOpenFinish` calls each entry unchecked, and
    // calling an empty `std::function` throws.
    if (!callback) {
        return;
    }
    _callbacks[pid].Enqueue(priority, std::move(callback));
}

void ViewLoadManager::SetFit(const std::shared_ptr<DrawingElement>& pid, std::optional<bool> shouldFit) {
    if (shouldFit) {
        _fitOnOpen[pid] = *shouldFit;
    }
}

// A cancelled opening keeps its entry until its download ends but does not count as loading, so
// the sheet can be asked for again straight away.
bool ViewLoadManager::IsPidCurrentlyLoading(const std::shared_ptr<DrawingElement>& pid) const {
    const auto found = _pendingViewsCurrentlyLoading.find(pid);
    return found != _pendingViewsCurrentlyLoading.end() && found->second.Wanted;
}

void ViewLoadManager::CancelOpening(const std::shared_ptr<DrawingElement>& pid) {
    // The download runs on; its end finds the opening unwanted.
    if (auto found = _pendingViewsCurrentlyLoading.find(pid); found != _pendingViewsCurrentlyLoading.end()) {
        found->second.Wanted = false;
        // The callbacks and the fit wish go with the cancelled opening; left behind, they would
        // take effect at the sheet's next opening.
        _callbacks.erase(pid);
        _fitOnOpen.erase(pid);
    }
}

void ViewLoadManager::CancelAllOpenings() {
    std::vector<Key> pending;
    for (const auto& [pid, state] : _pendingViewsCurrentlyLoading) {
        pending.push_back(pid);
    }
    for (const Key& pid : pending) {
        // The map's keys point to const drawings while `CancelOpening` takes a non-const pointer.
        // The cast only serves lookups by key; the drawing is not changed.
        CancelOpening(std::const_pointer_cast<DrawingElement>(pid));
    }
}

platform::RequestPath ViewLoadManager::GetDownloadPath(const DrawingElement& pid) const {
    return _paths->GetSorviPidSvgFilePath(pid.FileName.value_or(""));
}

// Callers must have checked the tab controller, which is used here without a test. `finished` is
// not called when the opening was cancelled or replaced before the download ended.
void ViewLoadManager::Download(const std::shared_ptr<DrawingElement>& pid, bool foreground,
                               std::function<void(bool)> finished) {
    ISorviPidTabBar* tabBar = _sorviPidTabController->TabBar();
    // Tells apart two downloads of one sheet. If opening 7 is cancelled and the sheet asked for
    // again as opening 8, the entry holds 8; the end of download 7 then matches nothing, and only
    // download 8 makes a view.
    const std::uint64_t generation = ++_openings;
    // Entered before the job is queued, so the sheet counts as loading from the start. The active
    // tab is noted for `ShowsWhenFinished` to compare with the one selected at the end.
    _pendingViewsCurrentlyLoading[pid] =
        Pending{true, foreground, tabBar != nullptr ? tabBar->ActiveTab() : PidTab{}, generation};
    std::weak_ptr<bool> alive = _alive;
    auto job = std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(GetDownloadPath(*pid)),
        platform::FileDownload::DownloaderCallback(
            [this, alive, pid, generation, finished](std::shared_ptr<platform::IFileDownloader> downloader) {
                if (alive.expired()) {
                    return;
                }
                shared::ChunkedData data;
                std::string error;
                if (const auto message = downloader->ErrorMessage(); message && !message->empty()) {
                    error = downloader->Url() + ": " + *message;
                } else {
                    data = downloader->Buffer();
                }
                CreateView(pid, generation, data, error, finished);
            }));
    _services.Executor->EnqueueJob(job);
}

// Decides whether a finished download may take the screen. If the sheet already has a tab, that
// tab must be the selected one. If not, the selection must be the same as at the start: B asked
// for from A is shown if A is still selected, but waits in the background if the user has gone to
// C. Two selections outside the sheets count as equal without comparing drawings.
bool ViewLoadManager::ShowsWhenFinished(const std::shared_ptr<DrawingElement>& pid,
                                        const Pending& pending) const {
    const ISorviPidTabBar* tabBar = _sorviPidTabController->TabBar();
    if (pending.Foreground || tabBar == nullptr) {
        return true;
    }
    const PidTab selected = tabBar->ActiveTab();
    if (_sorviPidTabController->HasTab(pid)) {
        return selected.IsSorviPid &&
               model::SerializationModel::DrawingElementPtrEqual()(selected.Drawing, pid);
    }
    return selected.IsSorviPid == pending.SelectedAtStart.IsSorviPid &&
           (!selected.IsSorviPid || model::SerializationModel::DrawingElementPtrEqual()(
                                        selected.Drawing, pending.SelectedAtStart.Drawing));
}

void ViewLoadManager::CreateView(const std::shared_ptr<DrawingElement>& pid, std::uint64_t generation,
                                 const shared::ChunkedData& data, const std::string& downloadError,
                                 std::function<void(bool)> finished) {
    // The opening counts as loading until its view is made: the tab it adds may be selected meanwhile.
    const auto pending = _pendingViewsCurrentlyLoading.find(pid);
    if (pending == _pendingViewsCurrentlyLoading.end() || pending->second.Generation != generation) {
        return;  // a cancelled opening, and the sheet was asked for again since
    }
    // A copy, because the entry may be erased while the rest of the method still needs its values.
    const Pending state = pending->second;
    if (!state.Wanted) {
        _pendingViewsCurrentlyLoading.erase(pending);
        return;
    }
    if (!ShowsWhenFinished(pid, state)) {
        // The user went elsewhere meanwhile: the sheet's tab waits in the background, and selecting it
        // reads the sheet then. What the opening was asked for besides the view still happens.
        if (!_sorviPidTabController->HasTab(pid)) {
            _sorviPidTabController->Add(pid, nullptr);
            _sorviPidTabController->RegisterNewTab(pid, false);
        }
        _pendingViewsCurrentlyLoading.erase(pid);
        finished(true);
        return;
    }
    if (SorviPidView* current = CurrentView()) {
        SetViewActive(*current, false);
    }
    SorviPidView* view =
        SorviPidView::Instantiate(&_sorviPidTabController->sceneObject(), pid, _camera, _views);
    view->sceneObject().setName(pid->Path());
    _sorviPidTabController->RegisterNewSorviPidView(pid);
    // The view has to be with the tab controller before `SwitchTo`, which finds it there and
    // otherwise only logs an error.
    _sorviPidTabController->Add(pid, view);
    // A newly made view is fitted when first shown, even if the caller asked for no fit.
    // `SwitchTo` uses the wish up only if the view is already initiated; otherwise it remains for
    // `OnOpenFinish`.
    _fitOnOpen[pid] = true;
    SwitchTo(pid);
    bool created = false;
    // Looked up again because `SwitchTo` updates the order of use, which can unload views. Without
    // a current view `created` stays false and the opening's callbacks are not run.
    if (SorviPidView* current = CurrentView()) {
        // Set before reading, so a sheet whose file is missing or broken still counts as opened:
        // its view stays, the error is shown and the callbacks run.
        created = true;
        try {
            current->OnLoadFinished(_sorviPidRepository);
            if (InitView) {
                InitView(*current);
            }
            if (!data) {
                throw base::IOError(downloadError.empty()
                                        ? GetDownloadPath(*pid).ToString() + " could not be read"
                                        : downloadError);
            }
            const std::vector<std::uint8_t> bytes = data->ToArray();
            current->Reader->LoadSorviPid(bytes);
            // The sheet has its elements now: the state it kept while closed shows on it.
            current->ApplyState();
            // And so do the sketches drawn on it.
            sketch::ApplySketchConfigs(*current);
        } catch (const std::exception& error) {
            core::Logger().LogError("The P&ID sheet " + pid->Path() + " could not be read: " + error.what());
            ShowReadError(pid->FileName.value_or(""), error.what());
        }
    }
    // Erased before `finished` runs the callbacks. If one of them asks for this sheet again,
    // `OpenPid` must not take it for still loading and wait for a download that has already ended.
    _pendingViewsCurrentlyLoading.erase(pid);
    finished(created);
}

void ViewLoadManager::ShowReadError(const std::string& fileName, const std::string& message) const {
    auto* boxes = _services.Boxes();
    if (boxes == nullptr) {
        return;
    }
    std::string text = _services.LocalizeTerm(CouldNotOpenTerm);
    // Replaces the six characters of the first "{FILE}" with the file name; a translation without
    // the mark is shown as it is, and the message follows on a new line either way.
    if (const auto at = text.find("{FILE}"); at != std::string::npos) {
        text.replace(at, 6, fileName);
    }
    boxes->ShowError(text + "\n" + message);
}

// Makes an existing view the one shown; it never creates one. The order matters: the old sheet's
// camera position is stored before the new sheet's is restored, and a wished fit comes last so
// that it overrides the restored position.
void ViewLoadManager::SwitchTo(const std::shared_ptr<DrawingElement>& pid) {
    SorviPidView* view = _sorviPidTabController != nullptr ? _sorviPidTabController->Find(pid) : nullptr;
    if (!pid || view == nullptr) {
        core::Logger().LogError("P&ID " + PathOf(pid.get()) + " not found!");
        return;
    }
    SorviPidView* previous = CurrentView();
    if (previous != nullptr && previous != view) {
        previous->ZoomHandler->StoreCameraPosition(true);
        SetViewActive(*previous, false);
    } else if (previous == view && view->sceneObject().activeSelf()) {
        // The sheet shown is asked for again (an export walking through the sheets, a link to it): the
        // camera shows it as the user left it, not as it was when its tab was last left.
        view->ZoomHandler->StoreCameraPosition(true);
    }
    // Set before `OnSorviPidChanged`, so that code reached from there already gets the new sheet
    // from `CurrentView`.
    _current = pid;
    SetViewActive(*view, true);
    OnSorviPidChanged(view);
    view->ZoomHandler->RestoreCameraPosition(true);
    _sorviPidTabController->UpdateLastUsedOrder(pid);
    // The view may have been the one unloaded over the limit.
    view = _sorviPidTabController->Find(pid);
    // A view that is not initiated yet is left alone here; `CreateView` applies its state and
    // sketches once the file has been read.
    if (view != nullptr && view->IsInitiated()) {
        view->ApplyState();
        TryExecuteFit(pid);
        view->ApplyActiveSketches();
    }
}

// `_current` holds the drawing and not the view, so a view unloaded meanwhile gives null here
// rather than a dangling pointer.
SorviPidView* ViewLoadManager::CurrentView() const {
    return _current && _sorviPidTabController != nullptr ? _sorviPidTabController->Find(_current) : nullptr;
}

// Null also when a sheet is set as current but its view is no longer in memory.
std::shared_ptr<DrawingElement> ViewLoadManager::GetCurrentOpenPid() const {
    SorviPidView* view = CurrentView();
    return view != nullptr ? view->Drawing() : nullptr;
}

std::vector<std::shared_ptr<DrawingElement>> ViewLoadManager::GetAllOpenPids() const {
    return _sorviPidTabController != nullptr ? _sorviPidTabController->GetOpenTabDrawings()
                                             : std::vector<std::shared_ptr<DrawingElement>>{};
}

void ViewLoadManager::DeactivateAllViews() {
    if (_sorviPidTabController != nullptr) {
        for (SorviPidView* view : _sorviPidTabController->GetViewsInMemory()) {
            SetViewActive(*view, false);
        }
    }
    // With no current sheet, the next `SwitchTo` has no previous view and stores no camera
    // position for one.
    _current.reset();
}

// An empty list means the whole sheet, which is how `TryExecuteFit` uses it. A sheet without a
// view is ignored.
void ViewLoadManager::JumpToElements(const std::shared_ptr<DrawingElement>& pid,
                                     const std::vector<ElementIdentifier>& elements) {
    SorviPidView* view = _sorviPidTabController != nullptr ? _sorviPidTabController->Find(pid) : nullptr;
    if (view == nullptr) {
        return;
    }
    if (!elements.empty()) {
        view->ZoomHandler->ZoomToElements(elements);
    } else {
        view->ZoomHandler->ZoomToFit();
    }
}

void ViewLoadManager::TryExecuteFit(const std::shared_ptr<DrawingElement>& pid) {
    const auto wish = _fitOnOpen.find(pid);
    if (wish != _fitOnOpen.end() && wish->second) {
        JumpToElements(pid, {});
        // The wish holds for one fit; later switches to the sheet keep the camera position the
        // user left.
        wish->second = false;
    }
}

void ViewLoadManager::OnOpenFinish(const std::shared_ptr<DrawingElement>& pid) {
    const auto found = _callbacks.find(pid);
    if (found != _callbacks.end()) {
        // The queue is taken out of the map before any callback runs, because a callback may
        // register another for the same sheet. That one lands in a new queue and waits for the
        // sheet's next opening, while this loop runs only what was queued before.
        model::PriorityQueue<float, Callback> queue = std::move(found->second);
        _callbacks.erase(found);
        float priority = 0.0F;
        Callback callback;
        while (queue.Count() > 0) {
            queue.Dequeue(priority, callback);
            callback();
        }
    }
    // A sheet that did not come to the front is fitted when it is shown.
    if (model::SerializationModel::DrawingElementPtrEqual()(_current, pid)) {
        TryExecuteFit(pid);
    }
}

void ViewLoadManager::SetViewActive(SorviPidView& view, bool isEnable) {
    // The view's object carries its components and its children; switching it off switches off all.
    view.sceneObject().SetActive(isEnable);
}

}  // namespace qzr::pid
