#pragma once

// The 3D cursor of the sketch workspace. Every frame while sketch mode is on it casts the camera's ray
// through the mouse into the scene with the program's picking, takes what lies under the mouse (a handle
// before anything else, then the nearest hit of the highest priority: a sketch item or a model object),
// places the cursor on the hit surface and shows it only where an item of the create type can be made or a
// dragged handle can snap; then it runs the steps the handles queued for this frame. A press on a shown
// handle drags that handle (the camera and the selection stand still meanwhile); a left click in create
// mode makes an item at the cursor, a right click ends create mode.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/picking/ObjectInfo.h"
#include "math/types/Color.h"
#include "math/types/Ray.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/modifiers/IModifierEnvironment.h"

namespace qzr::engine {
class Camera;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::interaction {
class IMainCameraInterface;
class RaycastManager;
}  // namespace qzr::interaction
namespace qzr::sketches::items {
class SketchItem;
}
namespace qzr::sketches::modifiers {
class SketchItemModifier;
}

namespace qzr::sketches::edit {

class SketchCursorColorizer;
class SketchCursorScaler;

// The screen layer over the 3D view while create mode is on, so that a click there makes an item; the
// window shows it as the view's cross pointer.
class ISketchBackgroundCanvas {
public:
    virtual ~ISketchBackgroundCanvas() = default;
    virtual void SetActive(bool shown) = 0;
    virtual bool ActiveSelf() const = 0;
};

class SketchCursorController final : public engine::Component {
public:
    // How far the pointer must move from the press on a handle before it drags it, in pixels.
    static constexpr float kDragThresholdPixels = 3.0F;
    // How many hits along the ray are looked at for a handle.
    static constexpr int kMaxHits = 64;

    // `raycasts` and `camera` outlive the cursor.
    SketchCursorController(interaction::RaycastManager* raycasts, interaction::IMainCameraInterface* camera);
    ~SketchCursorController() override;

    // The hover state of this frame.
    bool Found() const { return _found; }
    // The sketch element under the mouse, or null.
    interaction::ISketchElement* CurrentHoveringSketchElement() const { return _hovered.LiveSketchObject(); }
    // That element as a sketch item (the one the hovered handle belongs to is not meant), or null.
    items::SketchItem* HoveredItem() const;
    // The handle under the mouse, or null.
    modifiers::SketchItemModifier* HoveredHandle() const;
    const interaction::ObjectInfo& HoveredObject() const { return _hovered; }
    model::elements::ElementIdentifier CurrentHoveringElementId() const { return _hoveredId; }
    math::types::Vector3 CurrentNormal() const { return _normal; }
    bool CursorVisible() const { return _visible; }
    // Where the cursor stands: the hit of this frame.
    math::types::Vector3 SnapPosition() const { return _cursorPosition; }
    // The hit of this frame; else the floor plane under the mouse; else 3 units along the ray.
    math::types::Vector3 CursorPosition() const;

    // The handle being dragged; set and cleared by the handles.
    modifiers::SketchItemModifier* CurrentPositioner = nullptr;
    modifiers::ModifierOperations& Operations() { return _operations; }

