#pragma once

// The handles of a selected sketch item share the drag life cycle of SketchItemModifier (the item's frame
// and the other handles hidden, the cursor told, the minimap hidden, Escape cancels). A drag fills a
// modifier information record and hands it to the item's modifier target. The handles themselves are in
// SketchItemHandles.h.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "math/types/Bounds.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/modifiers/ModifierInformation.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::sketches::items {
class SketchItem;
}
namespace qzr::sketches::routing {
class RoutingPreviewSection;
}

namespace qzr::sketches::modifiers {

class IModifierEnvironment;
class SketchModifierTarget;

enum class PointerButton : std::uint8_t { Left, Right, Middle };

// One pointer event of a drag on a handle, as the event layer sends it.
struct PointerDragEvent {
    Vector2 Position;
    PointerButton Button = PointerButton::Left;
};

// The point of the line through `start` along `direction` nearest to the ray; `start` when the ray runs
// parallel to the line or the direction is zero.
Vector3 ScreenToLineProjection(const math::types::Ray& ray, const Vector3& start, const Vector3& direction);

// A two-point guide line the handle drawer shows while a handle is dragged.
struct GuideLine {
    bool Enabled = false;
    std::array<Vector3, 2> Points{};
};

// Picked before the items (priority 5 against their 4), so that a handle inside an item's bounds is hit.
class SketchItemModifier : public engine::Component,
                           public interaction::ISelectionPriority,
                           public items::INonBoundingBoxedObject {
public:
    static constexpr std::uint32_t kSelectionPriority = 5;

    // The handle drawer calls it on each new handle.
    virtual void Initialise(items::SketchItem& item, const Vector3& direction);
    // What the handle works through: the sketch's environment and the item's modifier target.
    void Attach(IModifierEnvironment& environment, std::shared_ptr<SketchModifierTarget> target);
    // Called by the drawer every time it has placed the handle; `bounds` are the item's.
    virtual void HandleSpecialPositioning(Bounds& /*bounds*/, const Vector3& /*direction*/,
                                          const AxisAngle& /*axisAngle*/) {}
    // Whether the snap cursor may show for the hovered item (null: no item) while this handle is dragged.
    virtual bool CanSnapping(const items::SketchItem* hoveringItem) const;
    virtual void CancelDragging();
    // Gives the handle the look of its direction where its kind shows one; the handles of the other kinds
    // keep the plain handle colour.
    virtual void InitialiseHandleObject() {}

    // The event layer's drag calls.
    void OnBeginDrag(const PointerDragEvent& event);
    void OnDrag(const PointerDragEvent& event);
    void OnEndDrag(const PointerDragEvent& event);

    virtual Vector3 Direction() const = 0;
    virtual Vector3 HandleLookDirection() const { return Direction(); }
    virtual bool SupportsBackFaceCulling() const { return _supportsBackFaceCulling; }
    virtual void setSupportsBackFaceCulling(bool value) { _supportsBackFaceCulling = value; }
    std::uint32_t SelectionPriority() const override { return kSelectionPriority; }
    // Whether the handle is drawn now (not hidden for facing away or during another handle's drag).
    bool Shown() const;
    bool IsDragging() const { return _isDragging; }
    items::SketchItem* Item() const { return _item; }
    // A scene camera casts the pointer's rays; without one no drag changes the item.
    bool HasSceneCamera() const;
    items::SketchEditMode Mode = items::SketchEditMode::None;
    // Settings of the handle's template: whether the handle is kept from being destroyed and a free
    // priority value; nothing in the sketch reads them.
    bool IsDestructionProtected = false;
    std::uint32_t Priority = 0;
    // Gives the handle the look of an axis direction: the handle drawer colours the handle's box by the
    // direction's axis (the drawer's boxes take the place of a HandleDirectionSetter's axis pictures).
    void InitialiseHandleLook(const Vector3& direction);
    const std::optional<Vector3>& LookDirection() const { return _lookDirection; }
    const GeneralModifierInformation* ModInfo() const { return _modInfo.get(); }

protected:
    SketchItemModifier();
    void Update() override;
    virtual void OnBeginDragInternal(const PointerDragEvent& /*event*/) {}
    virtual void OnDragInternal(const PointerDragEvent& /*event*/) {}
    virtual void OnEndDragInternal(const PointerDragEvent& /*event*/) {}

    IModifierEnvironment* Environment() const { return _environment; }
    SketchModifierTarget* Target() const { return _target.get(); }
    bool HasRenderInformation() const;

    std::unique_ptr<GeneralModifierInformation> _modInfo;
    bool _isDragging = false;

private:
    items::SketchItem* _item = nullptr;
    IModifierEnvironment* _environment = nullptr;
    std::shared_ptr<SketchModifierTarget> _target;
    bool _supportsBackFaceCulling = true;
    std::optional<Vector3> _lookDirection;
};

}  // namespace qzr::sketches::modifiers
