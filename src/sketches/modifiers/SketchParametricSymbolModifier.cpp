/*
 * Turns pointer drags on a parametric symbol's handles into parameter values and keeps handles and
 * dimension graphics in step with the symbol. A drag starts with a copy of the symbol's dynamic
 * properties. Each move then stores the pointer, casts it as a ray, measures a length or angle in
 * the handle's axes, clamps and rounds it, and passes it as text to WriteParameter. The symbol
 * holds the handle shapes, and handles take them over by index, so the order of sibling handles
 * must match ParametricHandleShapes. Ending the drag rebuilds the graphics and records the change,
 * while cancelling writes the copied properties back.
 */
#include "sketches/modifiers/SketchParametricSymbolModifier.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/render/MaterialPropertyBlock.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/algebra/Helper.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/text/NumberText.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/modifiers/IModifierEnvironment.h"

namespace qzr::sketches::modifiers {

using math::Helper;
using math::Matrix4D;
using math::Vector3D;

namespace {

constexpr double kPi = std::numbers::pi;
// The quality the dimension graphics are meshed at.
constexpr int kDimensionQuality = 16;

Matrix4D Transformation(const Vector3D& rotation, const Vector3D& translation) {
    return Helper::GetTransformationMatrix(rotation, translation);
}

Matrix4D Rotation(const Vector3D& rotation) {
    return Transformation(rotation, Vector3D());
}

}  // namespace

// ---- the base ----

items::SketchParametricSymbol* SketchParametricSymbolModifier::ParametricSymbol() const {
    // Gives null both when there is no item and when the item is of another type, so callers test
    // this one result.
    return dynamic_cast<items::SketchParametricSymbol*>(Item());
}

Matrix4D SketchParametricSymbolModifier::SymbolFrame(const items::SketchItem& symbol, bool withTranslation) {
    const double y = static_cast<double>(symbol.transform().eulerAngles().y);
    // The scene angle is in degrees about y, the engineering angle in radians about z with the
    // opposite sign: a scene y of 90 becomes a z rotation of -π/2.
    const Vector3D rotation(0.0, 0.0, -y * kPi / 180.0);
    return Transformation(rotation, withTranslation ? math::Extensions::ToLargeEngineeringCoordinates(
                                                          symbol.transform().position())
                                                    : Vector3D());
}

Vector3D SketchParametricSymbolModifier::ScreenToLineProjection(const Vector3D& origin, const Vector3D& ray,
                                                               const Vector3D& position,
                                                               const Vector3D& direction) {
    // The double cross product equals direction * |ray|² - ray * (ray · direction), the part of
    // the line's direction that is square to the ray. The plane through the ray's origin with this
    // normal contains the whole ray, and the line crosses it at its point nearest to the ray.
    const Vector3D n = Vector3D::Cross(ray, Vector3D::Cross(direction, ray));
    // For unit vectors this is the squared sine of the angle between ray and line, so the limit of
    // 1e-12 below corresponds to about 1e-6 radians.
    const double along = Vector3D::Dot(direction, n);
    if (std::fabs(along) < 1e-12) {
        // The ray runs along the line: no point of it is nearer than another.
        return position;
    }
    // The length of n cancels in the division, so the ray need not be normalised. With the origin
    // at (3, 5, 0), a ray along (0, -1, 0) and the x axis as the line through zero, n is (1, 0,
    // 0), t is 3 and the result is (3, 0, 0).
    const double t = (Vector3D::Dot(origin, n) - Vector3D::Dot(position, n)) / along;
    return position + direction * t;
}

Vector3D SketchParametricSymbolModifier::ScreenToCircleLineProjection(const Vector3D& origin,
                                                                     const Vector3D& ray,
                                                                     const Vector3D& position,
                                                                     const Vector3D& direction) {
    // For unit vectors this is the sine of the angle between the ray and the plane. Near zero the
    // division below would blow up, so the centre is returned instead.
    const double across = Vector3D::Dot(ray, direction);
    if (std::fabs(across) <= 0.00001) {
        return position;
    }
    const Vector3D hit = origin + ray * (Vector3D::Dot(position - origin, direction) / across);
    return ClosestPointToCircle(hit, position, direction, 0.1);
}

Vector3D SketchParametricSymbolModifier::ClosestPointToCircle(const Vector3D& point, const Vector3D& circleCenter,
                                                              const Vector3D& circleNormal, double circleRadius) {
    const Vector3D v = point - circleCenter;
    const Vector3D w = v - circleNormal * Vector3D::Dot(circleNormal, v);
    const double length = w.Magnitude();
    if (!(length > 0.0)) {
        // The point lies on the circle's axis: every point of the circle is as near.
        return point;
    }
    return point - w * (circleRadius / length);
}

Vector3D SketchParametricSymbolModifier::HandleOrigin() const {
    if (Item() == nullptr || !HandleShape) {
        return {};
    }
    return SymbolFrame(*Item(), true).Transform(HandleShape->Translation());
}

// The product applies the handle shape's turn first and the symbol's second. The translation is
// left out so that the matrix can turn plain directions; HandleOrigin supplies the position
// separately.
Matrix4D SketchParametricSymbolModifier::HandleAxes() const {
    if (Item() == nullptr || !HandleShape) {
        return Matrix4D::Identity;
    }
    return SymbolFrame(*Item(), false) * Rotation(HandleShape->Rotation());
}

std::optional<std::pair<Vector3D, Vector3D>> SketchParametricSymbolModifier::PointerRayInEngineering() const {
    if (Environment() == nullptr) {
        return std::nullopt;
    }
    const auto ray = Environment()->PointerRay(_pointer);
    if (!ray) {
        return std::nullopt;
    }
    // The origin goes through the same conversion that SymbolFrame uses for the symbol's position,
    // so the ray and the handle can be compared directly. The direction takes a different
    // conversion because it is not a position.
    return std::pair{math::Extensions::ToLargeEngineeringCoordinates(ray->origin()),
                     math::Extensions::ToEngineeringCoordinates(ray->direction())};
}

void SketchParametricSymbolModifier::UpdateHandlePosition() {
    transform().setPosition(PlaceDynamicHandle());
}

// The list includes this handle itself and leaves out handles of other items and destroyed ones.
// Its order is that of the parent's children; callers pair it by index with the symbol's handle
// shapes, so reordering the children would give handles the wrong parameter.
std::vector<SketchParametricSymbolModifier*> SketchParametricSymbolModifier::SymbolHandles() const {
    std::vector<SketchParametricSymbolModifier*> handles;
    const engine::SceneObject* parent = sceneObject().parent();
    if (parent == nullptr) {
        // Without a parent there are no siblings to search. The cast is needed because this method
        // is const while the list hands out mutable handles.
        return {const_cast<SketchParametricSymbolModifier*>(this)};
    }
    for (engine::SceneObject* sibling : parent->children()) {
        auto* handle = sibling->GetComponent<SketchParametricSymbolModifier>();
        if (handle != nullptr && !handle->isDestroyed() && handle->Item() == Item()) {
            handles.push_back(handle);
        }
    }
    return handles;
}

void SketchParametricSymbolModifier::UpdateAllModifiers() {
    const items::SketchParametricSymbol* symbol = ParametricSymbol();
    if (symbol == nullptr) {
        return;
    }
    const auto handles = SymbolHandles();
    // Stops at the shorter of the two lists, so a handle without a matching shape keeps its old
    // one. The new shape must be set before RecalculateMesh, which reads the angle and placement
    // from it. Handle positions are not changed here.
    for (std::size_t i = 0; i < handles.size() && i < symbol->ParametricHandleShapes.size(); ++i) {
        handles[i]->HandleShape = symbol->ParametricHandleShapes[i];
        handles[i]->RecalculateMesh();
    }
}

// Switches this handle's graphics on and those of the symbol's other handles off. The hidden ones
// show again after a completed drag because OnEndDragInternal creates them anew.
void SketchParametricSymbolModifier::DisableOtherModifiers() {
    for (SketchParametricSymbolModifier* handle : SymbolHandles()) {
        for (auto& [object, shape] : handle->HandleDimensionComponents) {
            if (engine::SceneObject* shown = object.Get()) {
                shown->SetActive(handle == this);
            }
        }
    }
}

void SketchParametricSymbolModifier::DestroyHandleDimension() {
    for (auto& [object, shape] : HandleDimensionComponents) {
        // The reference may be empty, or the object already destroyed along with the symbol; both
        // are skipped. The list is cleared in either case, so calling this again does nothing.
        if (engine::SceneObject* shown = object.Get(); shown != nullptr && !shown->isDestroyed()) {
            shown->ownerScene().Destroy(shown);
        }
    }
    HandleDimensionComponents.clear();
}

void SketchParametricSymbolModifier::OnDestroy() {
    // The graphics are children of the symbol, not of this handle, so destroying the handle would
    // otherwise leave them in the scene.
    DestroyHandleDimension();
    SketchItemModifier::OnDestroy();
}

void SketchParametricSymbolModifier::PlaceHandleDimension(engine::SceneObject& object,
                                                          const math::ShapeDefinition& shape,
                                                          const Vector3D& rotation,
                                                          const Vector3D& translation) {
    const Matrix4D turn = Rotation(rotation);
    // The shape's own rotation applies first, then the handle's. The factor is 180/π, turning
    // radians into the degrees that the Euler conversion takes.
    const Vector3D angles = (turn * Rotation(shape.Rotation())).Angles() * 57.29578;
    object.transform().setLocalRotation(
        math::types::Quaternion::Euler(math::Extensions::ToSceneRotation(angles)));
    // The shape's own offset is turned with the handle before the handle's translation is added.
    // With no turn, an offset of (0, 0.5, 0) and a translation of (1, 0, 0) give (1, 0.5, 0). Both
    // values are local to the symbol, so the symbol's own turn and position must not be added
    // here.
    object.transform().setLocalPosition(
        math::Extensions::ToSceneCoordinates(translation + turn.Rotate(shape.Translation())));
}

engine::SceneObject* SketchParametricSymbolModifier::CreateHandleDimensionComponent(
    const std::string& caption, std::shared_ptr<const math::ShapeDefinition> shape, const Vector3D& rotation,
    const Vector3D& translation, const math::types::Color& color) {
    items::SketchParametricSymbol* symbol = ParametricSymbol();
    if (symbol == nullptr || !shape || symbol->services().MeshCache == nullptr) {
        return nullptr;
    }
    // Being a child of the symbol, the graphic moves and turns with it, which is why
    // PlaceHandleDimension sets local values.
    auto* object = engine::SceneObject::Create(caption, &symbol->sceneObject());
    auto result = symbol->services().MeshCache->GetSceneMeshResult(*shape, kDimensionQuality);
    // The mesh comes with the scale it has to be shown at, so the two must be replaced together,
    // as RecalculateMesh also does.
    object->transform().setLocalScale(result.Scale);
    PlaceHandleDimension(*object, *shape, rotation, translation);
    object->AddComponent<engine::MeshFilter>()->setSharedMesh(result.EngineMesh);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    if (const auto* materials = symbol->services().Materials) {
        renderer->setSharedMaterial(materials->GetMaterialByColor(color));
    }
    // The colour is set on this renderer's property block rather than on the shared material,
    // which other renderers may use. The block is read first so that values already in it are
    // kept.
    engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    block.SetColor("_Color", color);
    block.SetColor("_MaterialColor", color);
    renderer->SetPropertyBlock(block);
    // Registering the graphic here lets later updates and DestroyHandleDimension find it. The
    // shape is moved from in this step, so it has to come after the last use of *shape.
    HandleDimensionComponents.emplace_back(engine::Ref<engine::SceneObject>(object), std::move(shape));
    return object;
}

void SketchParametricSymbolModifier::WriteParameter(const std::string& value) {
    items::SketchParametricSymbol* symbol = ParametricSymbol();
    if (symbol == nullptr || !HandleShape) {
        return;
    }
    // The name is copied because UpdateAllModifiers replaces HandleShape, which may free the shape
    // it came from. It stays empty for a shape that is neither linear nor angular, and then
    // nothing is written.
    std::string parameter;
    if (const auto* linear = dynamic_cast<const math::LinearHandleShapeDefinition*>(HandleShape.get())) {
        parameter = linear->UsesParameter;
    } else if (const auto* angular =
                   dynamic_cast<const math::AngularHandleShapeDefinition*>(HandleShape.get())) {
        parameter = angular->UsesParameter;
    }
    if (parameter.empty()) {
        return;
    }
    // The order matters: the symbol takes the value first, the handles then fetch its handle
    // shapes, and last this handle is placed from its new HandleShape.
    symbol->SetWithPrefix(parameter, value);
    UpdateAllModifiers();
    UpdateHandlePosition();
}

void SketchParametricSymbolModifier::OnBeginDragInternal(const PointerDragEvent& event) {
    // PointerRayInEngineering reads the stored pointer instead of taking an event, so it has to be
    // current before anything is measured.
    _pointer = event.Position;
    if (const items::SketchParametricSymbol* symbol = ParametricSymbol()) {
        // A full copy of the values from before the drag, which CancelDragging writes back.
        _oldDynamicProperties = symbol->DynamicProperties;
    }
    DisableOtherModifiers();
}

void SketchParametricSymbolModifier::OnEndDragInternal(const PointerDragEvent& event) {
    _pointer = event.Position;
    items::SketchParametricSymbol* symbol = ParametricSymbol();
    if (symbol == nullptr) {
        return;
    }
    const auto handles = SymbolHandles();
    // Graphics are removed from all the symbol's handles first, including any that have no
    // matching shape in the loop below.
    for (SketchParametricSymbolModifier* handle : handles) {
        handle->DestroyHandleDimension();
    }
    for (std::size_t i = 0; i < handles.size() && i < symbol->ParametricHandleShapes.size(); ++i) {
        handles[i]->HandleShape = symbol->ParametricHandleShapes[i];
        // Passing false builds the graphics from the parameter's stored value, not from the
        // pointer. HandleShape has to be assigned before this and before the placement.
        handles[i]->CreateHandleDimension(false);
        handles[i]->UpdateHandlePosition();
    }
    if (Environment() != nullptr) {
        // Recorded once per completed drag, after the last value is in the symbol; the moves in
        // between record nothing here.
        Environment()->RecordChange(*symbol);
    }
}

void SketchParametricSymbolModifier::CancelDragging() {
    if (items::SketchParametricSymbol* symbol = ParametricSymbol()) {
        // Every property of the snapshot is restored and reported, not just the dragged one. The
        // shapes are recalculated once afterwards, when all values are back, so no mix of old and
        // new values is drawn.
        for (const auto& [key, value] : _oldDynamicProperties.Items()) {
            symbol->DynamicProperties.insert_or_assign(key, value);
            symbol->PropertyChanged(key);
        }
        symbol->RecalculateShapesFromProperties(symbol->GetColor());
    }
    SketchItemModifier::CancelDragging();
}

// ---- the linear handle ----

double LinearHandleModifier::Distance(const math::LinearHandleShapeDefinition& linearHandle, bool fromDrag) const {
    if (!fromDrag) {
        return linearHandle._length;
    }
    const auto ray = PointerRayInEngineering();
    // Without a ray the current length is kept, so the drag does not jump to a limit.
    if (!ray) {
        return linearHandle._length;
    }
    const Vector3D axis = HandleAxes().Rotate(Vector3D(1, 0, 0));
    const Vector3D origin = HandleOrigin();
    const Vector3D p = ScreenToLineProjection(ray->first, ray->second, origin, axis) - origin;
    double d = p.Magnitude();
    // The magnitude has no sign, so a point on the far side of the origin is recognised by its
    // angle to the axis. A point 0.2 behind the origin gives -0.2, which a minimum of 0.5 then
    // raises to 0.5.
    if (Helper::AngleTo(p, axis) > kPi / 2) {
        d = -d;
    }
    d = std::min(d, linearHandle.Length1Maximum);
    // The minimum is applied last, so it wins if the limits ever cross.
    return std::max(d, linearHandle.Length1Minimum);
}

Vector3 LinearHandleModifier::PlaceDynamicHandle() {
    const auto* linear = dynamic_cast<const math::LinearHandleShapeDefinition*>(HandleShape.get());
    if (linear == nullptr || Item() == nullptr) {
        return transform().position();
    }
    // Read from right to left: the handle shape's placement within the symbol, then the symbol's
    // placement in the world. The point transformed below lies on the handle's x axis at the
    // stored length.
    const Matrix4D place = SymbolFrame(*Item(), true) * Transformation(linear->Rotation(), linear->Translation());
    return math::Extensions::ToSmallSceneCoordinates(place.Transform(Vector3D(Distance(*linear, false), 0, 0)));
}

void LinearHandleModifier::OnDragInternal(const PointerDragEvent& event) {
    _pointer = event.Position;
    const auto* linear = dynamic_cast<const math::LinearHandleShapeDefinition*>(HandleShape.get());
    if (linear == nullptr) {
        return;
    }
    // Steps of 0.005 m: twice the length rounded to centimetres, halved.
    const double value = math::RoundHalfEven(Distance(*linear, true) * 2.0, 2) / 2.0;
    // A measured 1.2337 doubles to 2.4674, rounds to 2.47 and halves to 1.235. WriteParameter
    // replaces HandleShape, so the raw pointer linear must not be used after this call.
    WriteParameter(math::FormatDouble(value) + " m");
}

// ---- the angular handle ----

double AngularHandleModifier::Angle(const math::AngularHandleShapeDefinition& angularHandle, bool fromDrag) const {
    if (!fromDrag) {
        return angularHandle._angle;
    }
    const auto ray = PointerRayInEngineering();
    if (!ray) {
        return angularHandle._angle;
    }
    const Matrix4D m = HandleAxes();
    // The handle's axes in the world: x is the axis of rotation, y is where the angle is zero, and
    // z shows which side of y the pointer is on.
    const Vector3D x = m.Rotate(Vector3D(1, 0, 0));
    const Vector3D y = m.Rotate(Vector3D(0, 1, 0));
    const Vector3D z = m.Rotate(Vector3D(0, 0, 1));
    const Vector3D origin = HandleOrigin();
    const Vector3D g = ScreenToCircleLineProjection(ray->first, ray->second, origin, x) - origin;
    const double along = Vector3D::Dot(z, g);
    const double sign = along > 0.0 ? 1.0 : (along < 0.0 ? -1.0 : 0.0);
    // The angle between y and g carries no side, so the z component supplies the sign. A pointer
    // at a right angle to y on the negative z side gives -90 degrees, which the next step turns
    // into 270.
    double a = Helper::AngleTo(y, g) * sign;
    if (a < 0.0) {
        a += 2.0 * kPi;
    }
    const double minimum = angularHandle.Angle1Minimum;
    const double maximum = angularHandle.Angle1Maximum;
    // With limits of 30 and 120 degrees, a pointer at 200 is 80 past the maximum and 190 short of
    // the minimum, so it takes 120. At 300 the distances are 180 and 90, so it takes 30.
    if (a > maximum) {
        // The nearer limit going round the full turn; a tie gives the minimum.
        a = a - maximum < minimum + 2.0 * kPi - a ? maximum : minimum;
    }
    // An angle between zero and the minimum goes to the minimum without comparing distances: 10
    // with a minimum of 30 becomes 30.
    if (a < minimum) {
        a = minimum;
    }
    return a;
}

Vector3 AngularHandleModifier::PlaceDynamicHandle() {
    const auto* angular = dynamic_cast<const math::AngularHandleShapeDefinition*>(HandleShape.get());
    if (angular == nullptr || Item() == nullptr) {
        return transform().position();
    }
    const double c = Angle(*angular, false);
    const Vector3D r = angular->Rotation();
    // The angle is added to the shape's x rotation, so the fixed point (0, 1, 0) swings about the
    // x axis. At angle zero the handle sits one unit along the shape's own y axis.
    const Matrix4D place =
        SymbolFrame(*Item(), true) * Transformation(Vector3D(r.X + c, r.Y, r.Z), angular->Translation());
    return math::Extensions::ToSmallSceneCoordinates(place.Transform(Vector3D(0, 1, 0)));
}

std::shared_ptr<const math::ShapeDefinition> AngularHandleModifier::RangeShape(double angle) {
    // The arc does not exceed half a turn. A larger angle is drawn as the rest of the full turn
    // with the y rotation reversed: 3π/2 gives an arc of π/2, while exactly π is still drawn as it
    // is.
    const bool small = angle <= kPi;
    return std::make_shared<math::RectangularTorusShapeDefinition>(
        1, small ? angle : 2.0 * kPi - angle, 1.0, 0.01, 0.5,
        small ? Vector3D(0, -kPi / 2, kPi) : Vector3D(0, kPi / 2, kPi), Vector3D(0, 0.5, 0));
}

void AngularHandleModifier::CreateHandleDimension(bool fromDrag) {
    // Earlier graphics go first, so repeated calls do not pile up arcs. They are also gone when
    // the handle shape turns out not to be angular.
    DestroyHandleDimension();
    const auto* angular = dynamic_cast<const math::AngularHandleShapeDefinition*>(HandleShape.get());
    if (angular == nullptr) {
        return;
    }
    CreateHandleDimensionComponent("Range", RangeShape(Angle(*angular, fromDrag)), angular->Rotation(),
                                   angular->Translation(), math::types::Color(0, 0, 1, 0.1F));
}

void AngularHandleModifier::UpdateShapeDefinitions() {
    const auto* angular = dynamic_cast<const math::AngularHandleShapeDefinition*>(HandleShape.get());
    if (angular == nullptr) {
        return;
    }
    // Replaces only the stored shapes, through references into the list. The objects in the scene
    // keep their old mesh until RecalculateMesh applies the new one.
    for (auto& [object, shape] : HandleDimensionComponents) {
        shape = RangeShape(Angle(*angular, false));
    }
}

void AngularHandleModifier::RecalculateMesh() {
    // Has to run first, because the loop below builds its meshes from the stored shapes.
    UpdateShapeDefinitions();
    const items::SketchParametricSymbol* symbol = ParametricSymbol();
    if (symbol == nullptr || symbol->services().MeshCache == nullptr || !HandleShape) {
        return;
    }
    // Existing objects get a new mesh, scale and place instead of being created again, so graphics
    // hidden by DisableOtherModifiers stay hidden during the drag.
    for (auto& [object, shape] : HandleDimensionComponents) {
        engine::SceneObject* shown = object.Get();
        if (shown == nullptr || shown->isDestroyed() || !shape) {
            continue;
        }
        auto result = symbol->services().MeshCache->GetSceneMeshResult(*shape, kDimensionQuality);
        shown->transform().setLocalScale(result.Scale);
        PlaceHandleDimension(*shown, *shape, HandleShape->Rotation(), HandleShape->Translation());
        if (auto* filter = shown->GetComponent<engine::MeshFilter>()) {
            filter->setSharedMesh(result.EngineMesh);
        }
    }
}

void AngularHandleModifier::OnDragInternal(const PointerDragEvent& event) {
    _pointer = event.Position;
    const auto* angular = dynamic_cast<const math::AngularHandleShapeDefinition*>(HandleShape.get());
    if (angular == nullptr) {
        return;
    }
    // Converts radians to degrees and rounds to the nearest whole one, with halves going to the
    // even neighbour: 47.6 becomes 48 and 44.5 becomes 44. As in the linear handle, the raw shape
    // pointer must not be used after WriteParameter.
    const double degrees = math::RoundHalfEven(Angle(*angular, true) * 57.29577951308232);
    WriteParameter(math::FormatDouble(degrees) + " deg");
}

}  // namespace qzr::sketches::modifiers
