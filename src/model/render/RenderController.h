#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "math/types/Color32.h"

namespace qzr::engine {
class Camera;
class RenderTexture;
class Shader;
}  // namespace qzr::engine

namespace qzr::platform {
class IVrDisplay;
}

namespace qzr::model::render {

class ICommonViewsController;
class IViewCamera;
class QualityController;

// Renders the 3D view on demand. The cameras that draw the model are switched off; the controller renders
// them into a texture of the screen's size only when some part of the program asked for a screen update,
// and otherwise keeps showing the last picture, which a command list on the main camera copies onto the
// screen every frame. While the camera moves it renders without multisampling, at rest with it; a picture
// of the resting view is drawn in parts over as many frames as it takes (SetSceneSliceBudget), so that
// no frame waits for the whole of a large plant.
//
// Everything is class-wide (one renderer per program); the component only hosts the per-frame work.
// Main thread only.
class RenderController : public engine::Component {
public:
    // The value is the priority.
    enum class UpdateType : std::int32_t { None = 0, Idle = 1, Responsive = 2, Immediate = 3 };
    enum class RenderMode : std::int32_t { Disabled = 0, ThreeD = 1, SorviPid = 2, Pdf = 3 };

    struct RenderOptions {
        std::shared_ptr<engine::RenderTexture> TargetTexture;
        render::RenderController::RenderMode RenderMode = render::RenderController::RenderMode::Disabled;
        // Replaces the cameras' culling mask for this render.
        std::optional<std::int32_t> LayerMask;
        // Only the main camera of the mode, no UI camera.
        bool HideUi = false;
        bool DontClear = false;
        bool DisablePostprocessing = false;
        std::optional<bool> RenderOrthographic;
        std::shared_ptr<engine::Shader> ReplacementShader;
        std::optional<math::types::Color32> BackgroundColor;
    };

    // The render streaming blitter: every frame's picture is also copied into its texture.
    class IRenderTarget {
    public:
        virtual ~IRenderTarget() = default;
        virtual std::shared_ptr<engine::RenderTexture> TargetTexture() const = 0;
        virtual void PreRendering() = 0;
        virtual void PostRendering() = 0;
    };

    static constexpr const char* CommandBufferName = "RenderController SceneImage";
    static constexpr float MinTimeBetweenIdleCameraUpdates = 0.2F;
    static constexpr std::int32_t AutoUpdateFrames = 5;
    // The main-thread time a frame spends on a picture of the resting 3D view drawn in parts (see
    // SetSceneSliceBudget).
    static constexpr std::chrono::nanoseconds DefaultSceneSliceBudget = std::chrono::milliseconds(40);
    // Below this many loaded triangles a picture fits a frame even on a software renderer.
    static constexpr std::int64_t DefaultSceneSliceMinimumTriangles = 250'000;

    // What the pictures follow besides the camera: the run's quality controller, whose level and VR flag
    // they take (null: the lowest level, no VR; the installer makes it beside this component), the VR
    // display that shows them in VR, and the views whose view cube is drawn over the 3D view; the last two
    // come and go with the program's features and are asked at each picture (none: no stereo pair, no
    // view cube).
    struct Collaborators {
        QualityController* Quality = nullptr;
        std::function<const platform::IVrDisplay*()> VrDisplay;
        std::function<const ICommonViewsController*()> Views;
    };

    // `camera`: the 3D view's camera, handed in by the installer (null without one); it outlives the
    // component.
    RenderController(IViewCamera* camera, Collaborators collaborators);
    ~RenderController() override;

    // The one call by which any part of the program asks for a new picture. A request never lowers a pending
    // one; with alsoAddAutoUpdate it is repeated once five frames later (so a change that settles during
    // those frames is drawn too). A value outside the enumeration is an ArgumentOutOfRangeError.
    static void ForceScreenUpdate(UpdateType updateType, bool alsoAddAutoUpdate = true);
    static UpdateType PendingUpdateType();

    static RenderMode CurrentRenderMode();
    static void SetCurrentRenderMode(RenderMode mode);
    // The view type of the tab in front, numbered as the tab bar numbers them; the 3D tab at first.
    using TabViewType = std::int32_t;
    static constexpr TabViewType RootTab = 0;
    static constexpr TabViewType SketchTab = 3;
    static constexpr TabViewType SorviPidTab = 8;
    static TabViewType CurrentTab();
    static void SetCurrentTab(TabViewType tab);
    // The tab bar switched tabs: the 3D and sketch tabs show the model, the P&ID tab its sheet, and
    // behind any other tab nothing is rendered (the last picture stays).
    static void OnTabChanged(TabViewType newTab);
    // The VR flag of the live controller's quality controller (off without them).
    static bool VrModeEnabled();
    static void SetVrModeEnabled(bool enabled);
    // The loading screen hides the 3D view: nothing is rendered while it shows, and hiding it renders at
    // once.
    static void SetLoadingScreenEnabled(bool enabled);

    // The screen's pixel density, 96 when the device reports none.
    static float ScreenDpi();
    static float DpiFactor();
    // 25.6 millimetres to the inch, as the handle sizes were tuned with.
    static float MillimeterToPixel(float millimeters);
    // Width and height of the main camera's pixel area, each at least 2.
    static std::pair<std::int32_t, std::int32_t> CurrentRenderResolution();
    static float MinTimeBetweenNormalCameraUpdates();
    static IRenderTarget* RenderTarget();
    static void SetRenderTarget(IRenderTarget* target);
    static bool IsInitialized();
    // The texture of the last rendered scene picture (null before the first).
    static std::shared_ptr<engine::RenderTexture> SceneRenderTexture();

    // Renders the cameras of the options' mode into its target (screenshots, printing, drawing export).
    // Camera settings changed for the render are restored also when it fails; the failure reaches the
    // caller.
    static void Render(const RenderOptions& renderOptions);

    // A picture of the resting 3D view of a model of at least the minimum of loaded triangles that goes to
    // the multisampled texture is drawn in parts, one a frame, each ending after the draw that reaches the
    // budget's time (at least one draw a part), so that no frame waits for a whole large plant; the
    // screen shows the last complete picture until the frame after the last part, and
    // OnRequiredFrameRendered is raised then. A request other than a loading one (Idle) starts the parts
    // again; a loading one is drawn after them. Render(options) always draws in one go. The first
    // picture begun in a new multisampled texture is drawn in parts too, whatever the model's size,
    // unless the minimum is the largest value (no picture in parts at all).
    static void SetSceneSliceBudget(std::chrono::nanoseconds budget);
    static void SetSceneSliceMinimumTriangles(std::int64_t triangles);
    static bool IsSlicingScenePicture();
    // Whether a frame has a scene picture to draw: the controller is not there yet, an update is pending,
    // or a picture in parts is under way. Every loop that draws on demand asks this one question, so that
    // none waits for a picture whose parts it never draws.
    static bool HasScenePictureToDraw();

    static core::Event<>& OnResolutionChanged();
    static core::Event<engine::Camera&>& OnCameraPostRender();
    static core::Event<engine::Camera&>& OnCameraPreCull();
    static core::Event<>& OnRequiredFrameRendered();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    IViewCamera* _camera;
    QualityController* _quality;
};

}  // namespace qzr::model::render
