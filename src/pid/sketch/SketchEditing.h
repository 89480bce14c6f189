#pragma once

// The editing controller of the sketch on one open sheet: the create mode (which item type the next
// placement makes, announced on the message bus), making items through their factories on the active
// layer, deleting items with their saved forms in the sheet's configurations, and the sheet's undo
// history, which records each step that succeeded and puts the sheet back into a step's state.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "pid/sketch/SketchDescriptors.h"
#include "pid/sketch/SketchUndoManager.h"

namespace qzr::pid {
class SorviPidLinePath;
class SorviPidView;
}  // namespace qzr::pid

namespace qzr::pid::sketch {

class BaseSketchItem;
class RoutingHelper;
class RoutingItem;

class SketchController final : public engine::Component {
public:
    using UndoManager = SketchUnRedoManager<std::shared_ptr<BaseDescriptor>>;
    static constexpr int MaxHistoryLength = 50;

    SketchController();
    ~SketchController() override;

    // The controller of the sheet in front, or none.
    static SketchController* Current();
    // The view's controller, made on first use; none without a view.
    static SketchController* GetController(SorviPidView* view);

    SketchItemType ItemType = SketchItemType::None;
    // Pointer point of the last drag step and of the current press.
    Vector2 BeforePoint;
    Vector2 StartPoint;
    // A press of the primary button is in progress.
    bool Dragging = false;
    // A drag handle is being dragged (its controller moves the item).
    bool SnapDragging = false;
    std::string CustomSymbolFilePath;

    // The pointer as a sheet point; (0, 0) without a view.
    Vector2 CurrentPoint() const;
    // The routing line being drawn, or none.
    RoutingHelper* RoutingLine() const { return _routingHelper.get(); }
    // One item of the type at `position` on the active layer; records nothing.
    BaseSketchItem* MakeSketchItem(SketchItemType type, Vector2 position);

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
    // Deletes the comments of `view` (the item's own by default) assigned to `item`: a comment whose tree
    // object keeps it goes with that object, any other as a sketch item, whose id `deleted` then gets.
    static void DeleteAssignedComments(BaseSketchItem& item, SorviPidView* view = nullptr,
                                       std::vector<ElementIdentifier>* deleted = nullptr);
    // Deletes the items and records the step.
    void DeleteSketchItems(const std::vector<BaseSketchItem*>& items);
    // The sketch item a selected element of the sheet belongs to (by its line path, else its first text),
    // or none for an element of the drawing itself.
    BaseSketchItem* SelectedSketchItem(const ElementIdentifier& id) const;
    // Asks whether the selected sketch items go; on Yes deletes them as one step. A symbol that sits in a
    // routing line leaves it joined. Nothing is asked when no sketch item is selected.
    void DeleteSelectedSketchItem();
    // The deletion itself, without the question.
    void DeleteSelected();

    void OnUndoButtonClick();
    void OnRedoButtonClick();
    void UnRedo(bool undo);
    const std::shared_ptr<UndoManager>& UnReDoManager() const { return _unReDoManager; }
    // The step history behind the undo manager.
    const UndoManager::History& ViewSnapshotManager() const { return _unReDoManager->Snapshots(); }

    SorviPidView* View() const { return _view; }

