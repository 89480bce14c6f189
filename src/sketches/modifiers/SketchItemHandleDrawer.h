#pragma once

// Draws the handles of the selected item for the edit mode: one handle object per direction the item's
// handle behaviour allows, each a small box drawn through the shared mesh cache like the items' solids,
// placed beside the item's bounds and turned as its kind asks, and sized when it is made to a few
// millimetres on the screen. Handles facing away from the camera are hidden while not dragged (not on a
// display without a mouse); the open sketch view owns one drawer. The handles of routing items (pipes,
// ducts, trays, their nodes) are made by the drawer's RoutingHandleDrawer into the same list.

#include <memory>
#include <optional>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Vector3.h"
#include "sketches/modifiers/ModifierInformation.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::sketches::items {
class BoxRenderInformation;
class SketchItem;
class SketchRoutingHandleBehaviour;
}  // namespace qzr::sketches::items

namespace qzr::sketches::modifiers {

class IModifierEnvironment;
class SketchItemModifier;
class SketchModifierTarget;

// Where a routing item's handle goes: the distance along the handle's direction from its start point to
// where it clears the item's box (the box in the item's own axes, the offset and direction turned into
// them). Inside the box, the face ahead; outside with the box ahead, the far face (the near one with
// `reverse`); with the box behind, minus the distance to it; 0 when the line misses the box.
float CalculateHandleOffset(const math::types::Bounds& box, bool reverse,
                            const math::types::Vector3& localHandleOffset,
                            const math::types::Vector3& localDirection);

class SketchItemHandleDrawer;

// The handles of a routing element: one per handler its behaviour lists for the edit mode, a section's
// scale handles made by its end nodes' behaviours; they go into the owning drawer's Handles.
class RoutingHandleDrawer {
public:
    explicit RoutingHandleDrawer(SketchItemHandleDrawer& drawer) : _drawer(&drawer) {}
    void CreateHandles(items::SketchItem& item, items::SketchEditMode mode,
                       const items::SketchRoutingHandleBehaviour& behaviour,
                       const std::shared_ptr<SketchModifierTarget>& target);

private:
    SketchItemHandleDrawer* _drawer;
};

class SketchItemHandleDrawer {
public:
    // The edge of a handle's box before it is sized for the screen, metres.
    static constexpr float kHandleSize = 0.15F;
    // The edge a handle gets on the screen, and how far its box may grow or shrink for it.
    static constexpr float kHandleSizeInMM = 5.0F;
    static constexpr float kMinHandleScale = 0.05F;
    static constexpr float kMaxHandleScale = 5.0F;
    // A handle's colour, and the colours of the axis looks a handle may be given (x red, y green, z blue).
    static constexpr math::types::Color kHandleColour{1.0F, 0.8F, 0.0F, 1.0F};
    static math::types::Color LookColour(const SketchItemModifier& handle);

    SketchItemHandleDrawer(engine::SceneObject& parent, items::SketchRenderServices services,
                       IModifierEnvironment& environment)
        : _parent(&parent), _services(services), _environment(&environment) {}
    ~SketchItemHandleDrawer() { DestroyHandles(); }
    SketchItemHandleDrawer(const SketchItemHandleDrawer&) = delete;
    SketchItemHandleDrawer& operator=(const SketchItemHandleDrawer&) = delete;

    // The handles of the sketch controller's edit mode for the item, in place of those drawn before: the
    // directional ones, then the kind's additional ones; none for a mode without handles or an item
    // without a target.
    void CreateHandles(items::SketchItem& item, items::SketchEditMode editMode,
                       std::shared_ptr<SketchModifierTarget> target);
    // One handle per default direction that the item's handle behaviour offers in the mode.
    void CreateDirectionalHandles(items::SketchItem& item, const std::shared_ptr<SketchModifierTarget>& target);
    // The kind's additional handles (a symbol's parameter handles), which place themselves.
    void CreateAdditionalHandles(items::SketchItem& item, const std::shared_ptr<SketchModifierTarget>& target);
    // The handle of the direction: the one Handles has already (whatever its item and mode), else one the
    // behaviour makes for `mode` (None: the edit mode the handles are drawn for); placed, sized for the
    // screen and placed again. Null when the behaviour offers none.
    SketchItemModifier* CreateHandle(items::SketchItem& item, const math::types::Vector3& direction,
                                     items::SketchEditMode mode, const std::shared_ptr<SketchModifierTarget>& target);
    // Places the handle just outside the face of the bounds its direction points to (the first axis of the
    // direction not within 0.0001 of 0), clear of them by its largest half extent, then lets its kind
    // adjust the place.
    void RepositionHandle(math::types::Bounds bounds, const math::types::Vector3& direction,
                          SketchItemModifier& modifier);
    void DestroyHandles();
    // Places every handle of the item beside its bounds again.
    void RepositionHandles(items::SketchItem& item);
    void SetHandlesVisible(bool visible);
    // Hides each handle not being dragged whose look direction points away from the camera.
    void UpdateBackFaceCulling(const math::types::Vector3& cameraPosition);

    const std::vector<SketchItemModifier*>& Handles() const { return _handles; }
    // The edit mode the handles are drawn for: the sketch controller's when CreateHandles was called.
    items::SketchEditMode editMode = items::SketchEditMode::None;
    // The largest half extent of the handle's box, as sized for the screen.
    float MaxExtent(const SketchItemModifier& handle) const;
    // The wanted edge on the screen, pixels: the millimetres at the screen's dots per inch (96 when it
    // reports none), 1.2 times as many on a display without a mouse.
    static float HandleSizeInPixels();

private:
    friend class RoutingHandleDrawer;
    // `startOffset`: where a routing handle starts from, relative to the item's position.
    void AddHandle(SketchItemModifier& handle, items::SketchItem& item, const math::types::Vector3& direction,
                   const std::shared_ptr<SketchModifierTarget>& target,
                   std::optional<math::types::Vector3> startOffset = std::nullopt);
    engine::SceneObject* MakeGuidePlane(SketchItemModifier& handle);
    void Place(SketchItemModifier& handle, items::SketchItem& item);
    // Colours the handle's box by the look its handle was given.
    void ShowLook(SketchItemModifier& handle);
    // Scales the handle's box until its edge shows at HandleSizeInPixels.
    void FitToScreen(SketchItemModifier& handle);

    engine::SceneObject* _parent;
    items::SketchRenderServices _services;
    IModifierEnvironment* _environment;
    std::vector<SketchItemModifier*> _handles;
    // Beside each handle: the scale of its box and the box's solid.
    std::vector<float> _scales;
    std::vector<items::BoxRenderInformation*> _boxes;
    std::vector<std::optional<math::types::Vector3>> _startOffsets;
    bool _visible = true;
    // The item's position and rotation, handed to each handle's own placing.
    AxisAngle _axisAngle;
    RoutingHandleDrawer _routingHandleDrawer{*this};
};

}  // namespace qzr::sketches::modifiers
