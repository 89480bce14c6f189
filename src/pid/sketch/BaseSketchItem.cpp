/*
 * Holds what the drawn items of a P&ID sheet share: placement through the scene transform,
 * rebuilding of the visible line, SVG output and the common part of the saved descriptor. Vertices
 * are kept in the item's local space; VerticesWorld converts them for the SVG output, while Resize
 * passes them on unconverted to redraw the line. Many steps depend on whether the item has a
 * LinePath: without one there is no SVG path data, nothing to resize, and the rotation comes from
 * a stored field instead of the transform.
 */
#include "pid/sketch/BaseSketchItem.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui2d/RectTransform.h"
#include "math/text/NumberText.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

BaseSketchItem::~BaseSketchItem() = default;

void BaseSketchItem::OnDestroy() {
    // The view may be torn down before its items, so its list is touched only while the view still
    // exists.
    if (_view != nullptr && !_view->isDestroyed()) {
        if (auto* list = _view->GetComponent<SorviPidSketchItems>()) {
            list->Remove(this);
        }
    }
    if (AttributeStore && AttributeRepository) {
        // Unregistering needs the store itself, so it comes before the reset. The reset also makes
        // a second call skip this block.
        AttributeRepository->Unregister(*AttributeStore);
        AttributeStore.reset();
    }
}

std::vector<SvgElement> BaseSketchItem::ToSvgElement(float svgHeight) const {
    SvgElement path;
    path.Name = "path";
    path.Attributes.emplace_back("id",
                                 LinePath != nullptr ? LinePath->name() : "path" + ElementId.ToString());
    path.Attributes.emplace_back("style",
                                 "fill:none;stroke:" + ColorToHex(Color, false) +
                                     ";stroke-width:" + DoubleToString(LineThickness) +
                                     ";stroke-linecap:butt;stroke-linejoin:round;stroke-miterlimit:10;"
                                     "stroke-dasharray:none;stroke-opacity:1");
    // The path data is empty without a line path or without vertices; the "d" attribute is then
    // left out rather than written empty.
    if (std::string d = ToSvgPathMove(VerticesWorld(), svgHeight); !d.empty()) {
        path.Attributes.emplace_back("d", std::move(d));
    }
    return {std::move(path)};
}

std::string BaseSketchItem::ToSvgPathMove(const std::vector<Vector2>& points, float svgHeight) const {
    return LinePath != nullptr ? CreateSvgPathMove(points, svgHeight, true) : std::string();
}

std::vector<SorviPidColor*> BaseSketchItem::GetAllSorvipidColors() const {
    std::vector<SorviPidColor*> out;
    for (SorviPidColor* colour : GetComponentsInChildren<SorviPidColor>(false)) {
        // The search can return components that are switched off themselves; those are dropped
        // here.
        if (colour->isActiveAndEnabled()) {
            out.push_back(colour);
        }
    }
    return out;
}

// Gives an empty GUID when there is no master storage, when the item has no identifier yet, or
// when the lookup throws. FillCommon can therefore describe an item that is not registered.
core::Guid BaseSketchItem::ObjectId() const {
    const auto* master = SketchItemFactory::Services().Stores.Master();
    if (master == nullptr || ElementId == ElementIdentifier()) {
        return {};
    }
    try {
        return master->GetUid(ElementId);
    } catch (const base::Error&) {
        return {};
    }
}

Vector2 BaseSketchItem::Position() const {
    const Vector3 p = transform().position();
    return {p.x, p.y};
}

// Puts the item at depth 0 whatever depth it had before; Move relies on this in its last step.
void BaseSketchItem::SetPosition(Vector2 position) {
    transform().setPosition({position.x, position.y, 0});
}

bool BaseSketchItem::Visible() const {
    return sceneObject().activeSelf();
}

void BaseSketchItem::SetVisible(bool visible) {
    sceneObject().SetActive(visible);
}

// With a line path the transform is the source and the field is refreshed from it, which is why
// the method is not const. Other items return what SetRotation stored last.
Vector3 BaseSketchItem::Rotation() {
    if (LinePath != nullptr) {
        _rotation = transform().eulerAngles();
    }
    return _rotation;
}

// Turns the transform by the difference between wanted and current angle, one axis at a time: from
// 30 to 90 degrees about z it turns by 60. The angles are read again before each turn because the
// previous turn may have changed them. An item that is neither a line nor text just stores the
// value.
void BaseSketchItem::SetRotation(Vector3 rotation) {
    if (LinePath != nullptr || IsText()) {
        engine::Transform& t = transform();
        t.Rotate({1, 0, 0}, rotation.x - t.eulerAngles().x, engine::Space::Self);
        t.Rotate({0, 1, 0}, rotation.y - t.eulerAngles().y, engine::Space::Self);
        t.Rotate({0, 0, 1}, rotation.z - t.eulerAngles().z, engine::Space::Self);
    }
    _rotation = rotation;
}

