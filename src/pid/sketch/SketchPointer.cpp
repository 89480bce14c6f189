// The sketch editing controller's pointer handling over the sheet in front: a press takes the pressed
// item, drag steps move it (a symbol in a line slides out of it and joins the line again), a release
// records the change once, and a release in create mode makes an item or commits a routing line's vertex.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/SceneObject.h"
#include "math/geometry/Math3D.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CopyController.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/PlacementPreview.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/RoutingLineDrawing.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

namespace {

// How far the pointer must go before a press counts as a drag.
constexpr float kDragThreshold = 1.0F;
// How near to a sketch item's outline a press takes the item.
constexpr float kPickDistance = 4.0F;
// How many frames a symbol dropped on a line may take to be read before it stays beside the line.
constexpr int kSymbolWaitFrames = 30 * 60;

// Gives null for a null view as well as for a view without a highlighter, so one test covers both.
// A non-null result also proves the view non-null, and callers such as AddPathAndTexts and
// GetTargetLine rely on that when they use _view straight after.
SorviPidElementHighlighter* HighlighterOf(SorviPidView* view) {
    return view != nullptr ? view->ElementHighlighter : nullptr;
}

}  // namespace

// Handles one frame of input. The order of the blocks matters: the drag step comes before the
// press and the release, so a release in the same frame as a pointer movement first moves the item
// to its last place and then records it. A branch that uses up a button event returns, so that
// event cannot start something else further down.
void SketchController::Update() {
    SorviPidView* view = _view;
    SorviPidElementHighlighter* highlighter = HighlighterOf(view);
    // Calls such as SketchItemFactory::CreateSketchItem pass no view, so a controller whose view
    // is not the factory's current one stays idle.
    if (highlighter == nullptr || (SketchItemFactory::CurrentView() != view)) {
        return;
    }
    // A create toggle clicked outside the sheet changes the type before this frame sees its press.
    const bool typeChanged = ItemType != _lastItemType;
    // Stored before the focus test, so a change of type counts as new for one frame even when the
    // pointer is outside the sheet.
    _lastItemType = ItemType;
    if (!highlighter->HasFocus()) {
        if (_routingHelper != nullptr && engine::Input::GetMouseButtonDown(0)) {
            EndRoutingLine();
            // A press outside the sheet ends the line being drawn and leaves create mode too,
            // except when that press has just picked another type: leaving the mode then would
            // cancel the new choice.
            if (!typeChanged) {
                DeactivateCreateMode();
            }
        }
        return;
    }
    if (_routingHelper != nullptr && ItemType != SketchItemType::Routing) {
        EndRoutingLine();
    }
    // While pasted copies follow the pointer, its buttons are the paste's; its next release ends that.
    if (CopyController::IsCopy) {
        // The return below also covers the frame of the release, so the release that ends the
        // paste is not taken as a drop or a create click as well.
        if (engine::Input::GetMouseButtonUp(0) || engine::Input::GetMouseButtonUp(1)) {
            CopyController::IsCopy = false;
            Dragging = false;
        }
        return;
    }
    // BeforePoint moves up after a step, so the threshold applies to each step and slow movement
    // adds up. With the pointer going 0.4 a frame from the press, the distances are 0.4, 0.8 and
    // 1.2, and the first step comes on the third frame with the whole 1.2.
    if (Dragging && !SnapDragging && Vector2::Distance(BeforePoint, CurrentPoint()) >= kDragThreshold) {
        DragItemsAndTexts();
    }
    if (engine::Input::GetMouseButtonDown(0) && !Dragging) {
        const Vector2 p = CurrentPoint();
        // A press on a handle of the selected item reshapes it through its handle: the item stays put.
        SnapController* snaps = view->GetComponent<SnapController>();
        // A handle without an item does not count, and the press then goes on to look for an item.
        const SnapPoint* handle = snaps != nullptr ? snaps->Pick(p) : nullptr;
        SnapDragging = handle != nullptr && handle->Item != nullptr;
        if (!SnapDragging) {
            AddPathAndTexts();
        }
        BeforePoint = p;
        StartPoint = p;
        // Set for a handle press too. SnapDragging then keeps the drag step above from running,
        // and the release branch clears both flags.
        Dragging = true;
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        // The release of a handle ends here, so it neither records a move nor makes an item.
        if (SnapDragging) {
            SnapDragging = false;
            Dragging = false;
            return;
        }
        // UnDoAddItem records a move in SketchItemType::None, while AddAndCreateItem makes things
        // in the other types. UnDoAddItem goes first, so the drag state is closed before something
        // new is made.
        UnDoAddItem();
        AddAndCreateItem();
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Delete)) {
        DeleteSelectedSketchItem();
        return;
    }
    if (engine::Input::GetMouseButtonUp(1)) {
        if (_routingHelper != nullptr) {
            EndRoutingLine();
        }
        DeactivateCreateMode();
        return;
    }
    if (ItemType == SketchItemType::Routing) {
        if (_routingHelper == nullptr) {
            _routingHelper = std::make_unique<RoutingHelper>(*this);
        }
        // Reached in frames without a release, Delete press or other event that returned above. A
        // second vertex committed by a release is therefore noticed on a later frame, and the line
        // is then finished and selected.
        if (_routingHelper->RoutingVertices().size() < 2) {
            _routingHelper->Preview();
        } else {
            // Fetched before EndRoutingLine, which moves the helper out of _routingHelper and
            // leaves that pointer null.
            BaseSketchItem* line = _routingHelper->RountingItem();
            EndRoutingLine();
            DeactivateCreateMode();
            if (line != nullptr && highlighter != nullptr) {
                highlighter->ExternalSelectionUpdate({line->ElementId}, false);
            }
        }
    }
}

