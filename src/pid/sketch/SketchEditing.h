#pragma once

// The editing controller of the sketch on one open sheet: the create mode (which item type the next
// placement makes, announced on the message bus), making items through their factories on the active
// layer, deleting items with their saved forms in the sheet's configurations, and the sheet's undo
// history, which records each step that succeeded and puts the sheet back into a step's state.

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "pid/sketch/SketchDescriptors.h"
#include "pid/sketch/SketchUndoManager.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::sketch {

class BaseSketchItem;

class SketchController final : public engine::Component {
public:
    using UndoManager = SketchUnRedoManager<std::shared_ptr<BaseDescriptor>>;
    static constexpr int MaxHistoryLength = 50;

    SketchController();

    // The controller of the sheet in front, or none.
    static SketchController* Current();
    // The view's controller, made on first use; none without a view.
    static SketchController* GetController(SorviPidView* view);

    SketchItemType ItemType = SketchItemType::None;

    void ActivateCreateMode(SketchItemType type);
    void DeactivateCreateMode();

    // One item of the type from its factory's standard form, on the active layer at `position`; the
    // step is recorded. None when the type has no factory or makes no item.
    BaseSketchItem* CreateSketchItem(SketchItemType type, Vector2 position);

    // Records one step: the items' states now and the identifiers of the items that were deleted.
    void AddModify(const std::vector<BaseSketchItem*>& sketchItems,
                   const std::vector<BaseSketchItem*>& deleteSketchItems);
    void AddModify(const std::vector<BaseSketchItem*>& sketchItems,
                   const std::vector<ElementIdentifier>& deleted);
    // Deletes one item of the view (the current one when none) with its saved forms; records nothing.
    static void DeleteSketchItem(BaseSketchItem& item, SorviPidView* view = nullptr);
    // Deletes the items and records the step.
    void DeleteSketchItems(const std::vector<BaseSketchItem*>& items);

    void OnUndoButtonClick();
    void OnRedoButtonClick();
    void UnRedo(bool undo);
    const std::shared_ptr<UndoManager>& UnReDoManager() const { return _unReDoManager; }

    SorviPidView* View() const { return _view; }

private:
    // Puts the sheet in front into the state of a step.
    static void UpdateView(const UndoManager::Step& step);

    SorviPidView* _view = nullptr;
    // The object GUID of every item the history has recorded: an item made again from its saved form
    // has a new element identifier, and is found by its GUID.
    std::unordered_map<ElementIdentifier, core::Guid> _objectIds;
    std::shared_ptr<UndoManager> _unReDoManager;
};

}  // namespace qzr::pid::sketch
