#pragma once

// The scene the viewer starts with: the main camera and the sun. Later start-up steps add the model and
// the user interface to it.

namespace qzr::engine {
class Camera;
}

namespace qzr::app {

// Creates the start scene in the current scene and returns its main camera. It also hands the device class
// to the worker pool and switches the parallel loops on, so the window layer installs its screen
// information before it calls this.
engine::Camera* CreateStartScene();

}  // namespace qzr::app
