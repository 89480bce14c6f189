/*
 * Keeps one slot per P&ID tab, pairing its drawing with the view, or with null while the sheet is
 * out of memory, and reacts when the tab bar reports a change or a close. A change either shows
 * the view through the load manager or asks it to load the sheet, and HandleTabChange announces
 * whether the P&ID layer is on. A second list orders the drawings by last use and decides which
 * view is unloaded once the limit is passed. Unloading empties a slot while closing erases it, and
 * in both cases sketches are written back before the view is destroyed.
 */
#include "pid/controller/SorviPidTabController.h"

#include "pid/annotate/AutomaticLabeling.h"

#include <algorithm>
#include <exception>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

namespace {

bool Same(const std::shared_ptr<DrawingElement>& a, const std::shared_ptr<DrawingElement>& b) {
    return model::SerializationModel::DrawingElementPtrEqual()(a, b);
}

}  // namespace

SorviPidTabController::SorviPidTabController(ViewerServices services,
                                             sketch::SorviPidSketchController* sketches)
    : _services(std::move(services)), _sketches(sketches) {}

SorviPidTabController::~SorviPidTabController() {}

core::Event<const PidTab&, const PidTab&>& SorviPidTabController::OnPidChanged() {
    // One event serves all controllers: the function-local static is made on first use, and
    // subscribers need no instance to reach it.
    static core::Event<const PidTab&, const PidTab&> event;
    return event;
}

void SorviPidTabController::Awake() {
    ActivateSelectorAndRaycaster(false);
    core::InstanceLocator::RegisterInstance<SorviPidTabController>(this, true);
}

void SorviPidTabController::OnDestroy() {
    // The tab bar's handlers capture this, so they must be unsubscribed before the component goes.
    SetTabBar(nullptr);
    core::InstanceLocator::UnregisterInstance<SorviPidTabController>(this);
}

void SorviPidTabController::SetTabBar(ISorviPidTabBar* tabBar) {
    if (_tabBar != nullptr && _initialized) {
        _tabBar->OnTabChanged.Unsubscribe(_changedToken);
        _tabBar->OnTabClosed.Unsubscribe(_closedToken);
    }
    _tabBar = tabBar;
    // Nothing is subscribed here; the next Register call hooks up the new bar through
    // SubscribeToTabBar.
    _initialized = false;
}

std::vector<SorviPidTabController::Entry>::iterator SorviPidTabController::Slot(
    const std::shared_ptr<DrawingElement>& pid) {
    return std::find_if(_sorvipidTabs.begin(), _sorvipidTabs.end(),
                        [&](const Entry& e) { return Same(e.first, pid); });
}

std::vector<SorviPidTabController::Entry>::const_iterator SorviPidTabController::Slot(
    const std::shared_ptr<DrawingElement>& pid) const {
    return std::find_if(_sorvipidTabs.begin(), _sorvipidTabs.end(),
                        [&](const Entry& e) { return Same(e.first, pid); });
}

void SorviPidTabController::ActivateSelectorAndRaycaster(bool activate) {
    if (auto* messages = _services.Messages) {
        messages->Send(core::MessageType::SorviPidMode, activate);
    }
    if (auto* state = _services.GuiState) {
        state->Set(core::ConfigKey::SorviPidTabActive, activate);
    }
}

void SorviPidTabController::SubscribeToTabBar() {
    // The flag lets every caller ask again without effect. A second subscription would run each
    // handler twice and overwrite the token needed to remove the first.
    if (!_initialized && _tabBar != nullptr) {
        _changedToken =
            _tabBar->OnTabChanged.Subscribe([this](const PidTabChangedEventArgs& e) { OnTabChanged(e); });
        _closedToken = _tabBar->OnTabClosed.Subscribe([this](const PidTab& tab) { OnTabClosed(tab); });
        _initialized = true;
    }
}

bool SorviPidTabController::IsSelected(const std::shared_ptr<DrawingElement>& pid) const {
    if (_tabBar == nullptr) {
        return false;
    }
    const PidTab selected = _tabBar->ActiveTab();
    return selected.IsSorviPid && Same(selected.Drawing, pid);
}

void SorviPidTabController::RegisterNewSorviPidView(const std::shared_ptr<DrawingElement>& pid) {
    SubscribeToTabBar();
    if (std::none_of(_openViewsLastUsedOrder.begin(), _openViewsLastUsedOrder.end(),
                     [&](const auto& d) { return Same(d, pid); })) {
        _openViewsLastUsedOrder.push_back(pid);
    }
    RegisterNewTab(pid, true);
}

