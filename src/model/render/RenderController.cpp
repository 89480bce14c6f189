#include "model/render/RenderController.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/time/Time.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/LayerMask.h"
#include "model/render/IViewCamera.h"
#include "model/render/PostProcessLayer.h"
#include "model/render/QualityController.h"
#include "model/render/RenderControllerState.h"
#include "model/streaming/ModelStats.h"

namespace qzr::model::render {

namespace {

using render_controller::RenderCamera;
using render_controller::RenderModeCameras;
using render_controller::S;
using render_controller::State;
using UpdateType = RenderController::UpdateType;
using RenderMode = RenderController::RenderMode;

float Now() {
    return static_cast<float>(core::Time::RealtimeSinceStartup());
}

bool Higher(UpdateType a, UpdateType b) {
    return static_cast<std::int32_t>(a) > static_cast<std::int32_t>(b);
}

QualityController::QualityLevel QualityLevelNow() {
    const QualityController* quality = S().qualityController.Get();
    return quality != nullptr ? quality->QualityMode() : QualityController::QualityLevel::Low;
}

bool LowQualityRenderingAvailable() {
    return QualityLevelNow() == QualityController::QualityLevel::Low ||
           engine::QualitySettings::antiAliasing() < 2;
}

bool HighQualityRenderingAvailable() {
    return engine::QualitySettings::antiAliasing() > 1;
}

bool Usable(const std::shared_ptr<engine::RenderTexture>& texture) {
    return texture && texture->isCreated();
}

bool TexturesValid() {
    const State& s = S();
    return (!LowQualityRenderingAvailable() || Usable(s.lowQualityTexture) || s.lowQualityPending) &&
           (engine::QualitySettings::antiAliasing() <= 1 || Usable(s.highQualityTexture) ||
            s.highQualityPending);
}

bool ShouldRenderInHighQuality() {
    switch (S().renderMode) {
        case RenderMode::ThreeD: {
            const IViewCamera* camera = S().cameraInterface;
            return (camera != nullptr && camera->CameraIsIdle()) || RenderController::VrModeEnabled();
        }
        case RenderMode::SorviPid:
        case RenderMode::Pdf:
            return true;
        case RenderMode::Disabled:
            return false;
    }
    return false;
}

void ReleaseTexture(std::shared_ptr<engine::RenderTexture>& texture) {
    if (texture) {
        texture->Release();
        texture.reset();
    }
}

void EndPictureInParts();

void RecreateTextures() {
    State& s = S();
    EndPictureInParts();
    if (s.commandBuffer) {
        s.commandBuffer->Clear();
    }
    ReleaseTexture(s.lowQualityTexture);
    ReleaseTexture(s.highQualityTexture);
    s.lowQualityPending = false;
    s.highQualityPending = false;
    s.pictureShown = false;
    const auto [width, height] = s.lastResolution;
    if (width < 1 || height < 1) {
        // Not sized yet: the next frame makes them.
        RenderController::ForceScreenUpdate(UpdateType::Immediate);
        return;
    }
    s.lowQualityPending = LowQualityRenderingAvailable();
    s.highQualityPending = HighQualityRenderingAvailable();
    s.resolveAhead = s.highQualityPending;
    s.texturesFrame = core::Time::FrameCount();
    RenderController::ForceScreenUpdate(UpdateType::Immediate);
}

UpdateType CalculateRequiredUpdateType() {
    const State& s = S();
    if (s.loadingScreenEnabled) {
        return UpdateType::None;
    }
    UpdateType own = UpdateType::None;
    switch (s.renderMode) {
        case RenderMode::ThreeD:
            own = RenderController::VrModeEnabled() ? UpdateType::Immediate : UpdateType::None;
            break;
        case RenderMode::SorviPid:
        case RenderMode::Pdf:
            own = UpdateType::Responsive;
            break;
        case RenderMode::Disabled:
            break;
    }
    return Higher(own, s.nextRequiredUpdateType) ? own : s.nextRequiredUpdateType;
}

void BlitSceneImage() {
    State& s = S();
    if (!s.commandBuffer) {
        return;
    }
    s.commandBuffer->Clear();
    if (s.sceneRenderTexture) {
        s.commandBuffer->Blit(s.sceneRenderTexture,
                              engine::ResourceLocator::Instance().RenderController.SceneImage);
    }
}

void FeedRenderTarget() {
    State& s = S();
    RenderController::IRenderTarget* target = s.renderTarget;
    if (target == nullptr) {
        return;
    }
    target->PreRendering();
    try {
        std::shared_ptr<engine::RenderTexture> texture = target->TargetTexture();
        if (texture) {
            texture->DiscardContents();
            if (s.sceneRenderTexture) {
                engine::Graphics::Blit(s.sceneRenderTexture, texture.get(),
                                       engine::ResourceLocator::Instance().RenderController.SceneImage.get());
            }
            RenderController::RenderOptions options;
            options.TargetTexture = texture;
            RenderCamera(s.screenUiCamera, options);
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
    }
    target->PostRendering();
}

// The resting 3D view of a large model is drawn in parts over several frames when its picture goes to a
// multisampled texture: the texture's resolved picture, the last complete one, stays on the screen
// meanwhile. A smaller model's picture fits a frame and follows each request in the same one.
bool CanDrawInParts(const std::shared_ptr<engine::RenderTexture>& target, bool high) {
    const State& s = S();
    const bool first = s.highQualityUnpictured && target == s.highQualityTexture &&
                       s.sliceMinimumTriangles < std::numeric_limits<std::int64_t>::max();
    return high && (first || streaming::ModelStats::TrianglesCount.load() >= s.sliceMinimumTriangles) &&
           target && target->isCreated() && target->antiAliasing() > 1 &&
           s.renderMode == RenderMode::ThreeD && !s.loadingScreenEnabled &&
           !RenderController::VrModeEnabled() && ShouldRenderInHighQuality();
}

void EndPictureInParts() {
    State::SlicedPicture& sliced = S().sliced;
    if (sliced.target) {
        // Parts left unfinished are never seen: the last complete picture stays.
        if (!sliced.scene.complete) {
            sliced.target->DiscardContents();
        }
        sliced.target->HoldResolvedPicture(false);
    }
    sliced = State::SlicedPicture{};
}

// Starts (or starts again) a picture in parts; the shown picture is held from here until it is complete.
void BeginPictureInParts(const std::shared_ptr<engine::RenderTexture>& target) {
    State::SlicedPicture& sliced = S().sliced;
    if (sliced.target != target) {
        EndPictureInParts();
    }
    sliced.active = true;
    sliced.target = target;
    sliced.scene = engine::Camera::PartialRender{};
    target->HoldResolvedPicture(true);
    // Only the first picture's first start: a request that starts it again (the view changed) is drawn
    // as a plant of its size is, by then mostly prepared.
    if (target == S().highQualityTexture) {
        S().highQualityUnpictured = false;
    }
}

// Draws the next part within the frame's budget; the complete picture is shown as one render's would be.
void ContinuePictureInParts() {
    State& s = S();
    if (s.renderMode != RenderMode::ThreeD || s.loadingScreenEnabled || !s.sliced.target ||
        !s.sliced.target->isCreated()) {
        EndPictureInParts();
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::chrono::nanoseconds budget = s.sliceBudget;
    const auto stop = [start, budget] { return Clock::now() - start >= budget; };
    RenderController::RenderOptions options;
    options.TargetTexture = s.sliced.target;
    options.RenderMode = RenderMode::ThreeD;
    if (!RenderModeCameras(options, &s.sliced.scene, stop)) {
        // The scene changed under the parts drawn so far: they are drawn again. While the screen has no
        // picture of the model yet, the new one is drawn to its end now: a plant still streaming in
        // changes its scene every few frames, and starting again each time would keep its first picture
        // back until the streaming has come to rest.
        s.sliced.scene = engine::Camera::PartialRender{};
        RenderModeCameras(options, &s.sliced.scene,
                          s.pictureShown ? stop : std::function<bool()>([] { return false; }));
    }
}

// A picture in parts is shown the frame after its last part: meanwhile the device finishes drawing it
// behind the main thread, instead of the copy to the screen waiting for all of it.
void ShowPictureInParts() {
    State& s = S();
    s.sceneRenderTexture = s.sliced.target;
    EndPictureInParts();
    s.pictureShown = streaming::ModelStats::TrianglesCount.load() > 0;
    BlitSceneImage();
    RenderController::OnRequiredFrameRendered().Invoke();
}

// Resolves the multisampled texture once: the resolve only copies the multisampled picture into the copy
// that is sampled, and drawing into the texture later marks that copy stale again.
void ResolveOnce(engine::RenderTexture& texture) {
    const std::shared_ptr<engine::GraphicsDevice> device = engine::GraphicsDevice::current();
    if (!device || !texture.isCreated() || texture.antiAliasing() < 2) {
        return;
    }
    const engine::FramebufferHandle previous = device->boundFramebuffer();
    texture.BindForDrawing(*device);
    texture.Bind(*device);
    device->BindFramebuffer(previous);
}

// Makes the single-sampled texture of the size the other textures were made for, in the frame that first
// draws into it.
void MakeLowQualityTexture() {
    State& s = S();
    s.lowQualityPending = false;
    const auto [width, height] = s.lastResolution;
    s.lowQualityTexture = std::make_shared<engine::RenderTexture>(width, height, 32, 1);
    s.lowQualityTexture->Create();
}

// Makes the multisampled texture of the size the other textures were made for; resolves it at once when
// that was not done ahead.
void MakeHighQualityTexture() {
    State& s = S();
    s.highQualityPending = false;
    const auto [width, height] = s.lastResolution;
    s.highQualityTexture =
        std::make_shared<engine::RenderTexture>(width, height, 32, engine::QualitySettings::antiAliasing());
    s.highQualityTexture->Create();
    s.highQualityUnpictured = true;
    if (s.resolveAhead) {
        s.resolveAhead = false;
        ResolveOnce(*s.highQualityTexture);
    }
}

void ResolveAhead() {
    State& s = S();
    if (!s.resolveAhead || core::Time::FrameCount() == s.texturesFrame) {
        return;
    }
    s.resolveAhead = false;
    // Of the texture's own size (the device's resolve depends on it), without depth (the resolve copies
    // colour only), made and let go at once: the frames after the textures were made are early in a
    // load, when this costs no memory that counts.
    const auto [width, height] = s.lastResolution;
    engine::RenderTexture sample(width, height, 0, engine::QualitySettings::antiAliasing());
    sample.Create();
    ResolveOnce(sample);
    sample.Release();
}

void OnPreRender(engine::Camera& camera) {
    State& s = S();
    if (&camera != s.mainCamera) {
        return;
    }
    const bool high = !LowQualityRenderingAvailable() ||
                      (ShouldRenderInHighQuality() && engine::QualitySettings::antiAliasing() >= 2);
    if (high != s.wasRenderedInHighQuality) {
        RenderController::ForceScreenUpdate(UpdateType::Immediate);
        s.wasRenderedInHighQuality = high;
    }
    const UpdateType required = CalculateRequiredUpdateType();
    const float now = Now();
    const float elapsed = now - s.lastFrameUpdate;
    const bool render =
        required == UpdateType::Immediate ||
        (required == UpdateType::Responsive &&
         elapsed >= RenderController::MinTimeBetweenNormalCameraUpdates()) ||
        (required == UpdateType::Idle && elapsed >= RenderController::MinTimeBetweenIdleCameraUpdates);
    const bool shownNow = s.sliced.active && s.sliced.scene.complete;
    if (shownNow) {
        ShowPictureInParts();
    }
    if (render && s.highQualityPending && (high || !(s.lowQualityTexture || s.lowQualityPending))) {
        // The request stays for the next frame. Within a render for a caller's texture the scene's
        // texture is not made yet: that render's frame is busy enough.
        if (s.renderDepth == 0) {
            MakeHighQualityTexture();
        }
        FeedRenderTarget();
        return;
    }
    if (!render && s.renderDepth == 0 && !s.sliced.active) {
        ResolveAhead();
    }
    const bool toLowQuality = !(high && s.highQualityTexture);
    if (toLowQuality && render && s.lowQualityPending) {
        MakeLowQualityTexture();
    }
    std::shared_ptr<engine::RenderTexture> target = toLowQuality ? s.lowQualityTexture : s.highQualityTexture;
    if (!target) {
        target = s.highQualityTexture;
    }
    const bool inParts = CanDrawInParts(target, high);
    // A loading request does not interrupt a picture in parts: it is drawn once that one is complete. Nor
    // does a new one begin in the frame that shows one, whose copy to the screen waits for its last part.
    if (render && !(s.sliced.active && required == UpdateType::Idle) && !(inParts && shownNow)) {
        s.lastFrameUpdate = now;
        s.nextRequiredUpdateType = UpdateType::None;
        if (inParts) {
            BeginPictureInParts(target);
        } else {
            EndPictureInParts();
            s.sceneRenderTexture = target;
            RenderController::RenderOptions options;
            options.TargetTexture = s.sceneRenderTexture;
            options.RenderMode = s.renderMode;
            RenderController::Render(options);
            s.pictureShown = streaming::ModelStats::TrianglesCount.load() > 0;
            BlitSceneImage();
            RenderController::OnRequiredFrameRendered().Invoke();
        }
    }
    if (s.sliced.active && !s.sliced.scene.complete) {
        ContinuePictureInParts();
    }
    FeedRenderTarget();
}

void OnPostRender(engine::Camera& camera) {
    State& s = S();
    if (s.handleCameraRenderEvents && s.postRenderOverlays) {
        RenderController::OnCameraPostRender().Invoke(camera);
    }
    if (s.renderTarget != nullptr && &camera == s.mainCamera && s.screenUiCamera != nullptr &&
        &camera != s.screenUiCamera) {
        s.screenUiCamera->Render();
    }
}

void OnPreCull(engine::Camera& camera) {
    if (S().handleCameraRenderEvents) {
        RenderController::OnCameraPreCull().Invoke(camera);
    }
}

// Post-processing only above the lowest level.
void ApplyQualityToPostProcessing() {
    if (PostProcessLayer* postProcessing = S().postProcessLayer) {
        postProcessing->setEnabled(QualityLevelNow() != QualityController::QualityLevel::Low);
    }
}

void OnQualityChanged() {
    ApplyQualityToPostProcessing();
    RecreateTextures();
}

}  // namespace

RenderController::RenderController(IViewCamera* camera, Collaborators collaborators)
    : _camera(camera), _quality(collaborators.Quality) {
    State& s = S();
    s.qualityController = collaborators.Quality;
    s.vrDisplay = std::move(collaborators.VrDisplay);
    s.views = std::move(collaborators.Views);
}

RenderController::~RenderController() {
    if (S().host == this) {
        S().host = nullptr;
    }
    if (QualityController* quality = S().qualityController.Get(); quality == nullptr || quality == _quality) {
        S().qualityController.Reset();
        S().vrDisplay = nullptr;
        S().views = nullptr;
    }
}

void RenderController::ForceScreenUpdate(UpdateType updateType, bool alsoAddAutoUpdate) {
    const auto value = static_cast<std::int32_t>(updateType);
    if (value < 0 || value > 3) {
        throw base::ArgumentOutOfRangeError("updateType");
    }
    State& s = S();
    if (Higher(updateType, s.nextRequiredUpdateType)) {
        s.nextRequiredUpdateType = updateType;
        if (!alsoAddAutoUpdate) {
            return;
        }
        if (Higher(updateType, s.nextAutoUpdateType)) {
            s.nextAutoUpdateType = updateType;
        }
        s.autoUpdateCountdown = AutoUpdateFrames;
    } else if (alsoAddAutoUpdate) {
        s.autoUpdateCountdown = AutoUpdateFrames;
    }
}

RenderController::UpdateType RenderController::PendingUpdateType() {
    return S().nextRequiredUpdateType;
}

RenderController::RenderMode RenderController::CurrentRenderMode() {
    return S().renderMode;
}

void RenderController::SetCurrentRenderMode(RenderMode mode) {
    S().renderMode = mode;
    ForceScreenUpdate(UpdateType::Immediate);
}

RenderController::TabViewType RenderController::CurrentTab() {
    return S().activeTab;
}

void RenderController::SetCurrentTab(TabViewType tab) {
    S().activeTab = tab;
    ForceScreenUpdate(UpdateType::Immediate);
}

void RenderController::OnTabChanged(TabViewType newTab) {
    SetCurrentTab(newTab);
    if (newTab == RootTab || newTab == SketchTab) {
        SetCurrentRenderMode(RenderMode::ThreeD);
    } else if (newTab == SorviPidTab) {
        SetCurrentRenderMode(RenderMode::SorviPid);
    } else {
        SetCurrentRenderMode(RenderMode::Disabled);
    }
}

bool RenderController::VrModeEnabled() {
    const QualityController* quality = S().qualityController.Get();
    return quality != nullptr && quality->VrModeEnabled();
}

void RenderController::SetVrModeEnabled(bool enabled) {
    if (QualityController* quality = S().qualityController.Get()) {
        quality->SetVrModeEnabled(enabled);
    }
}

void RenderController::SetLoadingScreenEnabled(bool enabled) {
    const bool was = S().loadingScreenEnabled;
    S().loadingScreenEnabled = enabled;
    if (was && !enabled) {
        ForceScreenUpdate(UpdateType::Immediate);
    }
}

float RenderController::ScreenDpi() {
    const float dpi = engine::Screen::dpi();
    return dpi <= 0.0F ? 96.0F : dpi;
}

float RenderController::DpiFactor() {
    const float dpi = engine::Screen::dpi();
    return dpi <= 0.0F ? 1.0F : dpi / 96.0F;
}

float RenderController::MillimeterToPixel(float millimeters) {
    return ScreenDpi() * millimeters / 25.6F;
}

std::pair<std::int32_t, std::int32_t> RenderController::CurrentRenderResolution() {
    std::int32_t width = engine::Screen::width();
    std::int32_t height = engine::Screen::height();
    if (const engine::Camera* main = S().mainCamera) {
        width = main->pixelWidth();
        height = main->pixelHeight();
    }
    return {std::max(width, 2), std::max(height, 2)};
}

float RenderController::MinTimeBetweenNormalCameraUpdates() {
    return QualityLevelNow() == QualityController::QualityLevel::High ? 1.0F / 62.0F : 1.0F / 32.0F;
}

RenderController::IRenderTarget* RenderController::RenderTarget() {
    return S().renderTarget;
}
void RenderController::SetRenderTarget(IRenderTarget* target) {
    S().renderTarget = target;
}
bool RenderController::IsInitialized() {
    return S().mainCamera != nullptr;
}
std::shared_ptr<engine::RenderTexture> RenderController::SceneRenderTexture() {
    return S().sceneRenderTexture;
}

void RenderController::Render(const RenderOptions& renderOptions) {
    RenderModeCameras(renderOptions, nullptr, {});
}

void RenderController::SetSceneSliceBudget(std::chrono::nanoseconds budget) {
    S().sliceBudget = budget;
}

void RenderController::SetSceneSliceMinimumTriangles(std::int64_t triangles) {
    S().sliceMinimumTriangles = triangles;
}

bool RenderController::IsSlicingScenePicture() {
    return S().sliced.active;
}

bool RenderController::HasScenePictureToDraw() {
    return !IsInitialized() || PendingUpdateType() != UpdateType::None || IsSlicingScenePicture();
}

core::Event<>& RenderController::OnResolutionChanged() {
    static core::Event<> event;
    return event;
}
core::Event<engine::Camera&>& RenderController::OnCameraPostRender() {
    static core::Event<engine::Camera&> event;
    return event;
}
core::Event<engine::Camera&>& RenderController::OnCameraPreCull() {
    static core::Event<engine::Camera&> event;
    return event;
}
core::Event<>& RenderController::OnRequiredFrameRendered() {
    static core::Event<> event;
    return event;
}

void RenderController::Start() {
    State& s = S();
    s.host = this;
    s.cameraInterface = _camera;
    auto switchOff = [](engine::Camera* camera) {
        if (camera != nullptr) {
            camera->setEnabled(false);
        }
        return camera;
    };
    if (s.cameraInterface != nullptr) {
        s.sceneCamera = switchOff(s.cameraInterface->CameraComponent());
        s.sceneUiCamera = switchOff(s.cameraInterface->SceneUiCamera());
        s.screenUiCamera = s.cameraInterface->ScreenUiCamera();
        if (s.screenUiCamera != nullptr) {
            s.screenUiCamera->setClearFlags(engine::CameraClearFlags::Depth);
            s.screenUiCamera->setEnabled(true);
        }
        s.vrUiCamera = switchOff(s.cameraInterface->VrUiCamera());
        s.sorviPidCamera = switchOff(s.cameraInterface->SorviPidCamera());
    }
    s.mainCamera = engine::Camera::main();
    s.nextRequiredUpdateType = UpdateType::None;
    s.nextAutoUpdateType = UpdateType::None;
    s.autoUpdateCountdown = 0;
    s.wasRenderedInHighQuality = false;
    s.lastFrameUpdate = 0.0F;
    s.lastResolution = {0, 0};
    s.lastScreenDpi = -1.0F;
    s.sceneRenderTexture.reset();
    s.commandBuffer = std::make_shared<engine::CommandBuffer>(CommandBufferName);
    if (s.mainCamera != nullptr) {
        s.mainCamera->AddCommandBuffer(engine::CameraEvent::BeforeForwardAlpha, s.commandBuffer);
    }
    s.skyboxLayerMask = engine::LayerMask::GetMask({"Skybox"});
    s.postProcessLayer = s.sceneCamera != nullptr ? s.sceneCamera->GetComponent<PostProcessLayer>() : nullptr;
    s.activeTab = RootTab;
    s.renderMode = RenderMode::ThreeD;
    ForceScreenUpdate(UpdateType::Immediate);
    s.quality = QualityController::OnQualitySettingsChanged().Subscribe(OnQualityChanged);
    // The textures follow in the first frame, which knows the render size.
    ApplyQualityToPostProcessing();
    s.preCull = engine::Camera::onPreCull().Subscribe(OnPreCull);
    s.preRender = engine::Camera::onPreRender().Subscribe(OnPreRender);
    s.postRender = engine::Camera::onPostRender().Subscribe(OnPostRender);
}

void RenderController::Update() {
    State& s = S();
    const auto resolution = CurrentRenderResolution();
    const float dpi = ScreenDpi();
    if (resolution != s.lastResolution || !TexturesValid() || dpi != s.lastScreenDpi) {
        core::Logger().Log(
            core::Format("New resolution: {0}x{1} {2} Dpi", resolution.first, resolution.second, dpi));
        s.lastResolution = resolution;
        s.lastScreenDpi = dpi;
        RecreateTextures();
        OnResolutionChanged().Invoke();
    }
    --s.autoUpdateCountdown;
    if (s.autoUpdateCountdown == 0) {
        ForceScreenUpdate(s.nextAutoUpdateType, false);
        s.nextAutoUpdateType = UpdateType::None;
    }
}

void RenderController::OnDestroy() {
    State& s = S();
    if (s.mainCamera != nullptr && s.commandBuffer) {
        s.mainCamera->RemoveCommandBuffer(engine::CameraEvent::BeforeForwardAlpha, s.commandBuffer);
    }
    s.commandBuffer.reset();
    QualityController::OnQualitySettingsChanged().Unsubscribe(s.quality);
    engine::Camera::onPreCull().Unsubscribe(s.preCull);
    engine::Camera::onPreRender().Unsubscribe(s.preRender);
    engine::Camera::onPostRender().Unsubscribe(s.postRender);
    EndPictureInParts();
    ReleaseTexture(s.lowQualityTexture);
    ReleaseTexture(s.highQualityTexture);
    s.lowQualityPending = false;
    s.highQualityPending = false;
    s.sceneRenderTexture.reset();
    s.pictureShown = false;
    s.mainCamera = nullptr;
    s.sceneCamera = s.sceneUiCamera = s.screenUiCamera = s.vrUiCamera = s.sorviPidCamera = nullptr;
    s.cameraInterface = nullptr;
    s.postProcessLayer = nullptr;
}

}  // namespace qzr::model::render