std::vector<Vector2> BaseSketchItem::VerticesWorld() const {
    std::vector<Vector2> out;
    out.reserve(Vertices.size());
    for (const Vector2& v : Vertices) {
        out.push_back(ToWorld(v));
    }
    return out;
}

Vector2 BaseSketchItem::ToWorld(Vector2 p) const {
    const Vector3 w = transform().TransformPoint({p.x, p.y, 0});
    return {w.x, w.y};
}

Vector2 BaseSketchItem::ToLocal(Vector2 p) const {
    const Vector3 l = transform().InverseTransformPoint({p.x, p.y, 0});
    return {l.x, l.y};
}

// Tries each pair of neighbouring vertices and keeps the nearest result; on a tie the earlier pair
// wins. With fewer than two vertices there is no pair and the desired point comes back unchanged.
// The point has to be in the same coordinate space as the line's OriginalVertices.
Vector2 BaseSketchItem::CalculateClosestPoint(const SorviPidLinePath& linePath, Vector2 desiredPoint) {
    const std::vector<Vector2>& vertices = linePath.OriginalVertices;
    Vector2 nearest = desiredPoint;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const Vector2 p = SorviPidUtilities::ClosestPointOnLine(vertices[i], vertices[i + 1], desiredPoint);
        if (const float d = (p - desiredPoint).magnitude(); d < best) {
            best = d;
            nearest = p;
        }
    }
    return nearest;
}

math::types::Bounds BaseSketchItem::GetBoundingBox(const std::vector<Vector2>& vertices) {
    // The limits start inverted so that the first vertex replaces all four. Vertices (1,5) and
    // (4,2) give a minimum of (1,2) and a maximum of (4,5).
    constexpr float big = std::numeric_limits<float>::max();
    float minX = big;
    float minY = big;
    float maxX = -big;
    float maxY = -big;
    for (const Vector2& v : vertices) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    math::types::Bounds bounds;
    bounds.SetMinMax({minX, minY, 0}, {maxX, maxY, 0});
    return bounds;
}

void BaseSketchItem::Move(Vector2 currentPoint, bool resetRotation, const std::vector<Vector2>& intersection,
                          bool routing, Vector2 beforePoint) {
    engine::Transform& t = transform();
    const Vector3 angles = t.eulerAngles();
    // Translate below works in the item's own axes. Clearing the rotation first makes an offset in
    // x or y move the item in that direction and not along its turned axes; the saved angles are
    // applied again afterwards unless the caller wants them reset.
    t.setRotation(math::types::Quaternion::identity);
    Vector2 offset;
    // Two points describe a line to snap to, and the item moves straight onto it. For (0,5) and
    // (10,5) with the current point (3,2) the offset is (0,3); for the vertical line (4,0) and
    // (4,9) with the point (1,2) it is (3,0).
    if (intersection.size() == 2) {
        offset = intersection[0].x != intersection[1].x ? Vector2(0, intersection[0].y - currentPoint.y)
                                                        : Vector2(intersection[0].x - currentPoint.x, 0);
    } else {
        // The shift is measured from the item's own position when it may join a route but none is
        // being drawn, otherwise from the previous point: going from (2,2) to (5,3) moves the item
        // by (3,1).
        const Vector2 reference = AllowAddToRouting && !routing ? Position() : beforePoint;
        offset = currentPoint - reference;
    }
    t.Translate({offset.x, offset.y, 0}, engine::Space::Self);
    if (!resetRotation) {
        SetRotation(angles);
    }
    // Looks like a no-op but sets the depth back to 0, since Position drops z and SetPosition
    // writes 0 for it.
    SetPosition(Position());
}

void BaseSketchItem::Resize(bool addCollider) {
    if (Updating || _view == nullptr || _view->UiElementFactory == nullptr ||
        _view->ElementContainer == nullptr || LinePath == nullptr) {
        return;
    }
    // Marks the rebuild as running, so a Resize triggered from inside it returns at once instead
    // of recursing.
    Updating = true;
    auto* root = _view->ElementContainer->GetComponentInChildren<engine::RectTransform>(true);
    if (root != nullptr) {
        // A thickness of exactly 0 stands for "not set" and takes the factory's default.
        const float thickness =
            LineThickness == 0.0F ? _view->UiElementFactory->LineThickness : LineThickness;
        // The line path places itself against the rectangle of its parent: it is rebuilt under the
        // container's root, as it was made, and then given back to the item, so that the outline stays
        // where the item's vertices are.
        engine::SceneObject& line = LinePath->sceneObject();
        engine::SceneObject* owner = line.parent();
        // The line changes parents only if it hangs directly under this item. If the item's object
        // is itself the container's root, the line is already in the right place.
        const bool own = owner == &sceneObject() && owner != &root->sceneObject();
        if (own) {
            line.SetParent(&root->sceneObject(), false);
        }
        _view->UiElementFactory->ResizeLinePath(*LinePath, Vertices, *root, Color, thickness,
                                                LinePath->name(), addCollider);
        if (own) {
            line.SetParent(owner, false);
        }
    }
    Updating = false;
}