// The helper is moved out of the member before End() runs, so a nested call to this method finds
// null and returns. The ended helper stays in _finishedHelpers until the next press that looks for
// an item clears the list.
void SketchController::EndRoutingLine() {
    if (_routingHelper == nullptr) {
        return;
    }
    // Kept alive until its own call returns when it ends itself.
    std::unique_ptr<RoutingHelper> helper = std::move(_routingHelper);
    helper->End();
    _finishedHelpers.push_back(std::move(helper));
}

// Works the item out from _sorviPidLinePath on each call instead of storing it. A path without the
// Routing mark belongs to the sheet and gives null, so a drag that began on a sheet line moves
// nothing.
BaseSketchItem* SketchController::PressedItem() const {
    if (_sorviPidLinePath == nullptr || !_sorviPidLinePath->Routing) {
        return nullptr;
    }
    if (BaseSketchItem* item = _sorviPidLinePath->GetComponentInParent<BaseSketchItem>()) {
        // A break line in a routing line moves with that line.
        if (item->Type == SketchItemType::BreakLine) {
            return _sorviPidLinePath->GetComponentInParent<RoutingItem>();
        }
        return item;
    }
    // A line drawn under the container's root for its item (a comment's leader line).
    const auto* ids = _sorviPidLinePath->GetComponent<SorviPidIdContainer>();
    return ids != nullptr && _view != nullptr ? SorviPidSketchItems::Of(*_view).ItemOf(ids->Id()) : nullptr;
}

// Chooses the path that PressedItem reads for the rest of the drag. The hovered path comes first;
// if there is none, or it belongs to the sheet, the sketch items are searched by distance. When
// that search finds nothing, a hovered sheet path stays set, which PressedItem treats as no item.
void SketchController::AddPathAndTexts() {
    _finishedHelpers.clear();
    _sorviPidLinePath = nullptr;
    SorviPidElementHighlighter* highlighter = HighlighterOf(_view);
    if (highlighter == nullptr || _view->ElementContainer == nullptr) {
        return;
    }
    if (!highlighter->LastMouseOverElements.empty()) {
        // The hovered line path is the one nearest to the pointer.
        _sorviPidLinePath = highlighter->LastMouseOverLinePath;
        if (_sorviPidLinePath == nullptr) {
            _sorviPidLinePath = _view->ElementContainer->GetPath(*highlighter->LastMouseOverElements.begin());
        }
    }
    if (_sorviPidLinePath == nullptr || !_sorviPidLinePath->Routing) {
        // Sketch lines are not sheet elements: the item whose outline passes nearest to the pointer, within
        // the pick distance, is the pressed one.
        const Vector2 p = CurrentPoint();
        // The best distance starts at the limit and is compared with <=, so an item exactly 4 away
        // still counts, and of two equally near items the later one in Items() wins.
        float best = kPickDistance;
        for (BaseSketchItem* item : SorviPidSketchItems::Of(*_view).Items()) {
            if (item == nullptr || item->isDestroyed() || item->LinePath == nullptr || !item->Visible() ||
                item == PreviewController::PreviewItem() || item->Type == SketchItemType::SorviPidLayer) {
                continue;
            }
            const std::vector<Vector2> outline = item->VerticesWorld();
            // The result is the index of the segment's end vertex: segment i runs from outline[i -
            // 1] to outline[i]. Results below 1 mean no segment and must be skipped, or the
            // indexing below would go out of range.
            const int i = RoutingItem::FindPlaceSegment(p, outline);
            if (i < 1) {
                continue;
            }
            const auto foot = math::Math3D::ProjectPointOnLineSegment(
                {outline[static_cast<std::size_t>(i) - 1].x, outline[static_cast<std::size_t>(i) - 1].y, 0},
                {outline[static_cast<std::size_t>(i)].x, outline[static_cast<std::size_t>(i)].y, 0},
                {p.x, p.y, 0});
            const float distance = Vector2::Distance({foot.x, foot.y}, p);
            if (distance <= best) {
                best = distance;
                _sorviPidLinePath = item->LinePath;
            }
        }
    }
}

