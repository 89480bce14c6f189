/*
 * Lets the user reshape, rotate and flip a sketch item by dragging handles, and finds the item
 * vertex nearest to a point. `Update` reacts to a new selection and turns mouse input into
 * `Press`, `Drag` and `Release`, while `LateUpdate` draws and places one picture per handle. A
 * dragged handle acts on its item directly, and `Release` records an undo step if the item's saved
 * form differs from the one kept at `Press`. Handles and pictures are parallel lists matched by
 * position. The vertex search is a separate grid that shares no state with the handles.
 */
#include "pid/sketch/SnapPoint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/SketchDescriptors.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

namespace {

constexpr float kPi = 3.14159265358979323846F;
// A step of 45 degrees needs a pointer move longer than this from the last step point.
constexpr float kRotate45Distance = 10.0F;
// A flip needs a drag longer than this.
constexpr float kImageDistance = 20.0F;
// Rotate icons of items smaller than this sit at fixed offsets.
constexpr float kRotateIconMinSize = 20.0F;

// Counter-clockwise is positive, in degrees: from (1, 0) to (0, 1) the cross product is 1 and the
// dot product 0, which gives 90. The lengths need not match, as both products scale alike.
float SignedAngle(Vector2 from, Vector2 to) {
    const float cross = from.x * to.y - from.y * to.x;
    const float dot = from.x * to.x + from.y * to.y;
    return std::atan2(cross, dot) * 180.0F / kPi;
}

float UnsignedAngle(Vector2 a, Vector2 b) {
    const float la = a.magnitude();
    const float lb = b.magnitude();
    if (la <= 0 || lb <= 0) {
        return 0;
    }
    // Rounding can put the cosine of two parallel vectors just over 1, where `acos` returns NaN.
    const float c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0F, 1.0F);
    return std::acos(c) * 180.0F / kPi;
}

std::string SavedForm(const BaseSketchItem& item) {
    return item.Serialize()->ToJson().dump();
}

}  // namespace

// Handles.

void SnapPoint::OnDrag(Vector2 mousePoint, bool rotateMode) {
    if (Item == nullptr) {
        return;
    }
    // In rotate mode the handle stays put while the pointer moves; the rotate and flip cases work
    // from `mousePoint`, not from `Position`.
    if (!rotateMode) {
        Position = mousePoint;
    }
    switch (Type) {
        case SnapPointType::ArbitraryRotation:
            SketchItemRotation(*Item, mousePoint);
            break;
        case SnapPointType::Rotate45:
            // `SketchItemRotation` moves `LastMouseDownPosition` to the pointer after each step,
            // so the distance is measured afresh from there and a long drag can make several
            // steps.
            if ((mousePoint - LastMouseDownPosition).magnitude() > kRotate45Distance) {
                SketchItemRotation(*Item, mousePoint);
            }
            break;
        case SnapPointType::Resize:
            Item->GetMoveSnapOverVertices(Position, Index);
            // An item with a leader line shows the line's snap points: the handle moves that point.
            if (Item->LeaderLine != nullptr) {
                Item->LeaderLine->DragSnapPoint(*this);
                break;
            }
            // A dragged end that grew a new segment drags the new end vertex from now on.
            if (IsLast && !Item->Vertices.empty()) {
                Index = static_cast<int>(Item->Vertices.size()) - 1;
            }
            Item->Resize(true);
            break;
        case SnapPointType::Image:
            // Later moves of the same drag arrive here too; without the flag, each one past the
            // distance would flip the item again.
            if (!Mirrored) {
                SketchItemImage(*Item, mousePoint);
            }
            break;
    }
}

