#pragma once

// The aids of the 3D view, added to the start scene beside the camera rig: the render mode (height map),
// the common views cube with its camera, the diagnostic box drawers, the movement indicators and the
// statistics overlay, the saved views, and the novelty actors (the selection watcher and the creature of
// the Q, Z and R chord).

namespace qzr::engine {
class Camera;
class FontLibrary;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
struct LoadedModelServices;
class Selection;
}  // namespace qzr::interaction

namespace qzr::interaction::views {

// Adds them under a new scene object "ViewAids" and returns it. Those that read or move the camera get
// `camera`, the rig's main camera, which outlives them; those that read the selection get `selection`,
// the rig's; those that read the open model get `model` (the rig's `Model`); the cube's labels take their
// faces from `fonts`, the run's, which outlive them.
engine::SceneObject* AddViewAids(engine::Camera& sceneCamera, IMainCameraInterface& camera,
                                 Selection& selection, const LoadedModelServices& model,
                                 engine::FontLibrary& fonts);

}  // namespace qzr::interaction::views