    // Create mode: the kind the next click makes; None is no create mode.
    items::SketchItemType CreateType() const { return _createType; }
    void SetCreateType(items::SketchItemType type) { _createType = type; }
    // Whether an item of the kind may be made on the hovered object; unset allows every object.
    std::function<bool(items::SketchItemType, const interaction::ObjectInfo&)> CanCreate;
    // Makes an item of the kind at the point as the menu does (it selects it and records the step).
    std::function<void(items::SketchItemType, const math::types::Vector3&)> CreateItem;
    // Makes an item of the kind at the point that is only shown: not selected, no undo step, not saved.
    std::function<items::SketchItem*(items::SketchItemType, const math::types::Vector3&)> CreatePreview;
    // The end of a drag of a create kind into the view: in create mode, an item at the cursor, and create
    // mode ends unless Ctrl is held.
    void CreateItemFromDrag();
    // The preview of the create kind at the point while such a drag runs; null outside create mode or
    // when the kind makes none.
    items::SketchItem* CreatePreviewItem(const math::types::Vector3& position);
    // Ends create mode (the sketch controller's DeactivateCreateMode).
    std::function<void()> EndCreateMode;
    // The layer shown during create mode (the sketch controller shows and hides it); none without a
    // window.
    ISketchBackgroundCanvas* SketchBackgroundCanvas = nullptr;
    // The template of the cursor object: makes one under the given parent whose first child is the cursor's
    // frame and whose second child its image, with a SketchCursorColorizer on it; null (or unset) when no
    // cursor can be drawn.
    std::function<engine::SceneObject*(engine::SceneObject& parent)> CreateCursorTemplate;
    // The cursor object: made from the template under this component's object on first use, with a
    // SketchCursorScaler added and its image coloured green; null while the template makes none.
    engine::SceneObject* CreateCursor();
    // The cursor object made so far, or null.
    engine::SceneObject* CursorObject() const;
    // Colours the cursor's image (the cursor object's SketchCursorColorizer).
    void ChangeCursorColor(const math::types::Color& color);
    // Hides the cursor object.
    void ResetCreateCursor();
    // A screen update after a visible change.
    std::function<void()> Redraw;

    // The pointer over the 3D view: screen pixels from the bottom left. A press on a shown handle takes the
    // drag (true); the handle gets its drag calls once the pointer has moved past the threshold.
    bool PointerDown(const math::types::Vector2& position, int button);
    void PointerMove(const math::types::Vector2& position);
    void PointerUp(const math::types::Vector2& position);
    // A click that was no drag: in create mode the left button makes an item, the right one ends the mode.
    void PointerClick(const math::types::Vector2& position, int button, bool dragging);
    bool DraggingHandle() const { return _dragged != nullptr; }

    // One frame of the cursor with the mouse at `mouse`: the hover state, the cursor object placed on the
    // hit surface and shown or hidden; then the queued handle steps.
    void ShowCursor(const math::types::Vector2& mouse);
    // The same along a given ray (none: the mouse is over no view).
    void ShowCursor(const std::optional<math::types::Ray>& ray);
    // The camera's ray through a screen point; none without a camera.
    std::optional<math::types::Ray> RayThrough(const math::types::Vector2& position) const;
    engine::Camera* SceneCamera() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Hover(const math::types::Ray& ray);
    // An item of the create type at the point; create mode ends unless Ctrl is held.
    void CreateSketchItem(const math::types::Vector3& position);
    void ApplyVisibility();
    void EndDrag(const math::types::Vector2& position);

    interaction::RaycastManager* _raycasts;
    interaction::IMainCameraInterface* _camera;
    modifiers::ModifierOperations _operations;
    items::SketchItemType _createType = items::SketchItemType::None;

    std::optional<math::types::Ray> _ray;
    bool _found = false;
    interaction::ObjectInfo _hovered;
    engine::SceneObject* _hoveredHandleObject = nullptr;
    core::OwnerToken _hoveredHandleLifetime;
    model::elements::ElementIdentifier _hoveredId;
    math::types::Vector3 _normal;
    math::types::Vector3 _cursorPosition;
    math::types::Vector3 _previousCursorPosition;
    bool _visible = false;

    // The handle pressed and, once past the threshold, dragged.
    modifiers::SketchItemModifier* _pressed = nullptr;
    core::OwnerToken _pressedLifetime;
    modifiers::SketchItemModifier* _dragged = nullptr;
    math::types::Vector2 _pressPosition;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _cameraHalt;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _selectionHalt;
    std::optional<std::uint64_t> _downToken;
    std::optional<std::uint64_t> _clickToken;

    engine::SceneObject* _createCursor = nullptr;
    core::OwnerToken _createCursorLifetime;
    SketchCursorColorizer* _createCursorColorizer = nullptr;
    SketchCursorScaler* _createCursorScaler = nullptr;
};

}  // namespace qzr::sketches::edit