void SnapPoint::SketchItemRotation(BaseSketchItem& item, Vector2 mousePoint) {
    const Vector2 centre = item.Position();
    float angle = SignedAngle(LastMouseDownPosition - centre, mousePoint - centre);
    // Only the direction of the sweep counts here: around a centre at (0, 0), a move from (20, 0)
    // to (20, 12) is about 31 degrees and becomes 45.
    if (Type == SnapPointType::Rotate45) {
        angle = angle > 0 ? 45.0F : (angle < 0 ? -45.0F : 0.0F);
    }
    Vector3 rotation = item.Rotation();
    // An item mirrored left to right turns the other way round.
    float y = item.transform().eulerAngles().y;
    // Angles just below 360 count as unmirrored: 359.995 becomes -0.005, inside the tolerance of
    // 0.01.
    if (y > 180.0F) {
        y -= 360.0F;
    }
    rotation.z += std::abs(y) > 0.01F ? -angle : angle;
    item.SetRotation(rotation);
    // The next call measures from here. Left at the press point, the sweep made so far would be
    // added again on each move.
    LastMouseDownPosition = mousePoint;
}

void SnapPoint::SketchItemImage(BaseSketchItem& item, Vector2 mousePoint) {
    const Vector2 drag = mousePoint - LastMouseDownPosition;
    if (drag.magnitude() <= kImageDistance) {
        return;
    }
    const Vector3 right = item.transform().right();
    // Measured against the item's own right axis, so the choice follows a rotated item. Without
    // rotation, a drag of (30, 5) is about 9 degrees off and turns about Y, swapping left and
    // right; (5, 30) is about 81 degrees off and turns about X, swapping top and bottom.
    const float angle = UnsignedAngle(drag, {right.x, right.y});
    if (angle > 135.0F || angle < 45.0F) {
        item.transform().Rotate({0, 1, 0}, 180.0F, engine::Space::Self);
    } else {
        item.transform().Rotate({1, 0, 0}, 180.0F, engine::Space::Self);
    }
    Mirrored = true;
}

// The controller.

SnapController* SnapController::GetController(SorviPidView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    // The first call for a view adds the component and later calls find it, so handles and drag
    // state last between calls.
    if (auto* controller = view->GetComponent<SnapController>()) {
        return controller;
    }
    auto* controller = view->sceneObject().AddComponent<SnapController>();
    controller->_view = view;
    return controller;
}

SnapController* SnapController::Current() {
    return GetController(SketchItemFactory::CurrentView());
}

void SnapController::SetRotateMode(bool value) {
    _rotateMode = value;
    if (value) {
        HandleSnapPoints();
    } else {
        DestroySnapPoint();
    }
    if (auto* messages = SketchItemFactory::Services().Program.Messages) {
        messages->Send(core::MessageType::RotateModeSorviPID, value);
    }
}

// Handles and pictures go together because `LateUpdate` compares only their counts: old pictures
// left behind would be kept for a new set of handles of the same number.
void SnapController::DestroySnapPoint() {
    _snapPoints.clear();
    DestroyPictures();
}

void SnapController::DestroyPictures() {
    for (const auto& picture : _pictures) {
        engine::Destroy(picture.Get());
    }
    _pictures.clear();
    _pictureTurns.clear();
}

