#pragma once

// What of the open model the camera rig, the picking and the view aids read: the element registry, the
// part octree, the shape renderer, the selection's bounds, the projection spheres, the GUI state store, the
// raycasts, the VR controller, the avatars' input and the shaders' clipping.
// They come and go with the model, later than the rig: each getter gives the one of the model that is open
// when asked, none before one is open or after it went. The interaction's installer makes the registered ones
// (RegisteredLoadedModelServices).

#include <functional>

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model {
class OctreeRepository;
}
namespace qzr::model::render {
class GraphicsClipping;
class ShapeRenderer;
}  // namespace qzr::model::render
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::interaction {

class IAvatarInput;
class IProjectionSphereController;
class ISelectionBounds;
class IVrController;
class RaycastManager;

struct LoadedModelServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<const model::OctreeRepository*()> Octree;
    std::function<const ISelectionBounds*()> SelectionBounds;
    std::function<IProjectionSphereController*()> ProjectionSpheres;
    std::function<const model::render::ShapeRenderer*()> Shapes;
    std::function<core::GuiStateHandler*()> GuiState;
    // The raycast manager every pick goes through, and the VR controller.
    std::function<RaycastManager*()> Raycasts;
    std::function<IVrController*()> Vr;
    // The avatar the walk mode follows, and the shaders' clipping (the cut behind that avatar).
    std::function<IAvatarInput*()> AvatarInput;
    std::function<model::render::GraphicsClipping*()> Clipping;

    // What a getter gives, or none when it is not set.
    template <typename T>
    static T* Ask(const std::function<T*()>& getter) {
        return getter ? getter() : nullptr;
    }
};

}  // namespace qzr::interaction
