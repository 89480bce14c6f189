#pragma once

// Adds the interaction of the 3D view to the scene, in the order its parts run within a frame: the event
// system with its input modules (pointer events), the gesture controller (the frame's gesture), the main
// camera controller on the given camera (moves the camera), then the selection, hotkeys and double clicks.
// The camera's object is put under a new camera container at the camera's pose.

#include <memory>

#include "interaction/camera/LoadedModelServices.h"

namespace qzr::engine {
class Camera;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::interaction {

class CameraFittingController;
class DelayedEventSystem;
class DoubleClickController;
class GestureController;
class HotkeyController;
class InputModuleSwitcher;
class MainCameraController;
class Selection;

struct InteractionRig {
    DelayedEventSystem* EventSystem = nullptr;
    InputModuleSwitcher* Switcher = nullptr;
    GestureController* Gestures = nullptr;
    MainCameraController* Camera = nullptr;
    engine::SceneObject* CameraContainer = nullptr;
    engine::SceneObject* CameraTarget = nullptr;
    CameraFittingController* Fitting = nullptr;
    HotkeyController* Hotkeys = nullptr;
    DoubleClickController* DoubleClicks = nullptr;
    // The program's one selection, owned by the rig's interaction object and installed while it lives.
    interaction::Selection* Selection = nullptr;
    // What the rig's parts read of the open model, for the view aids beside it.
    LoadedModelServices Model;
};

InteractionRig AddInteraction(engine::Camera& camera);

}  // namespace qzr::interaction
