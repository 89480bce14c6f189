#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {

class IEventSystemRaycaster;
struct RayHitInfo;

// One frame's pointer movement as the camera controllers and the 2D views read it.
struct Gesture {
    enum class MoveMode : std::int32_t { None = 0, Rotate = 1, Pan = 2, Zoom = 3 };

    Gesture() = default;
    Gesture(float deltaX, float deltaY, float zoom, math::types::Vector2 zoomPosition,
            math::types::Vector2 panPosition, math::types::Vector2 rotatePosition, MoveMode mode,
            bool shouldCameraMove, bool slowMotion)
        : ShouldCameraMove(shouldCameraMove),
          DeltaX(deltaX),
          DeltaY(deltaY),
          Zoom(zoom),
          Mode(mode),
          ZoomPosition(zoomPosition),
          PanPosition(panPosition),
          RotatePosition(rotatePosition),
          SlowMotion(slowMotion) {}

    // Meant for the camera (false while the pointer works on something else).
    bool ShouldCameraMove = false;
    float DeltaX = 0.0F;
    float DeltaY = 0.0F;
    // Wheel or pinch zoom of the frame.
    float Zoom = 0.0F;
    MoveMode Mode = MoveMode::None;
    // Screen pixels from the bottom left.
    math::types::Vector2 ZoomPosition;
    math::types::Vector2 PanPosition;
    math::types::Vector2 RotatePosition;
    bool SlowMotion = false;
};

// What one raycaster of the event system found under the pointer; the best result of all raycasters is
// the object the pointer is over.
struct RaycastResult {
    engine::SceneObject* gameObject = nullptr;
    IEventSystemRaycaster* module = nullptr;
    float distance = 0.0F;
    // Higher ranks first; then the nearer distance.
    float depth = 0.0F;
    math::types::Vector3 worldPosition;
    math::types::Vector3 worldNormal;
    math::types::Vector2 screenPosition;
    // The model's hit behind the result, when the raycaster picked the model: whoever acts on the event
    // (the selection) takes it from here instead of casting the same ray again.
    std::shared_ptr<const RayHitInfo> modelHit;
};

// The pointer event of a press, release, drag or click on the view.
struct PointerEventData {
    // 0 left, 1 right, 2 middle.
    int button = 0;
    int clickCount = 1;
    // The pointer moved beyond the drag threshold between press and release.
    bool dragging = false;
    math::types::Vector2 position;
    // What lies under the pointer, when the event system's raycasters were asked.
    std::optional<RaycastResult> pointerCurrentRaycast;
};

}  // namespace qzr::interaction
