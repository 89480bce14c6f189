#pragma once

// What of the open model the camera rig, the picking and the view aids read: the element registry, the
// part octree, the mesh controller, the shape renderer, the selection's bounds, the projection spheres, the
// GUI state store, the raycasts (and what the camera asks of them), the VR controller, the avatars' input,
// the shaders' clipping and the render streaming, whose remote control switches the input modules. They come
// and go with the model, later than the rig: each getter gives the one of the model that is open when asked,
// none before one is open or after it went. The interaction's installer makes the registered ones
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
class MeshController;
class ShapeRenderer;
}  // namespace qzr::model::render
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::interaction {

class IAvatarInput;
class IProjectionSphereController;
class IRenderStreamingManager;
class ISelectionBounds;
class IViewRaycaster;
class IVrController;
class RaycastManager;
namespace views {
class IPidViewerColors;
}

struct LoadedModelServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<const model::OctreeRepository*()> Octree;
    std::function<const model::render::MeshController*()> Meshes;
    std::function<const ISelectionBounds*()> SelectionBounds;
    std::function<IProjectionSphereController*()> ProjectionSpheres;
    std::function<const model::render::ShapeRenderer*()> Shapes;
    std::function<core::GuiStateHandler*()> GuiState;
    // The raycast manager every pick goes through, and the VR controller.
    std::function<RaycastManager*()> Raycasts;
    // What the camera asks of the raycasts: the nearest hit under the pointer.
    std::function<IViewRaycaster*()> ViewRaycaster;
    std::function<IVrController*()> Vr;
    // The avatar the walk mode follows, and the shaders' clipping (the cut behind that avatar).
    std::function<IAvatarInput*()> AvatarInput;
    std::function<model::render::GraphicsClipping*()> Clipping;
    std::function<IRenderStreamingManager*()> Streaming;
    // The P&ID sheet viewer's colours, which the GUI state's colour settings reach.
    std::function<views::IPidViewerColors*()> PidViewerColors;

    // What a getter gives, or none when it is not set.
    template <typename T>
    static T* Ask(const std::function<T*()>& getter) {
        return getter ? getter() : nullptr;
    }
};

}  // namespace qzr::interaction
