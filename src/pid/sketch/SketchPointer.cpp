// The sketch editing controller's pointer handling over the sheet in front: a press takes the pressed
// item, drag steps move it (a symbol in a line slides out of it and joins the line again), a release
// records the change once, and a release in create mode makes an item or commits a routing line's vertex.

#include <algorithm>
#include <cmath>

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
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

namespace {

// How far the pointer must go before a press counts as a drag.
constexpr float kDragThreshold = 1.0F;
// How near to a sketch item's outline a press takes the item.
constexpr float kPickDistance = 4.0F;
// How many frames a symbol dropped on a line may take to be read before it stays beside the line.
constexpr int kSymbolWaitFrames = 30 * 60;

SorviPidElementHighlighter* HighlighterOf(SorviPidView* view) {
    return view != nullptr ? view->ElementHighlighter : nullptr;
}

}  // namespace

void SketchController::Update() {
    SorviPidView* view = _view;
    SorviPidElementHighlighter* highlighter = HighlighterOf(view);
    if (highlighter == nullptr || (SketchItemFactory::CurrentView() != view)) {
        return;
    }
    // A create toggle clicked outside the sheet changes the type before this frame sees its press.
    const bool typeChanged = ItemType != _lastItemType;
    _lastItemType = ItemType;
    if (!highlighter->HasFocus()) {
        if (_routingHelper != nullptr && engine::Input::GetMouseButtonDown(0)) {
            EndRoutingLine();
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
        if (engine::Input::GetMouseButtonUp(0) || engine::Input::GetMouseButtonUp(1)) {
            CopyController::IsCopy = false;
            Dragging = false;
        }
        return;
    }
    if (Dragging && !SnapDragging && Vector2::Distance(BeforePoint, CurrentPoint()) >= kDragThreshold) {
        DragItemsAndTexts();
    }
    if (engine::Input::GetMouseButtonDown(0) && !Dragging) {
        const Vector2 p = CurrentPoint();
        // A press on a handle of the selected item reshapes it through its handle: the item stays put.
        SnapController* snaps = view->GetComponent<SnapController>();
        const SnapPoint* handle = snaps != nullptr ? snaps->Pick(p) : nullptr;
        SnapDragging = handle != nullptr && handle->Item != nullptr;
        if (!SnapDragging) {
            AddPathAndTexts();
        }
        BeforePoint = p;
        StartPoint = p;
        Dragging = true;
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        if (SnapDragging) {
            SnapDragging = false;
            Dragging = false;
            return;
        }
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
        if (_routingHelper->RoutingVertices().size() < 2) {
            _routingHelper->Preview();
        } else {
            BaseSketchItem* line = _routingHelper->RountingItem();
            EndRoutingLine();
            DeactivateCreateMode();
            if (line != nullptr && highlighter != nullptr) {
                highlighter->ExternalSelectionUpdate({line->ElementId}, false);
            }
        }
    }
}

void SketchController::EndRoutingLine() {
    if (_routingHelper == nullptr) {
        return;
    }
    // Kept alive until its own call returns when it ends itself.
    std::unique_ptr<RoutingHelper> helper = std::move(_routingHelper);
    helper->End();
    _finishedHelpers.push_back(std::move(helper));
}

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
        float best = kPickDistance;
        for (BaseSketchItem* item : SorviPidSketchItems::Of(*_view).Items()) {
            if (item == nullptr || item->isDestroyed() || item->LinePath == nullptr || !item->Visible() ||
                item == PreviewController::PreviewItem() || item->Type == SketchItemType::SorviPidLayer) {
                continue;
            }
            const std::vector<Vector2> outline = item->VerticesWorld();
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

void SketchController::DragItemsAndTexts() {
    BaseSketchItem* item = PressedItem();
    const Vector2 p = CurrentPoint();
    if (item == nullptr || ItemType != SketchItemType::None) {
        BeforePoint = p;
        return;
    }
    if (auto* highlighter = HighlighterOf(_view)) {
        highlighter->Dragging = true;
    }
    if (item->Type != SketchItemType::Routing) {
        const Vector2 before = item->Position();
        MoveItem(*item);
        item->DragWithParent(item->Position() - before);
        SorviPidLeaderLine::DragLeaderLine(item->LinePath, {}, item->Position() - before);
    } else if (item->Layer != nullptr || item->GetComponentInParent<SorviPidLayerItem>() != nullptr) {
        // The line moves with the items at its ends and the lines that start or end on them.
        std::vector<BaseSketchItem*> moving{item};
        for (std::size_t k = 0; k < moving.size(); ++k) {
            BaseSketchItem* current = moving[k];
            std::vector<BaseSketchItem*> next;
            if (auto* line = dynamic_cast<RoutingItem*>(current)) {
                next.push_back(line->FromItem);
                next.push_back(line->ToItem);
            }
            for (RoutingItem* line : ConnectedLines(*current)) {
                next.push_back(line);
            }
            for (BaseSketchItem* n : next) {
                if (n != nullptr && !n->isDestroyed() &&
                    std::find(moving.begin(), moving.end(), n) == moving.end()) {
                    moving.push_back(n);
                }
            }
        }
        for (BaseSketchItem* m : moving) {
            if (m->Parent() == nullptr) {
                m->Move(p, false, {}, true, BeforePoint);
            }
        }
    }
    BeforePoint = p;
}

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

void SketchController::MoveItem(BaseSketchItem& item) {
    const Vector2 p = CurrentPoint();
    const std::vector<RoutingItem*> connected = ConnectedLines(item);
    if (connected.size() == 2) {
        RoutingItem* incoming = connected[0]->FromItem == &item ? connected[1] : connected[0];
        RoutingItem* outgoing = incoming == connected[0] ? connected[1] : connected[0];
        item.Move(p, false, {}, false, BeforePoint);
        // Off the line once its outline no longer crosses the run.
        bool crosses = false;
        const std::vector<Vector2> own = item.VerticesWorld();
        for (int i = 1; i < static_cast<int>(incoming->Vertices.size()) && !crosses; ++i) {
            crosses = incoming->GetIntersectionVertices(own, i).size() == 2;
        }
        if (!crosses) {
            item.Move(p, true, {}, false, BeforePoint);
            RemoveItemFromRouting(*incoming, *outgoing);
            AddModify(std::vector<BaseSketchItem*>{&item, incoming}, std::vector<ElementIdentifier>{});
        }
        return;
    }
    item.Move(p, false, {}, false, BeforePoint);
}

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
            dropped = line != nullptr && AddOrMoveItemToRouting(*line, *item, p);
        }
        if (!dropped) {
            for (RoutingItem* line : connected) {
                changed.push_back(line);
            }
            if (auto* line = dynamic_cast<RoutingItem*>(item)) {
                changed.push_back(line->FromItem);
                changed.push_back(line->ToItem);
            }
            AddModify(changed, std::vector<ElementIdentifier>{});
        }
    }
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
            const SketchItemType type = ItemType;
            BaseSketchItem* item = MakeSketchItem(type, p);
            DeactivateCreateMode();
            if (item != nullptr && type != SketchItemType::SorviPidLayer) {
                AddModify(std::vector<BaseSketchItem*>{item}, std::vector<BaseSketchItem*>{});
            }
        }
    }
}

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
    const bool aligned = std::abs(angle) <= 0.01 || std::abs(angle - 180.0) <= 0.01;
    if (!aligned) {
        item.SetRotation({rotation.x, rotation.y, static_cast<float>(angle)});
    }
    const std::vector<Vector2> gap = routing.GetIntersectionVertices(item.VerticesWorld(), i);
    if (gap.size() != 2) {
        if (!aligned) {
            item.SetRotation({rotation.x, rotation.y, 0});
        }
        item.SetPosition(position);
        return false;
    }
    if (RoutingItem* piece = SplitRouting(routing, i, gap)) {
        piece->ToItem = routing.ToItem;
        routing.ToItem = &item;
        piece->FromItem = &item;
        AddModify(std::vector<BaseSketchItem*>{&item, &routing, piece}, std::vector<ElementIdentifier>{});
    }
    return true;
}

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
        for (int frame = 0; frame < kSymbolWaitFrames; ++frame) {
            co_yield nullptr;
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
        self->AddModify(std::vector<BaseSketchItem*>{waiting}, std::vector<ElementIdentifier>{});
    }(this, &routing, symbol, position, put, lifetimeToken(), routing.lifetimeToken(), item.lifetimeToken()));
}

RoutingItem* SketchController::SplitRouting(RoutingItem& routing, int endpointIndex,
                                            const std::vector<Vector2>& gap) {
    routing.IntersectionVertices = gap;
    auto parts = routing.GetNewRoutingVertices(gap, endpointIndex);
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

void SketchController::RemoveItemFromRouting(RoutingItem& first, RoutingItem& second) {
    first.ToItem = second.ToItem;
    first.Resize(first.GetVertices(second), true);
    DeleteSketchItem(second, _view);
}

}  // namespace qzr::pid::sketch