void SorviPidTabController::RegisterNewTab(const std::shared_ptr<DrawingElement>& pid, bool switchToTab) {
    if (!pid || _tabBar == nullptr) {
        return;
    }
    // A tab that comes before any view still has to answer its selection and its closing.
    SubscribeToTabBar();
    try {
        _tabBar->AddTab(pid, switchToTab);
    } catch (const base::InvalidOperationError&) {
        // AddTab throws for a tab that already exists; this is only logged, so registering a sheet
        // again for its reloaded view does not fail.
        core::Logger().Log("Tab with identifier [" + pid->Path() + "] already exists!");
    }
}

void SorviPidTabController::Add(const std::shared_ptr<DrawingElement>& pid, SorviPidView* view) {
    // A sheet that was unloaded still has its slot, so a reload fills it in place and the tab
    // keeps its position in the list.
    if (auto slot = Slot(pid); slot != _sorvipidTabs.end()) {
        slot->second = view;
    } else {
        _sorvipidTabs.emplace_back(pid, view);
    }
}

SorviPidView* SorviPidTabController::Find(const std::shared_ptr<DrawingElement>& pid) const {
    // Null is the answer both for a sheet without a tab and for a tab whose view is unloaded;
    // HasTab tells them apart.
    if (!pid) {
        return nullptr;
    }
    const auto slot = Slot(pid);
    return slot != _sorvipidTabs.end() ? slot->second : nullptr;
}

std::vector<SorviPidView*> SorviPidTabController::GetViewsInMemory() const {
    std::vector<SorviPidView*> views;
    for (const auto& [drawing, view] : _sorvipidTabs) {
        if (view != nullptr) {
            views.push_back(view);
        }
    }
    return views;
}

std::vector<std::shared_ptr<DrawingElement>> SorviPidTabController::GetOpenTabDrawings() const {
    std::vector<std::shared_ptr<DrawingElement>> drawings;
    for (const auto& entry : _sorvipidTabs) {
        drawings.push_back(entry.first);
    }
    return drawings;
}

void SorviPidTabController::OnTabChanged(const PidTabChangedEventArgs& e) {
    // The container switched off belongs to the load manager's current sheet, not to e.OldValue,
    // whose own sheet may still be loading.
    if (e.OldValue.IsSorviPid && _viewLoadManager != nullptr) {
        DeActivateContainer(_viewLoadManager->Current(), false);
    }
    std::shared_ptr<DrawingElement> drawing;
    if (e.NewValue.IsSorviPid) {
        drawing = e.NewValue.Drawing;
        DeActivateContainer(drawing, true);
        if (!Contains(drawing)) {
            // A tab without its view (opened in the background or unloaded): the sheet loads again. Until
            // then the P&ID layer stays off.
            if (_isActive) {
                HandleTabChange(nullptr, false);
                // HandleTabChange returns early without a load manager, so the flag is cleared
                // here as well.
                _isActive = false;
            }
            // The sheet shows only when its tab is still the selected one as it arrives, and once however
            // often the tab was selected while the sheet loaded.
            if (_viewLoadManager != nullptr) {
                _viewLoadManager->OpenPid(
                    drawing,
                    [this, drawing] {
                        // Contains holds only if the loaded view was put into its slot by Add
                        // before this callback runs. If B was selected while A loaded, IsSelected
                        // is false for A and it stays hidden.
                        const bool shown = _isActive && Same(_viewLoadManager->Current(), drawing);
                        if (!shown && IsSelected(drawing) && Contains(drawing)) {
                            HandleTabChange(drawing, true);
                        }
                    },
                    std::nullopt);
            }
            return;
        }
    }
    _isActive = e.NewValue.IsSorviPid && Contains(drawing);
    HandleTabChange(_isActive ? drawing : nullptr, _isActive);
    if (e.NewValue.IsSorviPid) {
        if (auto* messages = _services.Messages) {
            messages->Send(core::MessageType::SorviPidLayerChanged, true,
                           core::MessageSender("SorviPidTabController"));
        }
    }
}

void SorviPidTabController::DeActivateContainer(const std::shared_ptr<DrawingElement>& drawing, bool active) {
    if (SorviPidView* view = Find(drawing)) {
        view->DeActivateContainer(active);
    }
}

void SorviPidTabController::HandleTabChange(const std::shared_ptr<DrawingElement>& pid, bool isActive) {
    if (_viewLoadManager == nullptr) {
        return;
    }
    if (isActive) {
        _viewLoadManager->SwitchTo(pid);
    } else {
        // The camera position is stored first, from the view that is about to be deactivated.
        if (SorviPidView* current = _viewLoadManager->CurrentView()) {
            current->ZoomHandler->StoreCameraPosition(true);
        }
        _viewLoadManager->DeactivateAllViews();
    }
    _isActive = isActive;
    ActivateSelectorAndRaycaster(isActive);
    if (OnPidChanged().Count() > 0) {
        if (isActive) {
            OnPidChanged()(PidTab{true, _viewLoadManager->GetCurrentOpenPid()}, PidTab{true, pid});
        } else {
            OnPidChanged()(PidTab{}, PidTab{});
        }
    }
}

