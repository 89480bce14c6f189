#pragma once

// The sphere of one site camera: outside it is a marker that shows where the camera stands and where it
// looks, and it can be picked in the model; entered, the viewer stands at the camera and sees around it the
// camera's photograph nearest to the active date, over the model. Every change of the active date loads
// the picture anew; the picture's capture time then becomes the active date.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "engine/scene/Ref.h"
#include "tools/projection/ProjectionSphere.h"
#include "tools/sitecameras/Controller.h"

namespace qzr::model::render {
class TextureController;
}

namespace qzr::tools::zuviveroruziz {

class ZuviverOruzizProjectionSphere final : public ProjectionSphere {
public:
    // Marks the camera and its viewing direction while the sphere is not entered.
    engine::SceneObject* CameraVisualizer = nullptr;

    void Initialise(ProjectionSphereController& sphereController, const CameraDefinition& cam,
                    zuviveroruziz::Controller& controller);

    // "Camera " and the camera's number counted from one.
    std::string Name() const override { return "Camera " + std::to_string(_camera.Id + 1); }
    bool IsAlwaysEnabled() const override { return true; }
    bool UseChromaKey() const override { return true; }
    bool UseLastCameraRotation() const override { return true; }
    void Activate(bool addToList) override;
    void Deactivate() override;
    std::string CreateStatusbarMessage() const override { return "Locked on " + Name(); }

    const CameraDefinition& Camera() const { return _camera; }
    // The capture time of the picture shown; none while none is.
    const std::optional<DateTime>& CurrentLoadedDate() const { return _currentLoadedDate; }

    // The requested time moved by the fewest whole days onto a day with images (inside the range, not
    // missing); of two at the same distance the earlier. None when no day of the range has images.
    static std::optional<DateTime> TryFindNearestValidDate(const CameraImageDates& dates, DateTime requested);
    // The image taken nearest to `date`; of equal distances the first. Null for an empty list.
    static const ImageDescription* FindNearestImage(const std::vector<ImageDescription>& images,
                                                    DateTime date);

protected:
    void OnDestroy() override;

private:
    void SetCamera(const CameraDefinition& definition);
    void SetVisualizationState(bool active);
    void OnActiveDateChanged(DateTime date);
    void OnCameraDefinitionChanged(const CameraDefinition& definition);
    void RestartJob() { StartLoad(LoadTexture()); }
    void ReplaceCurrentTexture(std::unique_ptr<model::render::TextureIdentifier> newTexture,
                               std::optional<DateTime> newDate);
    void FollowDate(bool follow);
    core::Routine LoadTexture();
    // Delivers the new texture and its capture time, or nothing after a failure it has shown.
    core::Routine DownloadTexture(model::render::TextureController& textures,
                                  std::optional<std::int32_t>& textureId, std::optional<DateTime>& captured);
    static void ShowMessage(const std::string& text, bool isError);

    CameraDefinition _camera;
    engine::Ref<zuviveroruziz::Controller> _controller;
    std::optional<std::uint64_t> _definitionToken;
    std::optional<std::uint64_t> _dateToken;
    std::optional<DateTime> _currentLoadedDate;
};

// Makes the sphere of a camera of the site-camera configuration and adds it to the spheres' history.
ZuviverOruzizProjectionSphere* AddZuviverOruzizSphere(ProjectionSphereController& spheres,
                                                      const CameraDefinition& camera,
                                                      zuviveroruziz::Controller& controller);

}  // namespace qzr::tools::zuviveroruziz