// Rotates the direction by an angle in degrees, counter-clockwise with y pointing up: (1,0) turned
// by 90 gives (0,1) up to rounding. The calculation runs in double and is narrowed to float at the
// end.
Vector2 BaseSketchItem::GetVector(Vector2 direction, float angle) {
    const double a = static_cast<double>(angle) * std::numbers::pi / 180.0;
    const double x = direction.x;
    const double y = direction.y;
    return {static_cast<float>(x * std::cos(a) - y * std::sin(a)),
            static_cast<float>(x * std::sin(a) + y * std::cos(a))};
}

// Writes one "M" and then plain coordinate pairs, which SVG reads as line segments from the first
// point on. SVG's y axis points down, hence the flip against the height: (1,2) and (3,4) at height
// 10 become "M 1,8 3,6 ", with the trailing space. No points give an empty string.
std::string BaseSketchItem::CreateSvgPathMove(const std::vector<Vector2>& points, float svgHeight,
                                              bool useSvgHeight) {
    std::string out;
    for (Vector2 p : points) {
        if (useSvgHeight) {
            p.y = svgHeight - p.y;
        }
        if (out.empty()) {
            out = "M ";
        }
        out += DoubleToString(p.x) + "," + DoubleToString(p.y) + " ";
    }
    return out;
}

std::string BaseSketchItem::ToSvgPathMove(const SorviPidLinePath& linePath, float svgHeight) const {
    std::string out;
    const auto& vertices = linePath.OriginalVertices;
    const auto& moves = linePath.OriginalMoveOp;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vector2 p = ToWorld(vertices[i]);
        p.y = svgHeight - p.y;
        // A new "M" lifts the pen, so one line path can hold several separate strokes: flags true,
        // false, true, false over four vertices give two segments. A vertex beyond the end of the
        // flag list continues the current stroke.
        if (i < moves.size() && moves[i]) {
            out += "M ";
        }
        out += DoubleToString(p.x) + "," + DoubleToString(p.y) + " ";
    }
    return out;
}

std::string BaseSketchItem::DoubleToString(double value) {
    if (!std::isfinite(value)) {
        return math::FormatDouble(value);
    }
    // Six decimals hide the noise of values that were stored as float: 0.1 held as 0.10000000149
    // is written as "0.1".
    double rounded = math::RoundHalfEven(value, 6);
    if (rounded == 0.0) {
        rounded = 0.0;  // no "-0"
    }
    return math::FormatDouble(rounded, "G15");
}

void BaseSketchItem::FillCommon(BaseDescriptor& d) const {
    // Both collections are created before the store is checked, so an item without attributes
    // still gets them, just empty.
    d.DynamicPropertiesSettings.emplace(false);
    d.DynamicProperties.emplace(false);
    if (AttributeStore) {
        for (const auto& [key, provider] : AttributeStore->SerializableAttributes()) {
            // A provider of another type yields null here and is recorded as not deletable.
            const auto* value = dynamic_cast<const attributes::AttributeValueProvider*>(provider.get());
            d.DynamicPropertiesSettings->Set(
                key, DynamicPropertiesSetting{provider->Definition().ReadOnly,
                                              value != nullptr && value->Deletable()});
        }
        for (const auto& [key, value] : AttributeStore->Serialize()) {
            // An attribute without a value is kept under its key with an empty text, so the key is
            // not lost.
            d.DynamicProperties->Set(key, value.value_or(std::string()));
        }
    }
    d.LayerName = Layer != nullptr ? Layer->Name() : std::string();
    d.Type = Type;
    d.ObjectId = ObjectId();
    d.Name = Name();
    d.Position = Position();
    // Rotation refreshes its stored field as it reads, so it is not const; the cast lets this
    // const method call it.
    d.Rotation = const_cast<BaseSketchItem*>(this)->Rotation();
    d.Color = Color;
    d.Visible = Visible();
    d.LineThickness = LineThickness;
}

}  // namespace qzr::pid::sketch
