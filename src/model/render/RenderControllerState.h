#pragma once

// The render controller's own state and the steps that draw its cameras: the controller renders the 3D
// view, the P&ID sheets and the PDF pages on demand through these, and keeps one state for the program.
// Only the render controller's sources include this header.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/messages/Event.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Ref.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {

class IViewCamera;
class PostProcessLayer;

namespace render_controller {

using UpdateType = RenderController::UpdateType;
using RenderMode = RenderController::RenderMode;

struct State {
    UpdateType nextRequiredUpdateType = UpdateType::None;
    UpdateType nextAutoUpdateType = UpdateType::None;
    bool wasRenderedInHighQuality = false;
    float lastFrameUpdate = 0.0F;
    std::int32_t autoUpdateCountdown = 0;
    RenderController::TabViewType activeTab = RenderController::RootTab;
    RenderMode renderMode = RenderMode::ThreeD;
    engine::Camera* sceneCamera = nullptr;
    engine::Camera* sceneUiCamera = nullptr;
    engine::Camera* screenUiCamera = nullptr;
    engine::Camera* vrUiCamera = nullptr;
    engine::Camera* mainCamera = nullptr;
    engine::Camera* sorviPidCamera = nullptr;
    IViewCamera* cameraInterface = nullptr;
    std::shared_ptr<engine::RenderTexture> lowQualityTexture;
    std::shared_ptr<engine::RenderTexture> highQualityTexture;
    // The multisampled texture is made for the first picture that needs it rather than with the other
    // textures: a renderer that draws on the processor fills its memory when it is made, and a large
    // plant's loading has no use for it yet. That picture waits the one frame in which it is made.
    bool highQualityPending = false;
    // The single-sampled texture is made for the first picture drawn into it: with multisampling only a
    // moving camera's pictures go to it, and a view at rest from the start has no use for it.
    bool lowQualityPending = false;
    // The device prepares its multisampled resolve on first use, which would lengthen the frame that makes
    // the texture, or the first that draws the model: a texture of the same kind is resolved once ahead
    // and let go, in a later frame than the one that made the other textures, which has work enough.
    bool resolveAhead = false;
    std::int64_t texturesFrame = -1;
    // Renders of the cameras under way (a render for the caller's texture draws cameras of its own).
    std::int32_t renderDepth = 0;
    std::pair<std::int32_t, std::int32_t> lastResolution{0, 0};
    float lastScreenDpi = -1.0F;
    bool loadingScreenEnabled = false;
    std::shared_ptr<engine::CommandBuffer> commandBuffer;
    bool handleCameraRenderEvents = false;
    bool postRenderOverlays = true;
    std::int32_t skyboxLayerMask = 0;
    PostProcessLayer* postProcessLayer = nullptr;
    std::shared_ptr<engine::RenderTexture> sceneRenderTexture;
    RenderController::IRenderTarget* renderTarget = nullptr;
    RenderController* host = nullptr;
    // The quality controller handed to the live controller (its constructor sets it, its destructor
    // clears it); empty once that quality controller is gone.
    engine::Ref<QualityController> qualityController;
    // The live controller's VR display and views (see RenderController::Collaborators).
    std::function<const platform::IVrDisplay*()> vrDisplay;
    std::function<const ICommonViewsController*()> views;
    core::Event<engine::Camera&>::Token preCull = 0;
    core::Event<engine::Camera&>::Token preRender = 0;
    core::Event<engine::Camera&>::Token postRender = 0;
    core::Event<>::Token quality = 0;
    // A picture of the resting 3D view drawn over several frames into `target`, whose resolved picture
    // (the last complete one) stays on the screen meanwhile.
    struct SlicedPicture {
        bool active = false;
        std::shared_ptr<engine::RenderTexture> target;
        engine::Camera::PartialRender scene;
    } sliced;
    std::chrono::nanoseconds sliceBudget = RenderController::DefaultSceneSliceBudget;
    std::int64_t sliceMinimumTriangles = RenderController::DefaultSceneSliceMinimumTriangles;
    // No picture has been begun in the multisampled texture yet. Its first picture prepares on the way
    // what the device had not drawn with before (programs, their variants for this target, the
    // texture's own memory): it too is drawn in parts, whatever the size of the plant.
    bool highQualityUnpictured = false;
    // The screen shows a picture of the model from one of the scene textures (none yet after they are
    // made again).
    bool pictureShown = false;
};

// The one state of the program's render controller.
State& S();

// With `progress`, the part of a render spread over several calls that fits `stop` (see
// Camera::RenderPart); false when the camera's visible set changed since the render began.
bool RenderCamera(engine::Camera* camera, const RenderController::RenderOptions& options,
                  engine::Camera::PartialRender* progress = nullptr, const std::function<bool()>& stop = {});

// The cameras of the options' mode; with `progress` (the 3D view only) the next part of a render of the
// scene camera, and the overlays once it is complete. False when the scene changed under a render in parts.
bool RenderModeCameras(const RenderController::RenderOptions& renderOptions,
                       engine::Camera::PartialRender* progress, const std::function<bool()>& stop);

}  // namespace render_controller
}  // namespace qzr::model::render
