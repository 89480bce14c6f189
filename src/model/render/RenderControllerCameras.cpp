/*
 * Draws the cameras that make up one picture into the texture named by the render options.
 * RenderModeCameras chooses the cameras for the mode and passes them to RenderCamera, which
 * overrides a camera's settings, draws it and puts the settings back. With a running VR display
 * the scene camera goes through RenderStereoPair instead, which calls RenderCamera once per eye.
 * They share the single State returned by S(). A render in parts hands the same progress object to
 * successive calls, and the post-processing and overlays wait until it is complete.
 */
#include "model/render/RenderControllerState.h"

#include <functional>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "model/render/ICommonViewsController.h"
#include "model/render/PostProcessLayer.h"
#include "platform/vr/IVrDisplay.h"

namespace qzr::model::render::render_controller {

// The state is built on the first call, so it is ready whichever source file asks for it first.
State& S() {
    static State state;
    return state;
}

namespace {

// The scene camera carries the post-processing; the other cameras draw without.
PostProcessLayer* PostProcessingOf(const engine::Camera* camera) {
    const State& s = S();
    // Without the null test, a null camera would match a scene camera that is not set and be given
    // its layer.
    return camera != nullptr && camera == s.sceneCamera ? s.postProcessLayer : nullptr;
}

}  // namespace

bool RenderCamera(engine::Camera* camera, const RenderController::RenderOptions& options,
                  engine::Camera::PartialRender* progress, const std::function<bool()>& stop) {
    if (camera == nullptr) {
        if (progress != nullptr) {
            // A missing camera counts as a finished render, so a caller drawing in parts does not
            // keep waiting for it.
            progress->begun = progress->complete = true;
        }
        return true;
    }
    State& s = S();
    // The destructor restores the camera on every way out, including the early return when a part
    // fails. The initializer below fills the fields by position, so both must keep the same order.
    struct Saved {
        engine::Camera* camera;
        std::shared_ptr<engine::RenderTexture> target;
        std::int32_t cullingMask;
        engine::CameraClearFlags clearFlags;
        math::types::Color background;
        bool allowMsaa;
        bool forceIntoTexture;
        bool orthographic;
        PostProcessLayer* postProcessing;
        bool postProcessingOn;
        ~Saved() {
            if (postProcessing != nullptr) {
                postProcessing->setEnabled(postProcessingOn);
            }
            camera->setTargetTexture(target);
            camera->setCullingMask(cullingMask);
            camera->setClearFlags(clearFlags);
            camera->setBackgroundColor(background);
            camera->setAllowMSAA(allowMsaa);
            camera->setForceIntoRenderTexture(forceIntoTexture);
            camera->setOrthographic(orthographic);
            S().handleCameraRenderEvents = false;
        }
    } saved{camera,
            camera->targetTexture(),
            camera->cullingMask(),
            camera->clearFlags(),
            camera->backgroundColor(),
            camera->allowMSAA(),
            camera->forceIntoRenderTexture(),
            camera->orthographic(),
            PostProcessingOf(camera),
            PostProcessingOf(camera) != nullptr && PostProcessingOf(camera)->enabled()};

    camera->setForceIntoRenderTexture(true);
    // Multisampling follows the target: 8 samples turn it on, while 1 sample or no target turns it
    // off.
    camera->setAllowMSAA(options.TargetTexture && options.TargetTexture->antiAliasing() > 1);
    camera->setTargetTexture(options.TargetTexture);
    if (options.LayerMask) {
        camera->setCullingMask(*options.LayerMask);
    }
    if (options.RenderOrthographic) {
        camera->setOrthographic(*options.RenderOrthographic);
    }
    // Switching the layer off here also skips the Apply call further down, which asks whether the
    // layer is enabled.
    if (options.DisablePostprocessing && saved.postProcessing != nullptr) {
        saved.postProcessing->setEnabled(false);
    }
    // DontClear wins over a background colour when both are given; with neither, the camera keeps
    // its own clear flags.
    if (options.DontClear) {
        camera->setClearFlags(engine::CameraClearFlags::Nothing);
    } else if (options.BackgroundColor) {
        camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        camera->setBackgroundColor(math::types::Color(*options.BackgroundColor));
    }
    // A render with a replacement shader (identifiers, depth) keeps a plain background.
    if (camera->clearFlags() == engine::CameraClearFlags::Skybox && !options.ReplacementShader) {
        // The skybox gets a draw of its own, for the first part only: drawn again later, it would
        // cover the parts already in the target.
        if (progress == nullptr || !progress->begun) {
            const std::int32_t mask = camera->cullingMask();
            camera->setCullingMask(s.skyboxLayerMask);
            camera->Render();
            camera->setCullingMask(mask);
        }
        // Needed for later parts too, since the saved settings bring the Skybox flag back after
        // each call and the next draw would clear the picture.
        camera->setClearFlags(engine::CameraClearFlags::Nothing);
    }
    s.handleCameraRenderEvents = true;
    // The overlays drawn after the camera (the selection's boxes, the view cube's placement) belong to
    // the view's picture, not to a picture of identities, depths or normals, whose every pixel must
    // come from the model.
    s.postRenderOverlays = !options.ReplacementShader;
    if (progress != nullptr) {
        if (!camera->RenderPart(*progress, stop)) {
            return false;
        }
    } else if (options.ReplacementShader) {
        camera->RenderWithShader(options.ReplacementShader, {});
    } else {
        camera->Render();
    }
    s.handleCameraRenderEvents = false;
    // The effects work on the finished picture, so a render in parts gets them once, with its last
    // part.
    if (saved.postProcessing != nullptr && saved.postProcessing->enabled() &&
        (progress == nullptr || progress->complete)) {
        saved.postProcessing->Apply(options.TargetTexture);
    }
    return true;
}

namespace {

// While the VR display shows the picture, the scene camera draws the model once per eye, each into its part
// of the target from the eye's place beside the head. False (and nothing drawn) without a running display.
bool RenderStereoPair(const RenderController::RenderOptions& options) {
    State& s = S();
    if (!RenderController::VrModeEnabled() || s.sceneCamera == nullptr) {
        return false;
    }
    // Calling an empty std::function throws, hence the test before the call.
    const platform::IVrDisplay* display = s.vrDisplay ? s.vrDisplay() : nullptr;
    if (display == nullptr || !display->SubsystemsRunning()) {
        return false;
    }
    engine::Camera& camera = *s.sceneCamera;
    engine::Transform& eye = camera.transform();
    struct Restore {
        engine::Camera& camera;
        math::types::Vector3 position;
        math::types::Rect rect;
        ~Restore() {
            camera.transform().setPosition(position);
            camera.setRect(rect);
        }
    } restore{camera, eye.position(), camera.rect()};
    const math::types::Vector3 right = eye.right();
    for (const platform::VrEye which : {platform::VrEye::Left, platform::VrEye::Right}) {
        // Each eye starts from the saved head position, not the current one. With offsets of -0.03
        // and 0.03 the eyes stand 0.06 apart; adding to the current position would put the right
        // eye back at the head.
        eye.setPosition(restore.position + right * display->EyeOffset(which));
        camera.setRect(display->EyeViewport(which));
        // The post-processing works on the whole target: once, after the second eye.
        RenderController::RenderOptions eyeOptions = options;
        eyeOptions.DisablePostprocessing = options.DisablePostprocessing || which == platform::VrEye::Left;
        RenderCamera(&camera, eyeOptions);
    }
    return true;
}

}  // namespace

bool RenderModeCameras(const RenderController::RenderOptions& renderOptions,
                       engine::Camera::PartialRender* progress, const std::function<bool()>& stop) {
    State& s = S();
    // Counts this call while it runs, so a render started inside another sees a depth of 2. The
    // destructor lowers it at each return.
    struct Depth {
        std::int32_t& depth;
        explicit Depth(std::int32_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(s.renderDepth);
    const bool first = progress == nullptr || !progress->begun;
    // Only the first part may discard the contents, because later parts add to what is already
    // drawn; DontClear needs them kept as well.
    if (first && !renderOptions.DontClear &&
        (renderOptions.RenderMode == RenderMode::ThreeD ||
         renderOptions.RenderMode == RenderMode::SorviPid) &&
        renderOptions.TargetTexture) {
        renderOptions.TargetTexture->DiscardContents();
    }
    RenderController::RenderOptions ui = renderOptions;
    // A mask chosen for the model could hide the overlays' layers, so the UI cameras use their
    // own.
    ui.LayerMask.reset();
    ui.DontClear = false;
    switch (renderOptions.RenderMode) {
        case RenderMode::ThreeD:
            // The stereo pair is tried only for a render in one go; in parts, the scene camera
            // draws a single view.
            if (progress == nullptr && RenderStereoPair(renderOptions)) {
                // Both eyes are drawn.
            } else if (!RenderCamera(s.sceneCamera, renderOptions, progress, stop)) {
                return false;
            }
            if (progress != nullptr && !progress->complete) {
                // True here means that this part succeeded, not that the picture is done: the
                // caller has to look at progress->complete.
                return true;
            }
            if (!renderOptions.HideUi) {
                // This asks for VR mode, not a running display, so the VR overlay is used even
                // when the scene was drawn as a single view.
                if (RenderController::VrModeEnabled()) {
                    RenderCamera(s.vrUiCamera, ui);
                } else {
                    // Asked at each render: the view cube may come and go with the shell.
                    if (const ICommonViewsController* cube = s.views ? s.views() : nullptr) {
                        // The cube's camera may still be null, which RenderCamera skips. The scene
                        // overlays are drawn after the cube.
                        RenderCamera(cube->ViewCubeCamera(), ui);
                    }
                    RenderCamera(s.sceneUiCamera, ui);
                }
            }
            break;
        case RenderMode::SorviPid:
            RenderCamera(s.sorviPidCamera, renderOptions);
            if (!renderOptions.HideUi) {
                RenderCamera(s.sceneUiCamera, ui);
            }
            break;
        case RenderMode::Pdf:
            RenderCamera(s.screenUiCamera, renderOptions);
            break;
        case RenderMode::Disabled:
            break;
    }
    // The P&ID and PDF modes draw everything in one call and Disabled draws nothing, so this tells
    // a caller with progress that no part remains.
    if (progress != nullptr) {
        progress->begun = progress->complete = true;
    }
    return true;
}

}  // namespace qzr::model::render::render_controller
