/*
 * Builds the sphere that shows one overlay picture and takes it down when it is left.
 * AddZuviverOruzizImageOverlaySphere creates, registers and initialises it; its renderer stays off
 * until Activate. Deactivate is final: it gives up the texture and removes the sphere from its
 * controller, so a later overlay needs a new one.
 */
#include "tools/sitecameras/ZuviverOruzizOverlayProjectionSphere.h"

#include <utility>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/render/TextureConfiguration.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools::zuviveroruziz {

ZuviverOruzizOverlayProjectionSphere* AddZuviverOruzizImageOverlaySphere(
    ProjectionSphereController& spheres, std::unique_ptr<model::render::TextureIdentifier> textureIdentifier,
    const CameraPosition& position, const CameraRotation& rotation, bool keepCameraOrientation) {
    engine::SceneObject* object = spheres.CreateSphereObject("ZuviverOruzizOverlayProjectionSphere");
    auto* sphere = object->AddComponent<ZuviverOruzizOverlayProjectionSphere>();
    spheres.Register(*sphere);
    // Has to follow Register to take back a history entry made there.
    spheres.RemoveSphereFromRecentList(sphere);
    sphere->Initialise(spheres, std::move(textureIdentifier), position, rotation, keepCameraOrientation);
    spheres.DecideSphereEnabled(*sphere, std::nullopt);
    return sphere;
}

// The orientation flag is set before the base class runs, since UseLastCameraRotation answers from
// it.
void ZuviverOruzizOverlayProjectionSphere::Initialise(
    ProjectionSphereController& sphereController,
    std::unique_ptr<model::render::TextureIdentifier> textureIdentifier, const CameraPosition& position,
    const CameraRotation& rotation, bool keepCameraOrientation) {
    _keepCameraOrientation = keepCameraOrientation;
    ProjectionSphere::Initialise(sphereController);
    if (Renderer != nullptr) {
        Renderer->setEnabled(false);
    }
    SetCamera(position, rotation);
    ReplaceOwnTexture(std::move(textureIdentifier));
    sceneObject().setName(Name());
}

// Roll is removed only from the rotation the camera turns to. The picture keeps its roll, because
// OverlayImage builds the texture identifier from the full rotation.
void ZuviverOruzizOverlayProjectionSphere::SetCamera(const CameraPosition& position,
                                                     const CameraRotation& rotation) {
    _lastCameraRotation = PictureProjectionSphere::RemoveRollRotation(rotation.ToQuaternion());
    transform().setPosition(position.ToVector3());
    if (IsActive()) {
        UpdateCameraPosition();
    }
}

void ZuviverOruzizOverlayProjectionSphere::Activate(bool addToList) {
    if (Renderer != nullptr) {
        Renderer->setEnabled(true);
    }
    ProjectionSphere::Activate(addToList);
}

void ZuviverOruzizOverlayProjectionSphere::Deactivate() {
    if (Renderer != nullptr) {
        Renderer->setEnabled(false);
    }
    // Drops the texture while the sphere is still registered; removal from the controller comes
    // last.
    ReplaceOwnTexture(nullptr);
    ProjectionSphere::Deactivate();
    // Left for good: the sphere goes at the end of the frame, out of the controller's lists at once.
    if (ProjectionSphereController* controller = Controller()) {
        controller->RemoveProjectionSphere(this);
    }
}

}  // namespace qzr::tools::zuviveroruziz
