#pragma once

// The scene the viewer starts with: the main camera and the sun. Later start-up steps add the model and
// the user interface to it.

namespace qzr::engine {
class Camera;
}

namespace qzr::app {

// Creates the start scene in the current scene and returns its main camera.
engine::Camera* CreateStartScene();

}  // namespace qzr::app
