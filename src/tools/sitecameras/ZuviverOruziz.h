#pragma once

// The image overlays that other programs lay over the model through the command API: a picture fetched
// from an address is projected from a given camera pose by an overlay sphere of its own, which the camera
// flies into; the overlay can be made more or less opaque and be left again.
//
// A picture is fetched only from an origin the user allowed in the stored setting
// "SiteCameraOverlayAddresses" (origins such as "https://cameras.example.com" or "http://127.0.0.1:8080",
// separated by blanks, commas or semicolons; none are allowed until the user names some). Only https
// origins, and plain http to this machine, count; redirects are not followed, and a picture above
// MaximumPictureBytes is refused while it arrives. Its size comes from its own bytes. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/scene/Ref.h"
#include "tools/sitecameras/ZuviverOruzizOverlayProjectionSphere.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::model::render {
class TextureController;
}
namespace qzr::tools {
class ProjectionSphereController;
}

namespace qzr::tools::zuviveroruziz {

class ZuviverOruziz {
public:
    static constexpr std::string_view AllowedAddressesSetting = "SiteCameraOverlayAddresses";
    static constexpr std::int64_t MaximumPictureBytes = std::int64_t{64} << 20;

    struct Services {
        // The run's downloaders; none: nothing can be fetched.
        std::function<platform::IFileDownloaderFactory*()> Downloaders;
        // The origins the user allowed, as written in the setting.
        std::function<std::string()> AllowedAddresses;
        // The loaded model's projection sphere controller and texture registry; none while no model is
        // loaded.
        std::function<ProjectionSphereController*()> Spheres;
        std::function<model::render::TextureController*()> Textures;
    };

    // The pose is in engineering terms: the position, and pitch, yaw and roll in degrees; the field of
    // view is vertical, in degrees.
    struct Overlay {
        std::string Address;
        float FieldOfView = 0.0F;
        CameraPosition Position;
        CameraRotation Rotation;
        bool KeepCameraOrientation = false;
    };

    explicit ZuviverOruziz(Services services);

    // The projection sphere controller of the loaded model, asked for again once the remembered one has
    // gone; none while no model is loaded.
    ProjectionSphereController* Controller();
    // The entered sphere when it is an image overlay.
    ZuviverOruzizOverlayProjectionSphere* ActiveSphere();

    // Fetches the picture, lays it over the model and flies the camera into it; ends when the overlay
    // shows. Errors are runtime errors: "Texture download failed: " and the cause when the picture cannot
    // be had; the texture is removed again when a later step fails.
    core::Routine OverlayImage(Overlay overlay);
    void ReleaseImage();
    // 0 transparent, 1 opaque; clamped to that range.
    void SetImageOpacity(double opacity);
    // Fails with "There is no image overlay active" without an entered overlay.
    void CheckForActiveOverlay();

    // Why the address may not be fetched with these allowed origins; none when it may.
    static std::optional<std::string> RefusalOf(const std::string& address,
                                                std::string_view allowedAddresses);

private:
    ProjectionSphereController& RequireController();

    Services _services;
    engine::Ref<ProjectionSphereController> _controller;
};

}  // namespace qzr::tools::zuviveroruziz
