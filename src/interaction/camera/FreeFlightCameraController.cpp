/*
 * Turns the view about the camera's own position and passes zoom on to the shared zoomer. A mouse
 * look runs the turning step, then the zooming step; the projection sphere path uses the turning
 * step alone and reports wheel zoom through a callback.
 */
#include "interaction/camera/FreeFlightCameraController.h"

#include "engine/scene/Transform.h"
#include "interaction/camera/CameraZoomer.h"
#include "interaction/camera/IMainCameraInterface.h"

namespace qzr::interaction {

using Mode = Gesture::MoveMode;

void FreeFlightCameraController::HandleMouseLook(const Gesture& gesture) {
    MouseLookPositioningBehaviour(gesture);
    MouseLookZoomBehaviour(gesture);
}

void FreeFlightCameraController::MouseLookPositioningBehaviour(const Gesture& gesture) {
    IMainCameraInterface* camera = &MainCamera();
    if (!gesture.ShouldCameraMove || gesture.Mode != Mode::Rotate) {
        return;
    }
    engine::Transform& container = camera->CameraContainer();
    const math::types::Vector3 pivot = camera->Position();
    // The pivot is the camera's position, so the container swings without displacing the
    // viewpoint. A DeltaY of 10 at sensitivity 0.3 gives an angle of -3.
    container.RotateAround(pivot, camera->Right(), -(gesture.DeltaY * SensitivityY));
    const float yaw = gesture.DeltaX * SensitivityX;
    container.RotateAround(pivot, math::types::Vector3::up, camera->IsCameraUpright() ? yaw : -yaw);
}

void FreeFlightCameraController::MouseLookZoomBehaviour(const Gesture& gesture) {
    if (!gesture.ShouldCameraMove) {
        return;
    }
    if (gesture.Mode == Mode::Zoom) {
        Zoomer().ZoomByMouse(gesture.DeltaY, gesture.ZoomPosition, gesture.SlowMotion);
    }
    // Tested apart from the mode, so the wheel also zooms during a rotate gesture.
    if (gesture.Zoom != 0.0F) {
        Zoomer().ZoomByScrollWheel(gesture.Zoom, gesture.ZoomPosition, gesture.SlowMotion);
    }
}

void FreeFlightCameraController::HandleProjectionSphereUpdate(const Gesture& gesture,
                                                              const std::function<void(bool)>& zoomSphere) {
    if (gesture.Mode == Mode::Rotate) {
        MouseLookPositioningBehaviour(gesture);
    }
    // Just the sign of the zoom is passed on; zero or an empty callback does nothing.
    if (gesture.Zoom != 0.0F && zoomSphere) {
        zoomSphere(gesture.Zoom > 0.0F);
    }
}

}  // namespace qzr::interaction