    // Pointer handling over the sheet: press, drag step, release and the release in create mode.
    void AddPathAndTexts();
    void DragItemsAndTexts();
    void UnDoAddItem();
    void AddAndCreateItem();
    // The routing lines whose ends are on the item.
    std::vector<RoutingItem*> ConnectedLines(const BaseSketchItem& item) const;
    // Puts the item into the line at the segment nearest to `position`, cutting the line around it.
    // False when the item's outline does not cross that segment.
    bool AddOrMoveItemToRouting(RoutingItem& routing, BaseSketchItem& item, Vector2 position);
    // Cuts the line at the two points of `gap` on segment `endpointIndex`; the new piece after the gap.
    RoutingItem* SplitRouting(RoutingItem& routing, int endpointIndex, const std::vector<Vector2>& gap);
    // Joins the second piece onto the first and deletes it.
    void RemoveItemFromRouting(RoutingItem& first, RoutingItem& second);
    // Finishes the line being drawn and forgets it.
    void EndRoutingLine();
    // The routing line whose outline passes nearest to the point, within the pick distance.
    RoutingItem* RoutingLineAt(Vector2 point) const;
    // A line of the sheet turned into routing lines, the turn recorded at once; none when it can't be.
    RoutingItem* ConvertSheetLine(SorviPidLinePath& path);
    // Tells the sheet's highlighter that a drag is in progress, so that the selection under the pointer
    // stays; every release ends it.
    void ChangeDragState(BaseSketchItem* item = nullptr);
    // The hovered routing line the item's outline crosses, or none; a hovered line of the sheet is turned
    // into routing lines first (the turn recorded at once).
    RoutingItem* GetTargetLine(BaseSketchItem& item);
    // Cuts both pieces at a symbol anew at its moved cut points.
    void MoveItemInRouting(RoutingItem& routing1, RoutingItem& routing2, const std::vector<Vector2>& gap);
    // The items and lines linked one after the other through the line's two ends.
    std::vector<BaseSketchItem*> GetAllConnectedItems(BaseSketchItem& line) const;
    // The network that moves with a dragged line: the items at its ends and every line that starts or
    // ends on it or on them. The lines gathered are kept in MoveAboutRoutings, which also ends the walk
    // around closed loops.
    std::vector<BaseSketchItem*> GetAllConnectedItemsIncludeRouting(RoutingItem& line, bool ignoreFromItem,
                                                                    bool ignoreToItem,
                                                                    bool addMoveAboutRouting,
                                                                    BaseSketchItem* routingItem);
    // The network beyond one end of a line.
    std::vector<BaseSketchItem*> GetFromOrToConnectedItems(RoutingItem& sketchItem, BaseSketchItem* item);
    // The vertex of the symbol's outline nearest to the point; (0, 0) for a symbol without vertices.
    static Vector2 ClosestPoint(const BaseSketchItem& symbol, Vector2 point);
    // Whether an edge of the symbol's outline crosses the segment.
    static bool LineSymbolInterection(const BaseSketchItem& symbol, Vector2 lineStart, Vector2 lineEnd);
    // Whether two segments cross, their end points included.
    static bool LineLineSegmentIntersection(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2);
    // Links a routing line made from its saved form to the items of the view its ends name.
    static void RebuildRoutingConnection(RoutingItem* item, const RoutingDescriptor& descriptor,
                                         SorviPidView& view);
    // Routing lines gathered while a network is dragged.
    std::vector<BaseSketchItem*> MoveAboutRoutings;

    // Puts a new item into the line once it is ready (a symbol once its file is read); an item that does
    // not fit into the line is deleted.
    void AddItemToRouting(RoutingItem& routing, BaseSketchItem& item, Vector2 position);

protected:
    void Update() override;

private:
    void MoveItem(BaseSketchItem& item);
    // Narrows a cut around a symbol to its drawn outline when the outline lies inside its box.
    static void TightenGap(const BaseSketchItem& symbol, Vector2 centre, std::vector<Vector2>& gap);
    // Items other than lines already taken into the network of the current drag step.
    std::vector<BaseSketchItem*> _networkItems;
    BaseSketchItem* PressedItem() const;

    // Puts the sheet in front into the state of a step.
    static void UpdateView(const UndoManager::Step& step);

    SorviPidView* _view = nullptr;
    // The object GUID of every item the history has recorded: an item made again from its saved form
    // has a new element identifier, and is found by its GUID.
    std::unordered_map<ElementIdentifier, core::Guid> _objectIds;
    std::shared_ptr<UndoManager> _unReDoManager;
    std::unique_ptr<RoutingHelper> _routingHelper;
    // Helpers that ended themselves during their own call; dropped on the next press.
    std::vector<std::unique_ptr<RoutingHelper>> _finishedHelpers;
    SorviPidLinePath* _sorviPidLinePath = nullptr;
    SketchItemType _lastItemType = SketchItemType::None;
};

}  // namespace qzr::pid::sketch
