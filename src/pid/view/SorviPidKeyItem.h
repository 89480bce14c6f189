#pragma once

// The colour key of a sheet: the rectangles that show a colour and the texts that name it. Each carries
// the sheet colour of its object, so the key is coloured with the sheet. A new key follows the pointer
// until it is put down (a rectangle when the left button is released, growing with the drag up to
// 100 × 20; a text when the left button is pressed); after that the user drags it.

#include <string>

#include "engine/scene/Component.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class Camera;
class FontLibrary;
class MeshGraphic;
class RectTransform;
class SceneObject;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::math::types {
struct Color;
}

namespace qzr::pid {

class SorviPidElementContainer;
class SorviPidKeyTextItem;

// A colour rectangle of the key.
class SorviPidKeyItem : public engine::Component {
public:
    using Vector2 = math::types::Vector2;
    static constexpr float MaxWidth = 100.0F;
    static constexpr float MaxHeight = 20.0F;

    // Shown while a new key text follows the pointer (may be null).
    engine::SceneObject* DragOpaqueImage = nullptr;
    // The drawable whose colour the key shows (a rectangle's fill, a text's letters).
    engine::MeshGraphic* Graphic = nullptr;

    bool IsStartPositioning() const { return _isStartPositioning; }
    // Moves by the sheet distance between two screen points (resizing first when asked).
    void UpdatePosition(const Vector2& position, const Vector2& delta, engine::Camera& camera, bool resize);
    // The point of the key's rectangle under a screen point, by the camera.
    Vector2 DetermineCameraBasedCanvasPosition(const Vector2& mousePosition, engine::Camera& camera) const;
    virtual void UpdatePosition(const Vector2& currentPosition, const Vector2& previousPosition,
                                const Vector2& scale, bool resize);
    void Resize(const Vector2& currentPosition, const Vector2& previousPosition, const Vector2& scale);
    // Ends the pointer following when its kind's condition holds.
    virtual void TryStopPositioning();
    // The user's drag of a key that is put down, as the sheet in front reports it: a left press on the key,
    // then each move of the pointer, then the release. Beginning and ending a drag do nothing of their own.
    virtual void OnDrag(const Vector2& position, const Vector2& delta, engine::Camera& camera);
    virtual void OnEndDrag() {}
    virtual void OnBeginDrag() {}

    engine::RectTransform* Rect() const { return _rectTransform; }
    // A new colour rectangle (10 × 10, its top left corner at the world point) or key text of the sheet,
    // registered with the container; its rectangle carries a new identifier.
    static SorviPidKeyItem* CreateColorRect(SorviPidElementContainer& container, const Vector2& world,
                                            const math::types::Color& color);
    // The key text's face comes from `fonts`, which outlive it.
    static SorviPidKeyTextItem* CreateKeyText(SorviPidElementContainer& container, engine::FontLibrary& fonts,
                                              const Vector2& world, const std::string& text,
                                              const math::types::Color& color);
    // Runs the pointer following of one frame (the component's update).
    void UpdateStartPositioning();
    void SetCamera(engine::Camera* camera) { _sorviPidCamera = camera; }

protected:
    void Awake() override;
    void Update() override;
    void MoveBy(const Vector2& currentPosition, const Vector2& previousPosition, const Vector2& scale);
    // Turns the pointer's press, moves and release over the sheet in front into the drag events.
    void FollowPointerDrag();
    // The screen point lies on the key's rectangle.
    bool IsUnder(const Vector2& mousePosition) const;

    engine::RectTransform* _rectTransform = nullptr;
    bool _isStartPositioning = true;
    engine::Camera* _sorviPidCamera = nullptr;
    Vector2 _previousPosition{0.0F, 0.0F};
    Vector2 _startLocalPosition{0.0F, 0.0F};
    Vector2 _currentLocalPosition{0.0F, 0.0F};
    Vector2 _baseSize{0.0F, 0.0F};
    // A left press on the key, and whether the pointer has moved from it since.
    bool _pressed = false;
    bool _dragging = false;
    Vector2 _pressPosition{0.0F, 0.0F};
    Vector2 _lastDragPosition{0.0F, 0.0F};
};

// A text of the key.
class SorviPidKeyTextItem final : public SorviPidKeyItem {
public:
    // The key's display text.
    engine::TextGraphic* TextField = nullptr;

    void UpdatePosition(const Vector2& currentPosition, const Vector2& previousPosition, const Vector2& scale,
                        bool resize) override;
    void TryStopPositioning() override;
};

}  // namespace qzr::pid
