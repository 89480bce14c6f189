#pragma once

// The handles of a parametric symbol's parameters. A symbol definition binds some parameters to handle
// shapes: a length along an axis (linear) or an angle about an axis (angular), each with its limits. Each
// such shape gets one handle; dragging it writes the parameter, the symbol draws itself again and every
// handle of the symbol follows its new shape. An angular handle shows the opening angle as a faint arc.
// Lengths move in steps of 0.005 m and angles in whole degrees; each completed drag is one undo step.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/ShapeDefinition.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/modifiers/SketchItemModifier.h"

namespace qzr::math {
class AngularHandleShapeDefinition;
class LinearHandleShapeDefinition;
}  // namespace qzr::math

namespace qzr::sketches::items {
class SketchParametricSymbol;
}

namespace qzr::sketches::modifiers {

class SketchParametricSymbolModifier : public SketchItemModifier {
public:
    // The symbol's handle shape this handle edits.
    std::shared_ptr<const math::ShapeDefinition> HandleShape;
    // The dimension graphics of the handle and the shape each one shows.
    // (They sit below the symbol, which may go before its handles.)
    std::vector<std::pair<engine::Ref<engine::SceneObject>, std::shared_ptr<const math::ShapeDefinition>>>
        HandleDimensionComponents;

    // The item when it is a parametric symbol.
    items::SketchParametricSymbol* ParametricSymbol() const;
    bool SupportsDragEvents() const { return true; }
    bool SupportsPointerClick() const { return true; }
    Vector3 Direction() const override { return Vector3::right; }
    // The handle sits where its parameter puts it, so it is never hidden for facing away.
    bool SupportsBackFaceCulling() const override { return false; }

    // The handle's world position becomes PlaceDynamicHandle().
    void UpdateHandlePosition();
    virtual Vector3 PlaceDynamicHandle() { return Vector3::zero; }
    virtual void CreateHandleDimension(bool /*fromDrag*/) {}
    virtual void RecalculateMesh() {}
    virtual void UpdateShapeDefinitions() {}
    // Gives every handle of the symbol its handle shape anew (both in the order of the symbol's handle
    // shapes) and rebuilds its dimension graphics.
    void UpdateAllModifiers();
    // Only this handle's dimension graphics stay visible.
    void DisableOtherModifiers();
    void DestroyHandleDimension();
    // Puts the symbol's attribute values of the drag's start back and draws it again.
    void CancelDragging() override;

    // The symbol frame: a turn about the engineering vertical by the symbol's scene y angle and, with the
    // translation, the symbol's position in engineering coordinates.
    static math::Matrix4D SymbolFrame(const items::SketchItem& symbol, bool withTranslation);
    // The point of the line through `position` along `direction` nearest to the ray (engineering
    // coordinates).
    static math::Vector3D ScreenToLineProjection(const math::Vector3D& origin, const math::Vector3D& ray,
                                                 const math::Vector3D& position,
                                                 const math::Vector3D& direction);
    // Where the ray meets the plane through `position` normal to `direction`, taken to the circle of
    // radius 0.1 about `position` in that plane; `position` when the ray runs along the plane.
    static math::Vector3D ScreenToCircleLineProjection(const math::Vector3D& origin, const math::Vector3D& ray,
                                                       const math::Vector3D& position,
                                                       const math::Vector3D& direction);
    static math::Vector3D ClosestPointToCircle(const math::Vector3D& point, const math::Vector3D& circleCenter,
                                               const math::Vector3D& circleNormal, double circleRadius);

protected:
    void OnBeginDragInternal(const PointerDragEvent& event) override;
    void OnEndDragInternal(const PointerDragEvent& event) override;
    void OnDestroy() override;

    // The handle origin in the world (engineering coordinates): the symbol frame applied to the handle
    // shape's translation.
    math::Vector3D HandleOrigin() const;
    // The turn of the handle's own axes in the world: the symbol's turn times the handle shape's.
    math::Matrix4D HandleAxes() const;
    // The camera ray through the pointer as engineering origin and direction; none without a camera.
    std::optional<std::pair<math::Vector3D, math::Vector3D>> PointerRayInEngineering() const;
    // The parametric symbol handles of the same symbol beside this one, in the order they were made.
    std::vector<SketchParametricSymbolModifier*> SymbolHandles() const;
    // Writes the parameter the handle drives and lets every handle follow the new shapes.
    void WriteParameter(const std::string& value);
    // A dimension graphic in the symbol's frame: the shape turned by `rotation` and moved by
    // `translation` (the handle shape's placement), drawn in `color`.
    engine::SceneObject* CreateHandleDimensionComponent(const std::string& caption,
                                                        std::shared_ptr<const math::ShapeDefinition> shape,
                                                        const math::Vector3D& rotation,
                                                        const math::Vector3D& translation,
                                                        const math::types::Color& color);
    // Places a dimension graphic in the symbol's frame: the shape turned by `rotation`, moved by
    // `translation`.
    static void PlaceHandleDimension(engine::SceneObject& object, const math::ShapeDefinition& shape,
                                     const math::Vector3D& rotation, const math::Vector3D& translation);

    Vector2 _pointer;

private:
    descriptors::DynamicPropertyMap _oldDynamicProperties;
};

// Drags a length along the handle's x axis, clamped to the handle's limits.
class LinearHandleModifier final : public SketchParametricSymbolModifier {
public:
    // From a drag, the pointer's distance along the axis from the handle origin (negative behind it),
    // held within the limits; else the parameter's value now.
    double Distance(const math::LinearHandleShapeDefinition& linearHandle, bool fromDrag) const;
    // On the handle's x axis at the parameter's length.
    Vector3 PlaceDynamicHandle() override;

protected:
    void OnDragInternal(const PointerDragEvent& event) override;
};

// Drags an angle about the handle's x axis, measured from its y axis towards its z axis, within its limits.
class AngularHandleModifier final : public SketchParametricSymbolModifier {
public:
    // Radians. From a drag, the pointer's angle on the handle's circle, taken to the nearer limit across
    // the full turn when it lies beyond them; else the parameter's value now.
    double Angle(const math::AngularHandleShapeDefinition& angularHandle, bool fromDrag) const;
    // One unit from the handle origin, turned by the parameter's angle about the handle's x axis.
    Vector3 PlaceDynamicHandle() override;
    // The faint blue arc of the opening angle.
    void CreateHandleDimension(bool fromDrag) override;
    void RecalculateMesh() override;
    void UpdateShapeDefinitions() override;
    // The arc of an opening angle (radians), in the handle's own frame.
    static std::shared_ptr<const math::ShapeDefinition> RangeShape(double angle);

protected:
    void OnDragInternal(const PointerDragEvent& event) override;
};

}  // namespace qzr::sketches::modifiers
