#pragma once

// The base of the camera movement controllers (orbit, free flight, VR): it applies a gesture (mouse look,
// then keyboard movement), moves and turns the camera container and fits the camera to boxes.

#include <string>

#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/input/Gesture.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "math/types/Rect.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {

class CameraZoomer;
class IMainCameraInterface;

class CameraController : public engine::Component {
public:
    // Scene units per second of keyboard movement.
    static constexpr float Speed = 15.0F;

    virtual std::string Name() const = 0;
    // Centres the view on the box, each controller in its own way.
    virtual void MoveToSelection(const math::types::Bounds& box) = 0;
    virtual void OnSwitchTo(CameraController* previous) = 0;
    virtual void OnSwitchOut() = 0;
    virtual void Move(const Gesture& gesture);
    virtual void UpdatePosition(const math::types::Vector3& position);
    virtual void UpdateRotation(const math::types::Quaternion& rotation);
    virtual void HandleMouseLook(const Gesture& gesture) = 0;
    virtual void HandleKeyboardMovement();

    // The zoomer on this scene object, shared by every controller; made on first use.
    CameraZoomer& Zoomer();
    float DistanceToTarget() const;

    // One pass of fitting the camera to the box; each returns the relative correction |d1 - |d0|| / d1 of
    // the camera's distance to the box centre.
    float Fit(const math::types::Bounds& box);
    float FitToObjectCenter(const math::types::Bounds& box);
    // The box's extent across the view: offsets of its corners from its centre along Right and Up.
    math::types::Rect CalculateBoundsRectOnProjectPlane(const math::types::Bounds& box) const;
    // How far the box reaches beyond its centre along the view direction.
    float GetMaxCornerCenterForwardDistance(const math::types::Bounds& box) const;

protected:
    // `camera` is the main camera controller that made this one and moves it; it outlives it. `model` is
    // what of the open model the controller reads (the GUI state, the avatars, the clipping).
    CameraController(IMainCameraInterface& camera, LoadedModelServices model)
        : _mainCamera(camera), _model(std::move(model)) {}
    IMainCameraInterface& MainCamera() const { return _mainCamera; }
    const LoadedModelServices& Model() const { return _model; }
    // Keeps the viewing direction and the distance from the camera to the box centre, and makes the centre
    // the target.
    void CenterKeepingDistance(const math::types::Bounds& box);

private:
    IMainCameraInterface& _mainCamera;
    LoadedModelServices _model;
    CameraZoomer* _zoomer = nullptr;
};

}  // namespace qzr::interaction