std::vector<Vector2> SnapController::HandlePicture(const SnapPoint& snap) {
    const auto arc = [](std::vector<Vector2>& out, float radius, float from, float to, int steps) {
        for (int i = 0; i <= steps; ++i) {
            const float a =
                (from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180.0F;
            out.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
    };
    std::vector<Vector2> out;
    if (snap.Item == nullptr) {
        return {{0, -3}, {3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    }
    switch (snap.Type) {
        case SnapPointType::Resize:
            return {{-2.5F, -2.5F}, {2.5F, -2.5F}, {2.5F, 2.5F}, {-2.5F, 2.5F}, {-2.5F, -2.5F}};
        case SnapPointType::ArbitraryRotation: {
            // Most of a circle, turning counter-clockwise, with its arrow head at the end.
            arc(out, 2.8F, 60.0F, 360.0F, 12);
            // Taken as a copy because the `push_back` calls may move the vector's storage. The arc
            // ends at 360 degrees, at (2.8, 0), so the head runs through (3.8, -1.2), back to the
            // tip and on to (1.8, -1.2).
            const Vector2 end = out.back();
            out.push_back(end + Vector2{1.0F, -1.2F});
            out.push_back(end);
            out.push_back(end + Vector2{-1.0F, -1.2F});
            return out;
        }
        case SnapPointType::Rotate45:
            out.push_back({0, 0});
            arc(out, 3.5F, 0.0F, 45.0F, 4);
            out.push_back({0, 0});
            return out;
        case SnapPointType::Image:
            return {{-3.5F, 0}, {-0.8F, 2.5F}, {-0.8F, -2.5F}, {-3.5F, 0},
                    {3.5F, 0},  {0.8F, 2.5F},  {0.8F, -2.5F},  {3.5F, 0}};
    }
    return out;
}

void SnapController::DrawPictures() {
    DestroyPictures();
    if (_view == nullptr || _view->UiElementFactory == nullptr || _view->ElementContainer == nullptr) {
        return;
    }
    auto* root = _view->ElementContainer->GetComponentInChildren<engine::RectTransform>(true);
    if (root == nullptr) {
        return;
    }
    static const math::types::Color kHandleColor{0.0F, 0.45F, 0.85F, 1.0F};
    for (const SnapPoint& snap : _snapPoints) {
        // The line keeps the offset the factory gives it; its holder stands where the handle is.
        engine::RectTransform* holder =
            engine::Canvas::CreateObject("SnapPoint" + std::to_string(snap.Index), root->sceneObject());
        SorviPidLinePath* line = _view->UiElementFactory->CreateHandleLine(HandlePicture(snap), *root,
                                                                           kHandleColor, 0.6F, "Picture");
        if (line != nullptr) {
            line->sceneObject().SetParent(&holder->sceneObject(), false);
        }
        _pictures.emplace_back(&holder->sceneObject());
    }
    _pictureTurns.assign(_pictures.size(), 0.0F);
}

void SnapController::PlacePictures() {
    for (std::size_t i = 0; i < _pictures.size() && i < _snapPoints.size(); ++i) {
        engine::SceneObject* picture = _pictures[i].Get();
        if (picture == nullptr) {
            continue;
        }
        const SnapPoint& snap = _snapPoints[i];
        engine::Transform& t = picture->transform();
        const Vector3 at = t.position();
        if (at.x != snap.Position.x || at.y != snap.Position.y) {
            t.setPosition({snap.Position.x, snap.Position.y, at.z});
        }
        // Handles turn with their item.
        const float turn =
            snap.Item.Get() != nullptr && !snap.Item->isDestroyed() ? snap.Item->Rotation().z : 0.0F;
        if (_pictureTurns[i] != turn) {
            _pictureTurns[i] = turn;
            t.setLocalEulerAngles({0, 0, turn});
        }
    }
}

void SnapController::LateUpdate() {
    // New handles have no pictures yet, so the counts differ and drawing starts. If `DrawPictures`
    // has to stop early they still differ, and the next call tries again.
    if (_pictures.size() != _snapPoints.size()) {
        DrawPictures();
    }
    PlacePictures();
}

void SnapController::RebuildSnapPoints() {
    DestroySnapPoint();
    if (_view == nullptr) {
        return;
    }
    const auto& selection = _view->SelectedElements();
    if (selection.size() == 1 && _view->ElementContainer != nullptr) {
        if (SorviPidLinePath* path = _view->ElementContainer->GetPath(*selection.begin())) {
            BaseSketchItem* item = path->GetComponentInParent<BaseSketchItem>();
            if (item == nullptr) {
                // A line under the container's root drawn for its item (a comment's leader line).
                item = SorviPidSketchItems::Of(*_view).ItemOf(*selection.begin());
            }
            if (item != nullptr) {
                UpdateSnapPoints(*item);
            }
        }
    }
}

void SnapController::UpdateSnapPoints(BaseSketchItem& item) {
    // Rotate mode gets past `AllowSnap`, and `AllowRotate` decides in the loop below instead. An
    // item that is being updated gets no handles in either mode.
    if ((!item.AllowSnap && !_rotateMode) || item.Updating) {
        return;
    }
    std::vector<Vector2> vertices;
    int step = 1;
    const bool rotateIcons = _rotateMode && item.Type != SketchItemType::Comment;
    if (rotateIcons) {
        const auto icons = GetRotateIconVerticesWorld(item);
        vertices.assign(icons.begin(), icons.end());
    } else if (item.LeaderLine != nullptr) {
        vertices = item.LeaderLine->GetSnapPoints();
    } else {
        vertices = item.VerticesWorld();
        if (item.Type == SketchItemType::Circle) {
            // A circle gets a single handle, a quarter of the way along its vertices: with 32
            // vertices the step is 8, and the loop below keeps index 8 alone.
            step = std::max(1, static_cast<int>(vertices.size()) / 4);
        }
    }
    const int count = static_cast<int>(vertices.size());
    for (int index = 0; index < count; index += step) {
        if (_rotateMode) {
            if (!item.AllowRotate) {
                continue;
            }
            // `CreateSnapPoint` uses this index to look up type and image in tables of three, so a
            // larger one would read past them.
            if (index < 3) {
                CreateSnapPoint(vertices, index, item, true);
            }
        } else if (item.Type != SketchItemType::Circle || index == step) {
            CreateSnapPoint(vertices, index, item, false);
        }
    }
}

void SnapController::CreateSnapPoint(const std::vector<Vector2>& verticesWorld, int index,
                                     BaseSketchItem& item, bool rotate) {
    SnapPoint snap;
    snap.Position = verticesWorld[static_cast<std::size_t>(index)];
    snap.Index = index;
    snap.IsFirst = index == 0;
    snap.IsLast = index == static_cast<int>(verticesWorld.size()) - 1;
    snap.Item = &item;
    if (rotate) {
        // The order must match the points of `GetRotateIconVerticesWorld`: the centre turns
        // freely, the second point turns by 45 degrees and the third flips.
        static constexpr std::array<SnapPointType, 3> types{SnapPointType::ArbitraryRotation,
                                                            SnapPointType::Rotate45, SnapPointType::Image};
        static constexpr std::array<const char*, 3> images{"Images/SketchRotate", "Images/Rotate45",
                                                           "Images/Flip"};
        snap.Type = types[static_cast<std::size_t>(index)];
        snap.Image = images[static_cast<std::size_t>(index)];
    }
    _snapPoints.push_back(std::move(snap));
}

// Passing true appends markers to the handles already there; passing false removes all handles,
// not only the markers.
void SnapController::UpdateRoutingSnapPoint(bool value, const std::vector<Vector2>& vertices) {
    if (!value) {
        DestroySnapPoint();
        return;
    }
    const int count = static_cast<int>(vertices.size());
    for (int i = 0; i < count; ++i) {
        SnapPoint snap;
        snap.Position = vertices[static_cast<std::size_t>(i)];
        snap.Index = i;
        snap.IsFirst = i == 0;
        snap.IsLast = i == count - 1;
        _snapPoints.push_back(std::move(snap));
    }
}

// Gives the first handle within the tolerance, which need not be the nearest. The result points
// into `_snapPoints` and holds only until that list changes.
SnapPoint* SnapController::Pick(Vector2 point) {
    for (SnapPoint& snap : _snapPoints) {
        if ((snap.Position - point).magnitude() <= PositionTolerance) {
            return &snap;
        }
    }
    return nullptr;
}

void SnapController::Press(Vector2 point) {
    SnapPoint* snap = Pick(point);
    // The routing marker stands for no item and can't be dragged.
    if (snap == nullptr || snap->Item == nullptr) {
        return;
    }
    snap->IsActive = true;
    snap->LastMouseDownPosition = point;
    _snapDragging = true;
    // Has to be taken before the first drag changes the item, or `Release` would have nothing to
    // compare with.
    _stateAtPress = SavedForm(*snap->Item);
}

void SnapController::Drag(Vector2 point) {
    for (SnapPoint& snap : _snapPoints) {
        if (!snap.IsActive || point == snap.LastMousePosition) {
            continue;
        }
        snap.LastMousePosition = point;
        snap.OnDrag(point, _rotateMode);
    }
}

// Ends the drag in a fixed order: the leader line's reference is adjusted before the saved forms
// are compared, so a change of that reference in the saved form also counts as an edit and goes
// into the same step.
void SnapController::Release(Vector2 point) {
    BaseSketchItem* dragged = nullptr;
    for (SnapPoint& snap : _snapPoints) {
        if (snap.IsActive && snap.Item != nullptr) {
            dragged = snap.Item.Get();
        }
        snap.IsActive = false;
    }
    const bool wasDragging = _snapDragging;
    _snapDragging = false;
    // A custom symbol's leader line dropped on a sheet element refers to that element from now on (to
    // none when dropped elsewhere).
    auto* controller = SketchController::GetController(_view);
    if (wasDragging && controller != nullptr && controller->ItemType == SketchItemType::None) {
        SnapPoint* handle = Pick(point);
        auto* symbol = handle != nullptr ? dynamic_cast<CustomSymbolItem*>(handle->Item.Get()) : nullptr;
        if (symbol != nullptr && symbol->LeaderLine != nullptr) {
            std::optional<ElementIdentifier> element;
            if (_view->ElementHighlighter != nullptr) {
                for (const ElementIdentifier& id : _view->ElementHighlighter->LastMouseOverElements) {
                    // The first element is taken whatever it is, and a later one replaces it only
                    // if `IsSorviPidElement` accepts it. With X, A and B in that order and only A
                    // and B accepted, the result is B; with A and then X it stays A.
                    if (!element || CustomSymbolItem::IsSorviPidElement(id)) {
                        element = id;
                    }
                }
            }
            symbol->DragSnapPointAdjustLeaderLine(element);
        }
    }
    if (dragged != nullptr && wasDragging && SavedForm(*dragged) != _stateAtPress) {
        // Only a drag that changed the item is a step of the history.
        if (controller != nullptr) {
            controller->AddModify(std::vector<BaseSketchItem*>{dragged}, std::vector<BaseSketchItem*>{});
        }
    }
    _stateAtPress.clear();
    HandleSnapPoints();
}

void SnapController::Update() {
    if (_view == nullptr) {
        return;
    }
    // A new selection of the view shows its handles.
    const void* selection = _view->State().CurrentSelection().get();
    if (selection != _lastSelection) {
        _lastSelection = selection;
        HandleSnapPoints();
    }
    // Counts down once per call: from 2, this call gives 1 and the next reaches 0 and rebuilds.
    // The value becomes -1 before the rebuild, so a delay set during it isn't overwritten.
    if (_rebuildIn > 0 && --_rebuildIn == 0) {
        _rebuildIn = -1;
        RebuildSnapPoints();
    }
    if (_view->ElementHighlighter == nullptr) {
        return;
    }
    const bool down = engine::Input::GetMouseButtonDown(0);
    const bool held = engine::Input::GetMouseButton(0);
    const bool up = engine::Input::GetMouseButtonUp(0);
    if (!down && !held && !up) {
        return;
    }
    const Vector2 p = _view->ElementHighlighter->GetMousePositionOnCanvas();
    if (down) {
        Press(p);
    } else if (up) {
        // The pointer may have moved in the frame in which the button came up, so its last
        // position is applied before the drag is closed.
        Drag(p);
        Release(p);
    } else if (_snapDragging) {
        Drag(p);
    }
}

// The two icons sit at the right-hand corners of the item's local box if both sides are at least
// 20. A 40 by 5 item keeps the right edge but takes plus and minus `Offset` for y, as its corners
// lie too close together. A 5 by 40 item takes `Offset` for x, and a 10 by 10 one for both.
std::array<Vector2, 3> SnapController::GetRotateIconVerticesWorld(BaseSketchItem& item) {
    const auto box = BaseSketchItem::GetBoundingBox(item.Vertices);
    const Vector3 size = box.max() - box.min();
    Vector2 a;
    Vector2 b;
    const float o = static_cast<float>(BaseSketchItem::Offset);
    if (size.x >= kRotateIconMinSize && size.y >= kRotateIconMinSize) {
        a = {box.max().x, box.max().y};
        b = {box.max().x, box.min().y};
    } else if (size.x > kRotateIconMinSize) {
        a = {box.max().x, o};
        b = {box.max().x, -o};
    } else if (size.y > kRotateIconMinSize) {
        a = {o, box.max().y};
        b = {o, box.min().y};
    } else {
        a = {o, o};
        b = {o, -o};
    }
    const Vector2 position = item.Position();
    const Vector3 rotation = item.Rotation();
    return {position, position + GetRoatedPoint(a, rotation), position + GetRoatedPoint(b, rotation)};
}

// Turns the point by all three angles and then drops z, so a mirrored item mirrors it too: (10, 5)
// under (0, 180, 0) becomes (-10, 5).
Vector2 SnapController::GetRoatedPoint(Vector2 point, Vector3 rotation) {
    const Vector3 turned = math::types::Quaternion::Euler(rotation) * Vector3{point.x, point.y, 0};
    return {turned.x, turned.y};
}

// The snap query.

std::int64_t SnapPointIndex::Cell(float v) const {
    // Rounds down and not towards zero, which would make the cell at zero twice as wide: with a
    // cell size of 10, -0.5 belongs to cell -1 and 0.5 to cell 0.
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) / _cellSize));
}

void SnapPointIndex::Clear() {
    _points.clear();
    _cells.clear();
}

void SnapPointIndex::Add(BaseSketchItem* item, const std::vector<Vector2>& verticesWorld) {
    for (std::size_t i = 0; i < verticesWorld.size(); ++i) {
        const Vector2 p = verticesWorld[i];
        // NaN and infinity have no cell, and converting them to an integer is undefined. The
        // vertices after a skipped one keep their own index.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            continue;
        }
        // The cell stores the number the entry is about to get, so this must come before the
        // `push_back` on `_points`.
        _cells[Key(Cell(p.x), Cell(p.y))].push_back(static_cast<std::uint32_t>(_points.size()));
        _points.push_back(Entry{item, static_cast<int>(i), p});
    }
}

