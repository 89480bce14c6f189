#pragma once

// The P&ID sheets open in tabs: which sheet views are in memory, the tab bar's changes and closes, the
// P&ID layer switched on and off with its tab, and the least recently used view unloaded when more views
// are in memory than the user allows (its tab stays; selecting it loads the sheet again).

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/ViewerServices.h"

namespace qzr::pid {

class SorviPidView;
class ViewLoadManager;
namespace annotate {
class SorviPidAutomaticLabelingController;
}
namespace sketch {
class SorviPidSketchController;
}

class SorviPidTabController final : public engine::Component {
public:
    using Entry = std::pair<std::shared_ptr<DrawingElement>, SorviPidView*>;

    // The tabs tell `services`' message bus and GUI state when the P&ID layer is entered and left; a
    // sheet that leaves memory keeps its sketches in `sketches` (none: they are not kept).
    SorviPidTabController(ViewerServices services, sketch::SorviPidSketchController* sketches);
    ~SorviPidTabController() override;

    // Raised after every tab change of the P&ID layer with (current drawing, requested drawing); both
    // empty when the layer was left.
    static core::Event<const PidTab&, const PidTab&>& OnPidChanged();

    void SetTabBar(ISorviPidTabBar* tabBar);
    ISorviPidTabBar* TabBar() const { return _tabBar; }
    void SetViewLoadManager(ViewLoadManager* manager) { _viewLoadManager = manager; }
    // The automatic labels whose switch a closed sheet forgets (none: none is forgotten).
    void SetAutomaticLabels(annotate::SorviPidAutomaticLabelingController* labels) { _labels = labels; }

    void RegisterNewSorviPidView(const std::shared_ptr<DrawingElement>& pid);
    void RegisterNewTab(const std::shared_ptr<DrawingElement>& pid, bool switchToTab);
    void Add(const std::shared_ptr<DrawingElement>& pid, SorviPidView* view);
    SorviPidView* Find(const std::shared_ptr<DrawingElement>& pid) const;
    bool Contains(const std::shared_ptr<DrawingElement>& pid) const { return Find(pid) != nullptr; }
    // Whether the sheet has a tab, with its view in memory or not.
    bool HasTab(const std::shared_ptr<DrawingElement>& pid) const { return Slot(pid) != _sorvipidTabs.end(); }
    // Whether the tab bar's selected tab is the sheet's.
    bool IsSelected(const std::shared_ptr<DrawingElement>& pid) const;
    std::vector<SorviPidView*> GetViewsInMemory() const;
    std::vector<std::shared_ptr<DrawingElement>> GetOpenTabDrawings() const;
    const std::vector<std::shared_ptr<DrawingElement>>& LastUsedOrder() const {
        return _openViewsLastUsedOrder;
    }
    bool IsActive() const { return _isActive; }

    void HandleTabChange(const std::shared_ptr<DrawingElement>& pid, bool isActive);
    void UpdateLastUsedOrder(const std::shared_ptr<DrawingElement>& pid);
    // Takes the sheet out of memory; its sketches' saved forms are brought up to date first.
    void UnloadView(const std::shared_ptr<DrawingElement>& pid);
    void CloseView(SorviPidView* view);
    void CloseAll();

    void OnTabChanged(const PidTabChangedEventArgs& e);
    void OnTabClosed(const PidTab& tab);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Writes the sheet's sketch items back into their configurations' saved forms.
    void KeepSketches(SorviPidView& view);
    void ActivateSelectorAndRaycaster(bool activate);
    void SubscribeToTabBar();
    void DeActivateContainer(const std::shared_ptr<DrawingElement>& drawing, bool active);
    std::vector<Entry>::iterator Slot(const std::shared_ptr<DrawingElement>& pid);
    std::vector<Entry>::const_iterator Slot(const std::shared_ptr<DrawingElement>& pid) const;

    // One entry per open P&ID tab, in the order the tabs were opened; no view while it is not in memory.
    std::vector<Entry> _sorvipidTabs;
    // Drawings of the views in memory, least recently used first.
    std::vector<std::shared_ptr<DrawingElement>> _openViewsLastUsedOrder;
    bool _isActive = false;
    bool _initialized = false;
    ViewerServices _services;
    sketch::SorviPidSketchController* _sketches = nullptr;
    annotate::SorviPidAutomaticLabelingController* _labels = nullptr;
    ISorviPidTabBar* _tabBar = nullptr;
    ViewLoadManager* _viewLoadManager = nullptr;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
    // The sheet whose sketches a closing kept before hiding them (hidden items are not saved as such).
    SorviPidView* _sketchesKept = nullptr;
};

}  // namespace qzr::pid