// Performs one step from BeforePoint to the pointer. With no pressed item, or in create mode, it
// just moves BeforePoint up, so the next step is measured from here.
void SketchController::DragItemsAndTexts() {
    BaseSketchItem* item = PressedItem();
    const Vector2 p = CurrentPoint();
    if (item == nullptr || ItemType != SketchItemType::None) {
        BeforePoint = p;
        return;
    }
    if (item->Type != SketchItemType::Routing) {
        // MoveItem may slide or snap the item, so its real shift can differ from the pointer's.
        // What follows the item is therefore given the difference of its positions before and
        // after.
        const Vector2 before = item->Position();
        MoveItem(*item);
        item->DragWithParent(item->Position() - before);
        SorviPidLeaderLine::DragLeaderLine(item->LinePath, {}, item->Position() - before);
    } else if (item->Layer != nullptr || item->GetComponentInParent<SorviPidLayerItem>() != nullptr) {
        // The line moves with its network: the items at its ends and the lines that start or end on them.
        ChangeDragState(item);
        auto* line = dynamic_cast<RoutingItem*>(item);
        // Both lists are the visited marks of the recursive walk below. They must be empty before
        // it starts, since leftovers would make the walk skip lines and items, and they are
        // emptied again after the move.
        MoveAboutRoutings.clear();
        _networkItems.clear();
        std::vector<BaseSketchItem*> moving =
            line != nullptr ? GetAllConnectedItemsIncludeRouting(*line, false, false, true, nullptr)
                            : std::vector<BaseSketchItem*>{};
        moving.insert(moving.end(), MoveAboutRoutings.begin(), MoveAboutRoutings.end());
        // An item reached by two routes would otherwise be moved twice in one step. Items with a
        // parent are left out, as the walk also lists the parent of a line that has one and the
        // parent is what gets moved.
        std::vector<BaseSketchItem*> unique;
        for (BaseSketchItem* m : moving) {
            if (m != nullptr && !m->isDestroyed() && m->Parent() == nullptr &&
                std::find(unique.begin(), unique.end(), m) == unique.end()) {
                unique.push_back(m);
            }
        }
        for (BaseSketchItem* m : unique) {
            m->Move(p, false, {}, true, BeforePoint);
        }
        MoveAboutRoutings.clear();
        _networkItems.clear();
    }
    BeforePoint = p;
}

// Turns the object ids kept in a descriptor back into the line's end pointers. An end whose id
// matches no item keeps the pointer it had. The two tests are independent, so one item may be both
// ends.
void SketchController::RebuildRoutingConnection(RoutingItem* item, const RoutingDescriptor& descriptor,
                                                SorviPidView& view) {
    if (item == nullptr) {
        return;
    }
    for (BaseSketchItem* other : SorviPidSketchItems::Of(view).Items()) {
        if (other == item || other->isDestroyed()) {
            continue;
        }
        const core::Guid uid = other->ObjectId();
        // Items without an id are passed over, so an empty id in the descriptor, as for a free
        // end, links to nothing.
        if (uid.IsEmpty()) {
            continue;
        }
        if (uid == descriptor.FromItemObjectId) {
            item->FromItem = other;
        }
        if (uid == descriptor.ToItemObjectId) {
            item->ToItem = other;
        }
    }
}

// Sets the highlighter's drag flag, which UnDoAddItem clears at the release.
void SketchController::ChangeDragState(BaseSketchItem* /*item*/) {
    if (auto* highlighter = HighlighterOf(_view)) {
        highlighter->Dragging = true;
    }
}