// Positions are read at this moment; an item that moves later is still found at its old place
// until the next build.
void SnapPointIndex::Build(const std::vector<BaseSketchItem*>& items) {
    Clear();
    for (BaseSketchItem* item : items) {
        if (item != nullptr) {
            Add(item, item->VerticesWorld());
        }
    }
}

std::optional<SnapPointIndex::Hit> SnapPointIndex::Query(Vector2 point, float radius,
                                                         const BaseSketchItem* exclude) const {
    // Written as a negation so that a NaN radius is refused along with a negative one. A radius of
    // 0 passes and finds only points at exactly that place.
    if (!(radius >= 0) || !std::isfinite(point.x) || !std::isfinite(point.y) || _points.empty()) {
        return std::nullopt;
    }
    const std::int64_t x0 = Cell(point.x - radius);
    const std::int64_t x1 = Cell(point.x + radius);
    const std::int64_t y0 = Cell(point.y - radius);
    const std::int64_t y1 = Cell(point.y + radius);
    // A radius that spans a great many cells is answered by a scan of the points instead.
    const bool scan = (x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<std::int64_t>(_points.size());
    std::optional<std::uint32_t> best;
    float bestDistance = 0;
    const auto consider = [&](std::uint32_t i) {
        const Entry& e = _points[i];
        if (e.Item == exclude && exclude != nullptr) {
            return;
        }
        const float d = (e.Position - point).magnitude();
        // The distance is checked because the cells cover a square that reaches beyond the circle.
        // Equal distances go to the entry added first, so the answer doesn't depend on the order
        // in which the cells are visited.
        if (d <= radius && (!best || d < bestDistance || (d == bestDistance && i < *best))) {
            best = i;
            bestDistance = d;
        }
    };
    if (scan) {
        for (std::uint32_t i = 0; i < _points.size(); ++i) {
            consider(i);
        }
    } else {
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                const auto found = _cells.find(Key(cx, cy));
                if (found == _cells.end()) {
                    continue;
                }
                for (const std::uint32_t i : found->second) {
                    consider(i);
                }
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    const Entry& e = _points[*best];
    return Hit{e.Item, e.Index, e.Position, bestDistance};
}

}  // namespace qzr::pid::sketch
