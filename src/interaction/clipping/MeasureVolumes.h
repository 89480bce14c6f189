#pragma once

// The draggable parts of the measurement grid. A MeasureVolumeBehaviour is one corner box ("cube") of the
// grid: it becomes the active one while the camera stands inside its bounds, then puts the grid planes and
// the cut-out edges at its corner and hands its axis planes to itself. An AxisPlaneBehaviour is a plane the
// user drags to move a target (the grid) along the axes its Direction lets through, following the pointer
// in the plane that faces the camera. Both tell the grid above them that something moved through
// MeasureGridBehaviour::ObjectMoved.

#include <cstdint>

#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::clipping {

class MeasureVolumeBehaviour;

class AxisPlaneBehaviour final : public engine::Component {
public:
    // Per-axis factor of the movement: (1, 0, 0) moves the target along x only.
    math::types::Vector3 Direction{1.0F, 0.0F, 0.0F};
    // The layer of the plane while hidden; one the 3D view does not draw.
    std::int32_t DefaultLayer = 12;
    // What a drag moves.
    engine::SceneObject* MoveTarget = nullptr;

    MeasureVolumeBehaviour* ActiveVolume() const { return _activeVolume; }
    void SetActiveVolume(MeasureVolumeBehaviour* volume) { _activeVolume = volume; }
    // Layer 0 (drawn) when visible, DefaultLayer otherwise.
    void SetVisible(bool isVisible);

    // A drag with the primary button (0) through the camera of the press; `pressPoint` is the world point
    // where the pointer pressed on the plane. Other buttons do nothing. False when the drag did not start.
    bool OnBeginDrag(std::int32_t button, const math::types::Vector2& screen,
                     const math::types::Vector3& pressPoint, engine::Camera& camera);
    void OnDrag(std::int32_t button, const math::types::Vector2& screen);
    void OnEndDrag(std::int32_t button);
    bool Dragging() const { return _camera != nullptr; }

protected:
    void Start() override;
    void Update() override;

private:
    MeasureVolumeBehaviour* _activeVolume = nullptr;
    math::types::Vector3 _initialObjectPosition;
    math::types::ScenePlane _dragPlane;
    math::types::Vector3 _dragOffset;
    std::int32_t _currentLayer = -1;
    engine::Camera* _camera = nullptr;
};

class MeasureVolumeBehaviour final : public engine::Component {
public:
    // The cube follows `camera` each frame (none: only Follow moves it).
    explicit MeasureVolumeBehaviour(const IMainCameraInterface* camera) : _camera(camera) {}

    // The cube's corner in its local space.
    math::types::Vector3 CornerPoint;
    // The cube's size: its world box, centred on its object, is where the camera must stand for the cube
    // to be active.
    math::types::Vector3 Size;
    math::types::Bounds WorldBounds() const;
    engine::SceneObject* XCutOutEdge = nullptr;
    engine::SceneObject* YCutOutEdge = nullptr;
    engine::SceneObject* ZCutOutEdge = nullptr;
    AxisPlaneBehaviour* XAxisPlane = nullptr;
    AxisPlaneBehaviour* YAxisPlane = nullptr;
    AxisPlaneBehaviour* ZAxisPlane = nullptr;
    engine::SceneObject* XYPlane = nullptr;
    engine::SceneObject* XZPlane = nullptr;
    engine::SceneObject* ZYPlane = nullptr;
    bool CurrentlyActive = false;

    void SetVisible(bool visible);
    // Puts the planes and edges at the corner and takes the axis planes.
    void UpdateAxisAndPlanes();
    // One frame's check of the camera position (world).
    void Follow(const math::types::Vector3& camera);

protected:
    void Update() override;
    void LateUpdate() override;

private:
    const IMainCameraInterface* _camera;
    bool _needSendUpdate = false;
};

// Tells the grid above `object` (on it or a parent) that one of its parts moved.
void SendObjectMoved(engine::SceneObject& object);

}  // namespace qzr::interaction::clipping