// Walks the network from a line. The end items are returned, while the lines met are gathered in
// MoveAboutRoutings. Example: A ends on item P, and B runs from P to line C. Starting at A, the
// result is {P} and MoveAboutRoutings holds A, B and C. The ignore flags name the ends not to
// follow, and routingItem is a line to pass over, usually the one the walk came from.
std::vector<BaseSketchItem*> SketchController::GetAllConnectedItemsIncludeRouting(
    RoutingItem& line, bool ignoreFromItem, bool ignoreToItem, bool addMoveAboutRouting,
    BaseSketchItem* routingItem) {
    std::vector<BaseSketchItem*> out;
    // An empty MoveAboutRoutings marks the outermost call. The calls in this walk pass true for
    // addMoveAboutRouting, so the list is filled before the recursion and _networkItems is not
    // cleared halfway.
    if (MoveAboutRoutings.empty()) {
        // A new walk.
        _networkItems.clear();
    }
    if (addMoveAboutRouting) {
        // The parent is listed because it is what the drag moves; the line itself is listed too,
        // because the visited checks compare against lines.
        BaseSketchItem* whole = line.Parent() != nullptr ? line.Parent() : &line;
        MoveAboutRoutings.push_back(whole);
        if (whole != &line) {
            MoveAboutRoutings.push_back(&line);
        }
    }
    const auto append = [&out](const std::vector<BaseSketchItem*>& more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    for (RoutingItem* branch : ConnectedLines(line)) {
        if (branch == routingItem || std::find(MoveAboutRoutings.begin(), MoveAboutRoutings.end(), branch) !=
                                         MoveAboutRoutings.end()) {
            continue;
        }
        // The branch hangs on this line by one of its ends. That end is ignored in the recursion,
        // as it would lead straight back here.
        if (branch->FromItem == &line) {
            append(GetAllConnectedItemsIncludeRouting(*branch, true, false, true, nullptr));
        } else if (branch->ToItem == &line) {
            append(GetAllConnectedItemsIncludeRouting(*branch, false, true, true, nullptr));
        }
    }
    if (line.FromItem != nullptr && !ignoreFromItem) {
        append(GetFromOrToConnectedItems(line, line.FromItem));
    }
    if (line.ToItem != nullptr && !ignoreToItem) {
        append(GetFromOrToConnectedItems(line, line.ToItem));
    }
    return out;
}

// The other half of the walk: goes from a line's end to what else is attached there. An end that
// is itself a line is handed back to GetAllConnectedItemsIncludeRouting and is not returned here,
// so the result holds no lines.
std::vector<BaseSketchItem*> SketchController::GetFromOrToConnectedItems(RoutingItem& sketchItem,
                                                                         BaseSketchItem* item) {
    std::vector<BaseSketchItem*> out;
    if (item == nullptr || item->isDestroyed()) {
        return out;
    }
    const auto expanded = [this](const BaseSketchItem* what) {
        return std::find(MoveAboutRoutings.begin(), MoveAboutRoutings.end(), what) != MoveAboutRoutings.end();
    };
    const auto append = [&out](const std::vector<BaseSketchItem*>& more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    if (auto* end = dynamic_cast<RoutingItem*>(item)) {
        if (!expanded(end)) {
            append(GetAllConnectedItemsIncludeRouting(*end, false, false, true, &sketchItem));
        }
        return out;
    }
    // An item already met returns nothing, which is what stops the recursion when lines form a
    // loop.
    if (std::find(_networkItems.begin(), _networkItems.end(), item) != _networkItems.end()) {
        return out;
    }
    _networkItems.push_back(item);
    out.push_back(item);
    for (RoutingItem* other : ConnectedLines(*item)) {
        if (other == &sketchItem || expanded(other)) {
            continue;
        }
        // Both ends are ignored here, so this call marks the line and follows its branches; the
        // far end is dealt with just below. If both ends sit on the same item, far is that item
        // again and the visited check ends the matter.
        append(GetAllConnectedItemsIncludeRouting(*other, true, true, true, nullptr));
        if (other->FromItem != nullptr && other->ToItem != nullptr) {
            BaseSketchItem* far = other->ToItem == item ? other->FromItem : other->ToItem;
            if (auto* farLine = dynamic_cast<RoutingItem*>(far)) {
                if (!expanded(farLine)) {
                    append(GetAllConnectedItemsIncludeRouting(*farLine, false, false, true, other));
                }
            } else {
                append(GetFromOrToConnectedItems(*other, far));
            }
        }
    }
    return out;
}

// Follows a single chain in both directions from a line, unlike the branching walk above. From A
// in A -> P -> B -> Q the forward pass gives P, B, Q. Where several lines leave an item, the first
// in Items() is followed. A start that is not a line gives an empty result, and meeting something
// already known stops a loop.
std::vector<BaseSketchItem*> SketchController::GetAllConnectedItems(BaseSketchItem& line) const {
    std::vector<BaseSketchItem*> result;
    auto* start = dynamic_cast<RoutingItem*>(&line);
    if (start == nullptr || _view == nullptr) {
        return result;
    }
    const auto known = [&result, &line](const BaseSketchItem* what) {
        return what == &line || std::find(result.begin(), result.end(), what) != result.end();
    };
    // The line whose end (its ToItem when `backwards`, else its FromItem) is `at`, or none.
    const auto next = [this](const BaseSketchItem* at, bool backwards) -> RoutingItem* {
        for (BaseSketchItem* other : SorviPidSketchItems::Of(*_view).Items()) {
            auto* l = dynamic_cast<RoutingItem*>(other);
            if (l != nullptr && !l->isDestroyed() && (backwards ? l->ToItem : l->FromItem) == at) {
                return l;
            }
        }
        return nullptr;
    };
    for (const bool backwards : {true, false}) {
        BaseSketchItem* cur = backwards ? start->FromItem : start->ToItem;
        while (cur != nullptr && !cur->isDestroyed() && !known(cur)) {
            result.push_back(cur);
            RoutingItem* l = next(cur, backwards);
            if (l == nullptr || known(l)) {
                break;
            }
            result.push_back(l);
            cur = backwards ? l->FromItem : l->ToItem;
        }
    }
    return result;
}

// Scans the sketch items on each call and reads the links from the lines' own end pointers, so the
// result follows any change to FromItem or ToItem. A line with both ends on the item is listed
// once.
std::vector<RoutingItem*> SketchController::ConnectedLines(const BaseSketchItem& item) const {
    std::vector<RoutingItem*> out;
    if (_view == nullptr) {
        return out;
    }
    for (BaseSketchItem* other : SorviPidSketchItems::Of(*_view).Items()) {
        auto* line = dynamic_cast<RoutingItem*>(other);
        if (line != nullptr && !line->isDestroyed() && (line->FromItem == &item || line->ToItem == &item)) {
            out.push_back(line);
        }
    }
    return out;
}

// Picks one of three moves. An item joined to exactly two lines, with no new target, slides
// between them or leaves them; an item without lines over a target line goes into it; the rest
// simply move by the pointer's step.
void SketchController::MoveItem(BaseSketchItem& item) {
    ChangeDragState(&item);
    RoutingItem* target = GetTargetLine(item);
    const Vector2 p = CurrentPoint();
    const std::vector<RoutingItem*> connected = ConnectedLines(item);
    if (target == nullptr && connected.size() == 2) {
        // Moved first, because the crossings below must be found with the outline at its new
        // place.
        item.Move(p, false, {}, false, BeforePoint);
        // A line that starts at the item is the outgoing piece, so the other of the two is taken
        // as the incoming one.
        RoutingItem* incoming = connected[0]->FromItem == &item ? connected[1] : connected[0];
        RoutingItem* outgoing = incoming == connected[0] ? connected[1] : connected[0];
        SorviPidUiElementFactory* factory = _view != nullptr ? _view->UiElementFactory : nullptr;
        // LineThickness is a setting of the shared factory. It is lent to the rebuilding of these
        // lines and put back at the end of this branch, so lines made later keep their usual
        // thickness.
        const float thickness = factory != nullptr ? factory->LineThickness : 1.0F;
        if (factory != nullptr && incoming->LinePath != nullptr) {
            factory->LineThickness = incoming->LinePath->Thickness;
        }
        std::vector<Vector2> gap;
        for (const Vector2 v :
             incoming->GetMoveIntersectionVertices(outgoing->VerticesWorld(), item.VerticesWorld())) {
            // A crossing reported twice counts once, since the test below needs exactly two
            // different points: the entry and the exit.
            if (std::find(gap.begin(), gap.end(), v) == gap.end()) {
                gap.push_back(v);
            }
        }
        if (gap.size() == 2) {
            // The symbol slides along the run; both pieces end at its outline again.
            if (dynamic_cast<CustomSymbolItem*>(&item) != nullptr) {
                const Vector2 here = item.Position();
                const auto foot = math::Math3D::ProjectPointOnLineSegment(
                    {gap[0].x, gap[0].y, 0}, {gap[1].x, gap[1].y, 0}, {here.x, here.y, 0});
                TightenGap(item, {foot.x, foot.y}, gap);
            }
            item.Move(p, false, gap, false, BeforePoint);
            MoveItemInRouting(*incoming, *outgoing, gap);
        } else {
            // Off the line: the two pieces become one again, recorded at once.
            item.Move(p, true, {}, false, BeforePoint);
            // Copied before RemoveItemFromRouting deletes the outgoing piece, as the change record
            // still has to name it.
            const ElementIdentifier removed = outgoing->ElementId;
            RemoveItemFromRouting(*incoming, *outgoing);
            AddModify(std::vector<BaseSketchItem*>{&item, incoming}, std::vector<ElementIdentifier>{removed});
        }
        if (factory != nullptr) {
            factory->LineThickness = thickness;
        }
        return;
    }
    if (target != nullptr && connected.empty()) {
        if (item.AllowAddToRouting) {
            AddOrMoveItemToRouting(*target, item, p);
        }
        return;
    }
    item.Move(p, false, {}, false, BeforePoint);
}

// Finds a line the item can go into, among the hovered elements. This call can change the sheet: a
// hovered sheet line is converted before its crossings are tested, so it may become a routing line
// even when null is returned.
RoutingItem* SketchController::GetTargetLine(BaseSketchItem& item) {
    SorviPidElementHighlighter* highlighter = HighlighterOf(_view);
    if (!item.IsAddableToRouting() || highlighter == nullptr || _view->ElementContainer == nullptr ||
        highlighter->LastMouseOverElements.empty()) {
        return nullptr;
    }
    const std::vector<Vector2> outline = item.VerticesWorld();
    for (const ElementIdentifier& id : highlighter->LastMouseOverElements) {
        SorviPidLinePath* path = _view->ElementContainer->GetPath(id);
        if (path == nullptr || path == item.LinePath) {
            continue;
        }
        RoutingItem* owner = nullptr;
        if (path->Routing) {
            owner = RoutingFactory::GetRoutingFromLinePath(path);
        } else {
            owner = ConvertSheetLine(*path);
        }
        if (owner == nullptr) {
            continue;
        }
        for (RoutingItem* candidate : owner->GetComponentsInChildren<RoutingItem>(true)) {
            for (int i = 1; i < static_cast<int>(candidate->Vertices.size()); ++i) {
                // Entry and exit must lie on the same segment. An item over a corner that crosses
                // two segments once each does not qualify.
                if (candidate->GetIntersectionVertices(outline, i).size() == 2) {
                    return candidate;
                }
            }
        }
    }
    return nullptr;
}

// Both vertex lists are worked out before either line is resized. The gap is kept on the first
// piece, as SplitRouting also does.
void SketchController::MoveItemInRouting(RoutingItem& routing1, RoutingItem& routing2,
                                         const std::vector<Vector2>& gap) {
    const std::vector<Vector2> first = RoutingItem::GetNewRoutingVertices(routing1, gap);
    const std::vector<Vector2> second = RoutingItem::GetNewRoutingVertices(routing2, gap);
    routing1.IntersectionVertices = gap;
    routing1.Resize(first, true);
    routing2.Resize(second, true);
}

// Compares outline vertices and not points along the edges. For a square reaching 10 to each side
// of the point, the result is a corner about 14.1 away, not the edge at 10. An empty outline gives
// {0, 0}.
Vector2 SketchController::ClosestPoint(const BaseSketchItem& symbol, Vector2 point) {
    Vector2 best{0, 0};
    float bestDistance = std::numeric_limits<float>::max();
    for (const Vector2 v : symbol.VerticesWorld()) {
        const float distance = Vector2::Distance(v, point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = v;
        }
    }
    return best;
}

bool SketchController::LineLineSegmentIntersection(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2) {
    const math::types::Vector3 a{p1.x, p1.y, 0};
    const math::types::Vector3 b{p2.x, p2.y, 0};
    const math::types::Vector3 c{q1.x, q1.y, 0};
    const math::types::Vector3 d{q2.x, q2.y, 0};
    math::types::Vector3 crossing;
    // LineLineIntersection takes a point and a direction for each line, hence b - a and d - c. It
    // treats the lines as endless, so the crossing must then be shown to lie within both segments.
    return math::Math3D::LineLineIntersection(crossing, a, b - a, c, d - c) &&
           math::Math3D::IsPointInLineSegment(crossing, a, b, true, 0.0001F) &&
           math::Math3D::IsPointInLineSegment(crossing, c, d, true, 0.0001F);
}

// Edges are pairs of neighbouring vertices, so the edge from the last vertex back to the first is
// tested only if the outline repeats its first vertex at the end.
bool SketchController::LineSymbolInterection(const BaseSketchItem& symbol, Vector2 lineStart,
                                             Vector2 lineEnd) {
    const std::vector<Vector2> outline = symbol.VerticesWorld();
    for (std::size_t k = 1; k < outline.size(); ++k) {
        if (LineLineSegmentIntersection(outline[k - 1], outline[k], lineStart, lineEnd)) {
            return true;
        }
    }
    return false;
}

// Narrows the gap to the symbol's nearest vertex when nothing of the outline lies between. With
// centre (0,0), gap (-20,0) and (20,0) and the nearest vertex 8 away, the probe runs from (-30,0)
// to (-8.5,0). If no edge crosses it, the gap becomes (-8,0) and (8,0). The probe looks along the
// side of gap[0]; the other side takes the same radius.
void SketchController::TightenGap(const BaseSketchItem& symbol, Vector2 centre, std::vector<Vector2>& gap) {
    if (gap.size() != 2) {
        return;
    }
    const Vector2 v = ClosestPoint(symbol, centre);
    const float r = Vector2::Distance(v, centre);
    // Narrowing is the sole purpose, so a radius not below the present one changes nothing.
    // Written as a negation, the test also returns when a distance is NaN.
    if (!(r < Vector2::Distance(gap[0], centre))) {
        return;
    }
    const Vector2 d0 = (gap[0] - centre).normalized();
    const Vector2 s = gap[0] + d0 * 10.0F;
    // Stops 0.5 short of the radius, so the nearest vertex itself is not met by the probe.
    const Vector2 e = centre + d0 * (r + 0.5F);
    if (!LineSymbolInterection(symbol, s, e)) {
        const Vector2 d1 = (gap[1] - centre).normalized();
        gap[0] = centre + d0 * r;
        gap[1] = centre + d1 * r;
    }
}

// Closes the drag at a release. Travel is measured from StartPoint, because BeforePoint has moved
// up with the steps and would show just the last bit.
void SketchController::UnDoAddItem() {
    Dragging = false;
    const Vector2 p = CurrentPoint();
    BaseSketchItem* item = PressedItem();
    const bool moved = item != nullptr && Vector2::Distance(StartPoint, p) >= kDragThreshold &&
                       ItemType == SketchItemType::None;
    if (moved) {
        std::vector<BaseSketchItem*> changed{item};
        const std::vector<RoutingItem*> connected = ConnectedLines(*item);
        bool dropped = false;
        if (item->Type != SketchItemType::Routing && item->Type != SketchItemType::BreakLine &&
            connected.empty() && item->AllowAddToRouting) {
            SorviPidElementHighlighter* highlighter = HighlighterOf(_view);
            SorviPidLinePath* path = highlighter != nullptr ? highlighter->LastMouseOverLinePath : nullptr;
            auto* line = path != nullptr && path != item->LinePath
                             ? RoutingFactory::GetRoutingFromLinePath(path)
                             : nullptr;
            // A line of the sheet under a dropped item becomes a routing line the item can go into.
            if (line == nullptr && path != nullptr && !path->Routing && item->IsAddableToRouting()) {
                line = ConvertSheetLine(*path);
            }
            if (line == nullptr && item->IsAddableToRouting()) {
                line = RoutingLineAt(p);
            }
            // A successful insertion goes through AddOrMoveItemToRouting, which does its own
            // recording, so the block below is skipped to avoid a second entry for one drop.
            dropped = line != nullptr && AddOrMoveItemToRouting(*line, *item, p);
        }
        if (!dropped) {
            for (RoutingItem* line : connected) {
                changed.push_back(line);
            }
            // This adds nothing for a symbol, since the chain starts from lines alone; a symbol's
            // own lines were added by the loop above.
            for (BaseSketchItem* chained : GetAllConnectedItems(*item)) {
                changed.push_back(chained);
            }
            AddModify(changed, std::vector<ElementIdentifier>{});
        }
    }
    // Runs for plain clicks too. With the path cleared, PressedItem gives null until the next
    // press.
    BeforePoint = {0, 0};
    _sorviPidLinePath = nullptr;
    if (auto* highlighter = HighlighterOf(_view)) {
        highlighter->Dragging = false;
    }
}

void SketchController::AddAndCreateItem() {
    SorviPidElementHighlighter* highlighter = HighlighterOf(_view);
    if (highlighter == nullptr || !highlighter->HasFocus()) {
        return;
    }
    const Vector2 p = CurrentPoint();
    BaseSketchItem* preview = PreviewController::PreviewItem();
    // The preview is asked whether its kind may go into a line, as the item itself does not exist
    // yet.
    if (ItemType != SketchItemType::None && ItemType != SketchItemType::Routing && preview != nullptr &&
        preview->AllowAddToRouting) {
        // The hovered line of the sheet or sketch, else the sketch line whose outline is under the pointer.
        SorviPidLinePath* path =
            highlighter->LastMouseOverElements.empty() ? nullptr : highlighter->LastMouseOverLinePath;
        RoutingItem* line = nullptr;
        if (path != nullptr && path != preview->LinePath) {
            line = path->Routing ? RoutingFactory::GetRoutingFromLinePath(path) : ConvertSheetLine(*path);
        }
        if (line == nullptr) {
            line = RoutingLineAt(p);
        }
        if (line != nullptr && line->LinePath != nullptr) {
            // Made first and fitted afterwards, because the fit needs its outline.
            // AddItemToRouting deletes it again if it does not fit, and create mode ends either
            // way.
            if (BaseSketchItem* item = MakeSketchItem(ItemType, p)) {
                AddItemToRouting(*line, *item, p);
            }
            DeactivateCreateMode();
            return;
        }
    }
    switch (ItemType) {
        case SketchItemType::None:
            return;
        case SketchItemType::Routing:
            if (_routingHelper != nullptr) {
                _routingHelper->Update();
            }
            return;
        default: {
            // Read before DeactivateCreateMode, so the test below does not depend on what that
            // call leaves in ItemType.
            const SketchItemType type = ItemType;
            BaseSketchItem* item = MakeSketchItem(type, p);
            DeactivateCreateMode();
            if (item != nullptr && type != SketchItemType::SorviPidLayer) {
                AddModify(std::vector<BaseSketchItem*>{item}, std::vector<BaseSketchItem*>{});
            }
        }
    }
}

// Cuts the line around the item. The pointer picks the segment, and the item's own position is
// projected onto it. On a segment from (0,0) to (100,0), an item at (42,6) that is 10 wide goes to
// (42,0), and the line is cut at (37,0) and (47,0). False means the item did not fit.
bool SketchController::AddOrMoveItemToRouting(RoutingItem& routing, BaseSketchItem& item, Vector2 position) {
    const std::vector<Vector2> world = routing.VerticesWorld();
    const int i = RoutingItem::FindPlaceSegment(position, world);
    if (i < 1) {
        return false;
    }
    const Vector2 a = world[static_cast<std::size_t>(i)];
    const Vector2 b = world[static_cast<std::size_t>(i) - 1];
    const Vector2 here = item.Position();
    const auto foot =
        math::Math3D::ProjectPointOnLineSegment({b.x, b.y, 0}, {a.x, a.y, 0}, {here.x, here.y, 0});
    const Vector2 c{foot.x, foot.y};
    item.SetPosition(c);
    const math::types::Vector3 rotation = item.Rotation();
    const Vector2 right = BaseSketchItem::GetVector({1, 0}, rotation.z);
    const double angle = Vector2::SignedAngle(a - b, right);
    // An item lying along the line either way round keeps its rotation.
    const bool aligned = std::abs(angle) <= 0.01 || std::abs(angle - 180.0) <= 0.01;
    if (!aligned) {
        item.SetRotation({rotation.x, rotation.y, static_cast<float>(angle)});
    }
    // Taken after the move and the turn, since both change the outline.
    std::vector<Vector2> gap = routing.GetIntersectionVertices(item.VerticesWorld(), i);
    if (gap.size() == 2 && dynamic_cast<CustomSymbolItem*>(&item) != nullptr) {
        TightenGap(item, c, gap);
    }
    if (gap.size() != 2) {
        if (!aligned) {
            item.SetRotation({rotation.x, rotation.y, 0});
        }
        // The item goes to the pointer, not to its foot on the line, so a drag keeps following the
        // pointer.
        item.SetPosition(position);
        return false;
    }
    if (RoutingItem* piece = SplitRouting(routing, i, gap)) {
        // The new piece must take over the old end before it is overwritten. Putting S into a line
        // from P to Q leaves the line as P to S and the piece as S to Q.
        piece->ToItem = routing.ToItem;
        routing.ToItem = &item;
        piece->FromItem = &item;
        AddModify(std::vector<BaseSketchItem*>{&item, &routing, piece}, std::vector<ElementIdentifier>{});
    }
    return true;
}

// The same nearest-outline search as for a press, limited to visible routing lines. It needs no
// hovered element, so it serves as the fallback when hovering gives no line.
RoutingItem* SketchController::RoutingLineAt(Vector2 point) const {
    if (_view == nullptr) {
        return nullptr;
    }
    RoutingItem* found = nullptr;
    float best = kPickDistance;
    for (BaseSketchItem* item : SorviPidSketchItems::Of(*_view).Items()) {
        auto* line = dynamic_cast<RoutingItem*>(item);
        if (line == nullptr || line->isDestroyed() || line->LinePath == nullptr || !line->Visible()) {
            continue;
        }
        const std::vector<Vector2> outline = line->VerticesWorld();
        const int i = RoutingItem::FindPlaceSegment(point, outline);
        if (i < 1) {
            continue;
        }
        const Vector2 a = outline[static_cast<std::size_t>(i) - 1];
        const Vector2 b = outline[static_cast<std::size_t>(i)];
        const auto foot =
            math::Math3D::ProjectPointOnLineSegment({a.x, a.y, 0}, {b.x, b.y, 0}, {point.x, point.y, 0});
        const float distance = Vector2::Distance({foot.x, foot.y}, point);
        if (distance <= best) {
            best = distance;
            found = line;
        }
    }
    return found;
}

// Turns a sheet line into a routing line and records that as a change of its own, before the
// caller puts anything into it. A failure is logged and returned as null, which callers treat as
// no line here.
RoutingItem* SketchController::ConvertSheetLine(SorviPidLinePath& path) {
    RoutingItem* line = nullptr;
    try {
        line = RoutingFactory::CreateFromExistingLinePath(&path, std::nullopt, nullptr);
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("The sheet line could not be made a routing line: ") + e.what());
        return nullptr;
    }
    if (line != nullptr) {
        std::vector<BaseSketchItem*> made;
        for (BaseSketchItem* item : line->GetComponentsInChildren<BaseSketchItem>(true)) {
            if (item->Type != SketchItemType::BreakLine) {
                made.push_back(item);
            }
        }
        AddModify(made, std::vector<ElementIdentifier>{});
    }
    return line;
}

void SketchController::AddItemToRouting(RoutingItem& routing, BaseSketchItem& item, Vector2 position) {
    const auto put = [this](RoutingItem& line, BaseSketchItem& what, Vector2 at) {
        if (!AddOrMoveItemToRouting(line, what, at)) {
            // What does not fit into the line is not made.
            DeleteSketchItem(what, _view);
        }
    };
    auto* symbol = dynamic_cast<CustomSymbolItem*>(&item);
    if (symbol == nullptr || symbol->Created) {
        put(routing, item, position);
        return;
    }
    // A symbol goes in once its file has been read, checked once a frame for as long as a symbol may take.
    core::ExecutionController::StartRoutine([](SketchController* self, RoutingItem* line,
                                               CustomSymbolItem* waiting, Vector2 at, auto put,
                                               core::OwnerToken selfAlive, core::OwnerToken lineAlive,
                                               core::OwnerToken itemAlive) -> core::Routine {
        // The routine's state comes in as arguments, not captures: arguments are copied into the
        // coroutine's frame, while captures would die with the lambda object after the first
        // suspension. The loop gives 1800 frames, which is 30 seconds at 60 frames a second.
        for (int frame = 0; frame < kSymbolWaitFrames; ++frame) {
            co_yield nullptr;
            // The line, the symbol or the controller may be destroyed between two frames, so the
            // tokens are tested after each resume, before a pointer is used.
            if (selfAlive.expired() || lineAlive.expired() || itemAlive.expired()) {
                co_return;
            }
            if (waiting->Created) {
                put(*line, *waiting, at);
                co_return;
            }
        }
        core::Logger().LogWarning("The symbol " + waiting->Source().value_or(std::string()) +
                                  " was not read in time and stays beside the line");
        // The insertion would have recorded the symbol; as it did not take place, the symbol is
        // recorded here as a plain new item.
        self->AddModify(std::vector<BaseSketchItem*>{waiting}, std::vector<ElementIdentifier>{});
    }(this, &routing, symbol, position, put, lifetimeToken(), routing.lifetimeToken(), item.lifetimeToken()));
}

// Shortens the line to its first part and makes a new line for the second, with the same colour,
// layer, thickness and parent. The end links are left to the caller. Null means there is no second
// piece.
RoutingItem* SketchController::SplitRouting(RoutingItem& routing, int endpointIndex,
                                            const std::vector<Vector2>& gap) {
    routing.IntersectionVertices = gap;
    auto parts = routing.GetNewRoutingVertices(gap, endpointIndex);
    // A line needs two vertices, so a cut that leaves less on either side is refused before the
    // line is resized.
    if (parts.first.size() < 2 || parts.second.size() < 2) {
        return nullptr;
    }
    routing.Resize(parts.first, true);
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    descriptor->Vertices = parts.second;
    descriptor->Position = routing.Position();
    descriptor->Color = routing.Color;
    descriptor->LayerName = routing.Layer != nullptr ? routing.Layer->Name() : std::string();
    descriptor->LineThickness =
        routing.LinePath != nullptr ? routing.LinePath->Thickness : routing.LineThickness;
    descriptor->ParentUid = routing.Parent() != nullptr ? routing.Parent()->ObjectId() : routing.ParentUid;
    try {
        return SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The reverse of an insertion: P to S and S to Q become P to Q again. The second line's end and
// vertices must be read before it is deleted. The item between them is left alone, no longer
// joined to either piece.
void SketchController::RemoveItemFromRouting(RoutingItem& first, RoutingItem& second) {
    first.ToItem = second.ToItem;
    first.Resize(first.GetVertices(second), true);
    DeleteSketchItem(second, _view);
}

}  // namespace qzr::pid::sketch
