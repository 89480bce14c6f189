#pragma once

// The sphere of an image overlay that another program asked for: it shows one picture, already turned into
// a texture, from the pose of the camera that took it. It is never listed in the sphere history, and it
// goes with its texture as soon as it is left (by the user, by another sphere being entered or by the
// program that laid it).

#include <memory>
#include <string>

#include "tools/projection/CameraDefinition.h"
#include "tools/projection/ProjectionSphere.h"

namespace qzr::tools {
class ProjectionSphereController;
}

namespace qzr::tools::zuviveroruziz {

// A camera's place and its pitch, yaw and roll, in engineering terms.
using CameraPosition = struct CameraDefinition::Position;
using CameraRotation = struct CameraDefinition::Rotation;

class ZuviverOruzizOverlayProjectionSphere final : public ProjectionSphere {
public:
    // `textureIdentifier` projects the picture; the sphere removes its texture from the registry when it
    // is left or destroyed.
    void Initialise(ProjectionSphereController& sphereController,
                    std::unique_ptr<model::render::TextureIdentifier> textureIdentifier,
                    const CameraPosition& position, const CameraRotation& rotation,
                    bool keepCameraOrientation);

    std::string Name() const override { return "Zuviver Oruziz"; }
    bool IsAlwaysEnabled() const override { return false; }
    bool UseChromaKey() const override { return true; }
    // Entering keeps the camera's own rotation when asked to, else it turns to the picture's direction.
    bool UseLastCameraRotation() const override { return !_keepCameraOrientation; }
    std::string CreateStatusbarMessage() const override { return "Locked on " + Name(); }
    void Activate(bool addToList) override;
    void Deactivate() override;

    bool KeepsCameraOrientation() const { return _keepCameraOrientation; }

private:
    void SetCamera(const CameraPosition& position, const CameraRotation& rotation);

    bool _keepCameraOrientation = false;
};

// Makes an overlay sphere under the controller's management object, listed by the controller but not in
// its history.
ZuviverOruzizOverlayProjectionSphere* AddZuviverOruzizImageOverlaySphere(
    ProjectionSphereController& spheres, std::unique_ptr<model::render::TextureIdentifier> textureIdentifier,
    const CameraPosition& position, const CameraRotation& rotation, bool keepCameraOrientation);

}  // namespace qzr::tools::zuviveroruziz
