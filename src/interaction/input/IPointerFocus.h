#pragma once

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {

// The keyboard focus of the event system, as the 3D view's gestures hand it on: the object that takes
// it now or at the start of the next frame's update.
class IPointerFocus {
public:
    virtual ~IPointerFocus() = default;
    virtual void SetSelectedGameObject(engine::SceneObject* object) = 0;
    virtual void SetSelectedGameObjectNextFrame(engine::SceneObject* object) = 0;
};

}  // namespace qzr::interaction
