#pragma once

// Draws the handles of the selected item for the edit mode: one handle object per direction the item's
// handle behaviour allows, each a small box drawn through the shared mesh cache like the items' solids,
// placed beside the item's bounds and turned as its kind asks. Handles facing away from the camera are
// hidden while not dragged; the open sketch view owns one drawer.

#include <memory>
#include <vector>

#include "math/types/Vector3.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::modifiers {

class IModifierEnvironment;
class SketchItemModifier;
class SketchModifierTarget;

class SketchHandleDrawer {
public:
    // The edge of a handle's box, metres.
    static constexpr float kHandleSize = 0.15F;

    SketchHandleDrawer(engine::SceneObject& parent, items::SketchRenderServices services,
                       IModifierEnvironment& environment)
        : _parent(&parent), _services(services), _environment(&environment) {}
    ~SketchHandleDrawer() { DestroyHandles(); }
    SketchHandleDrawer(const SketchHandleDrawer&) = delete;
    SketchHandleDrawer& operator=(const SketchHandleDrawer&) = delete;

    // The handles of the mode for the item, in place of those drawn before; none for a mode without handles
    // or an item without a target.
    void DrawHandles(items::SketchItem& item, items::SketchEditMode mode,
                     std::shared_ptr<SketchModifierTarget> target);
    void DestroyHandles();
    // Places every handle of the item beside its bounds again.
    void RepositionHandles(items::SketchItem& item);
    void SetHandlesVisible(bool visible);
    // Hides each handle not being dragged whose look direction points away from the camera.
    void UpdateBackFaceCulling(const math::types::Vector3& cameraPosition);

    const std::vector<SketchItemModifier*>& Handles() const { return _handles; }

private:
    void Place(SketchItemModifier& handle, items::SketchItem& item);

    engine::SceneObject* _parent;
    items::SketchRenderServices _services;
    IModifierEnvironment* _environment;
    std::vector<SketchItemModifier*> _handles;
    bool _visible = true;
};

}  // namespace qzr::sketches::modifiers