void SorviPidTabController::UpdateLastUsedOrder(const std::shared_ptr<DrawingElement>& pid) {
    const auto found = std::find_if(_openViewsLastUsedOrder.begin(), _openViewsLastUsedOrder.end(),
                                    [&](const auto& d) { return Same(d, pid); });
    // Moving the drawing to the back marks it as the most recent; one that is not listed is not
    // added here, as RegisterNewSorviPidView does that.
    if (found != _openViewsLastUsedOrder.end()) {
        auto drawing = *found;
        _openViewsLastUsedOrder.erase(found);
        _openViewsLastUsedOrder.push_back(std::move(drawing));
    }
    int limit = 5;
    if (auto* state = _services.GuiState) {
        limit = state->GetValue<int>(core::ConfigKey::SorviPidMaxOpenTabs);
    }
    // At least the view just shown stays in memory.
    limit = std::max(limit, 1);
    // At most one view goes per call. With a limit of 3 and views A, B, C, D in order of use, A is
    // unloaded and three remain.
    if (static_cast<int>(GetViewsInMemory().size()) > limit && !_openViewsLastUsedOrder.empty()) {
        UnloadView(_openViewsLastUsedOrder.front());
    }
}

void SorviPidTabController::UnloadView(const std::shared_ptr<DrawingElement>& pid) {
    if (auto slot = Slot(pid); slot != _sorvipidTabs.end() && slot->second != nullptr) {
        SorviPidView* view = slot->second;
        KeepSketches(*view);
        // The slot stays but loses its view before the object is destroyed, so Find can no longer
        // return it and selecting the tab loads the sheet again.
        slot->second = nullptr;
        engine::Destroy(&view->sceneObject());
    }
    std::erase_if(_openViewsLastUsedOrder, [&](const auto& d) { return Same(d, pid); });
}

void SorviPidTabController::KeepSketches(SorviPidView& view) {
    // Items on the sheet may have changed since they were made: their saved forms follow before they go.
    if (&view == _sketchesKept) {
        return;
    }
    if (auto* sketches = _sketches) {
        sketches->UpdateDescriptors(view.Drawing(), {&view});
    }
}

void SorviPidTabController::OnTabClosed(const PidTab& tab) {
    if (!tab.IsSorviPid) {
        return;
    }
    const auto drawing = tab.Drawing;
    if (_viewLoadManager != nullptr) {
        _viewLoadManager->CancelOpening(drawing);
    }
    // The sheet in front closing: its sketches, kept as they are now, are hidden in the object tree.
    if (SorviPidView* view = Find(drawing);
        view != nullptr && _viewLoadManager != nullptr && Same(_viewLoadManager->Current(), drawing)) {
        // The order matters: save, then hide, then mark the view as kept, so that KeepSketches
        // inside UnloadView skips it.
        KeepSketches(*view);
        if (auto* sketches = _sketches) {
            sketches->ShowSketchItemsInTree(drawing, false);
        }
        _sketchesKept = view;
    }
    if (SorviPidView* view = Find(drawing)) {
        view->State().ClearSelection(true);
        view->State().ClearColors();
        if (auto* messages = _services.Messages) {
            messages->Send(core::MessageType::RotateModeSorviPID, false);
        }
        if (_viewLoadManager != nullptr && Same(_viewLoadManager->Current(), drawing)) {
            _viewLoadManager->DeactivateAllViews();
        }
    }
    UnloadView(drawing);
    // The view is gone, and a later one could be given the same address, so the mark must not
    // stay.
    _sketchesKept = nullptr;
    if (drawing != nullptr && _labels != nullptr) {
        _labels->RemoveViewStatus(drawing->Path());
    }
    // UnloadView only empties the slot, since an unloaded sheet keeps its tab; here the tab itself
    // is gone, so the entry is erased too.
    if (auto slot = Slot(drawing); slot != _sorvipidTabs.end()) {
        _sorvipidTabs.erase(slot);
    }
}

void SorviPidTabController::CloseView(SorviPidView* view) {
    // Only the tab bar is asked to close; the rest happens when it reports back through
    // OnTabClosed.
    if (view != nullptr && _tabBar != nullptr) {
        _tabBar->CloseTab(view->Drawing());
    }
}

void SorviPidTabController::CloseAll() {
    if (_tabBar == nullptr) {
        return;
    }
    if (_viewLoadManager != nullptr) {
        _viewLoadManager->CancelAllOpenings();
    }
    _tabBar->SwitchTo3DTab();
    // The loop runs over a copy because a close reported back during it makes OnTabClosed erase
    // from _sorvipidTabs, which would invalidate the iteration.
    const auto entries = _sorvipidTabs;
    for (const auto& entry : entries) {
        _tabBar->CloseTab(entry.first);
    }
}

}  // namespace qzr::pid
