/*
 * Renders the view into an off-screen buffer and encodes the result as JPEG or PNG, either within
 * one call or as a routine that advances a step per frame. A routine first runs the caller's
 * preparation, then renders once or, for best quality, draws the model batch by batch into one
 * buffer that is not cleared in between. The texture travels back through a callback and is then
 * encoded. Camera angle, screen padding, load order, day cycle and loading screen are shared with
 * the live view, so local destructors put them back.
 */
#include "output/screenshots/PrintingUtilities.h"

#include <cstring>
#include <string>

#include "base/Errors.h"
#include "core/jobs/CancellationToken.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerMask.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/views/CommonViewsController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/ClippedPartSet.h"
#include "model/render/DayNightCycle.h"
#include "model/render/MeshController.h"
#include "model/render/RenderBuffer.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "output/screenshots/PrintingLoadOrderCalculator.h"
#include "platform/ServiceGetter.h"
#include "shared/images/ImageCodec.h"
#include "shell/ILoadingScreen.h"

namespace qzr::output {

using platform::Found;

namespace {

using model::render::RenderController;
using model::render::ScreenshotParameters;

constexpr int DefaultCompressionQuality = 90;
// A side beyond this is no picture any device renders.
constexpr std::int32_t MaxPictureSide = 16384;

// Runs `routine` one step per frame to its end, ignoring what it yields: a wait it asks for does not
// lengthen the wait.
#define QZR_RUN_NESTED(routine) \
    while ((routine).Step()) {  \
        co_yield nullptr;       \
    }

}  // namespace

// The camera pointer may be null and the labelling callback empty; both are tested before use.
PrintingUtilities::PrintingUtilities(interaction::IMainCameraInterface* camera, LabelingActive labelingActive,
                                     PrintingServices services)
    : _camera(camera), _labelingActive(std::move(labelingActive)), _services(std::move(services)) {}

// Sizes are checked before anything is allocated: 16384 a side passes, 0 or 16385 throws. Unset
// options mean anti-aliasing on and an opaque background.
std::unique_ptr<model::render::RenderBuffer> PrintingUtilities::CreateRenderBuffer(
    const ScreenshotParameters& parameters) {
    const std::int32_t width = parameters.ActualWidth();
    const std::int32_t height = parameters.ActualHeight();
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide) {
        throw base::ArgumentOutOfRangeError("A picture of " + std::to_string(width) + " x " +
                                            std::to_string(height) + " pixels is outside 1 to " +
                                            std::to_string(MaxPictureSide) + " pixels a side");
    }
    return std::make_unique<model::render::RenderBuffer>(
        width, height, parameters.EnableAntiAliasing.value_or(true),
        parameters.EnableTransparentBackground.value_or(false));
}

void PrintingUtilities::GetScreenContent(const InternalScreenshotParameters& parameters,
                                         model::render::RenderBuffer& buffer) {
    const ScreenshotParameters& user = parameters.UserParameters;
    std::optional<float> previousFov;
    if (user.VerticalFov && _camera != nullptr) {
        previousFov = _camera->VerticalFov();
        _camera->SetVerticalFov(*user.VerticalFov);
    }
    // The view cube sits in the picture's corner, without the screen's margins.
    auto* views = Found(_services.Views);
    const bool padding = views != nullptr && views->UseScreenPadding;
    if (views != nullptr) {
        views->UseScreenPadding = false;
    }
    // A destructor does the restoring so that it also happens when an observer or a render throws.
    // `fov` is set only if there was a camera, so `_camera` needs no test there.
    struct Restore {
        PrintingUtilities* self;
        interaction::views::CommonViewsController* views;
        bool padding;
        std::optional<float> fov;
        ~Restore() {
            if (views != nullptr) {
                views->UseScreenPadding = padding;
            }
            if (fov) {
                self->_camera->SetVerticalFov(*fov);
            }
        }
    } restore{this, views, padding, previousFov};
    RenderController::RenderOptions options;
    options.RenderMode = user.Target.value_or(RenderController::RenderMode::ThreeD);
    options.LayerMask = parameters.LayerMask;
    options.HideUi = user.HideUi.value_or(false);
    // Clearing is left out when the picture continues what the buffer already holds, and also for
    // a transparent background.
    options.DontClear =
        parameters.DontClear.value_or(false) || user.EnableTransparentBackground.value_or(false);
    if (_observers.OnRender) {
        _observers.OnRender(parameters);
    }
    for (const auto& target : buffer.GetTargetTextures()) {
        options.TargetTexture = target;
        RenderController::Render(options);
    }
}

std::shared_ptr<engine::Texture2D> PrintingUtilities::GetScreenContentTexture(
    const InternalScreenshotParameters& parameters) {
    // The buffer goes with this call, also when a render fails.
    const std::unique_ptr<model::render::RenderBuffer> buffer = CreateRenderBuffer(parameters.UserParameters);
    GetScreenContent(parameters, *buffer);
    // The pixels must be taken here, while the buffer still exists; it is destroyed on return.
    return buffer->CreateTexture();
}

std::vector<std::uint8_t> PrintingUtilities::ConvertTextureToImage(
    const engine::Texture2D& texture, const InternalScreenshotParameters& parameters) {
    const ScreenshotParameters& user = parameters.UserParameters;
    const auto format = user.Format.value_or(ScreenshotParameters::ImageFormat::Jpg);
    if (format != ScreenshotParameters::ImageFormat::Jpg &&
        format != ScreenshotParameters::ImageFormat::Png) {
        throw base::ArgumentOutOfRangeError("Unsupported image format");
    }
    const std::vector<math::types::Color32>& pixels = texture.GetPixels32();
    shared::Image image;
    image.width = texture.width();
    image.height = texture.height();
    // Four bytes a pixel, the size Color32 must have for the row copies below to be right.
    const auto rowBytes = static_cast<std::size_t>(image.width) * 4U;
    image.rgba.resize(rowBytes * static_cast<std::size_t>(image.height));
    // The texture's rows come bottom first, the file's top first.
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Counted in pixels, whereas the destination is counted in bytes. For a picture 3 wide and
        // 2 high, row 0 of the file is copied from pixel 3 and row 1 from pixel 0, 12 bytes each.
        const std::size_t from =
            static_cast<std::size_t>(image.height - 1 - y) * static_cast<std::size_t>(image.width);
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rowBytes, &pixels[from], rowBytes);
    }
    if (format == ScreenshotParameters::ImageFormat::Png) {
        return shared::ImageCodec::EncodePng(image);
    }
    return shared::ImageCodec::EncodeJpeg(image, user.CompressionQuality.value_or(DefaultCompressionQuality));
}

// Refuses the two options that need several frames, since this call renders and encodes before it
// returns; it does not wait for loading either.
std::vector<std::uint8_t> PrintingUtilities::TakeImmediateScreenshot(const ScreenshotParameters& parameters) {
    if (parameters.PrepareRoutine) {
        throw base::ArgumentError("A preparation routine is not supported by an immediate screenshot");
    }
    if (parameters.ModelInBestQuality.value_or(false)) {
        throw base::ArgumentError("ModelInBestQuality is not supported");
    }
    const InternalScreenshotParameters internal{parameters, std::nullopt, std::nullopt};
    const std::shared_ptr<engine::Texture2D> texture = GetScreenContentTexture(internal);
    return ConvertTextureToImage(*texture, internal);
}

// A missing camera or labelling callback counts as settled, so neither can hold up a wait.
bool PrintingUtilities::ModelSettled() const {
    return (_camera == nullptr || _camera->CameraIsIdle()) && !model::streaming::ModelStats::Working() &&
           !(_labelingActive && _labelingActive());
}

// Runs the given routine to its end first, then checks once a frame until the model has settled;
// if it already has, that part ends without a yield. An empty factory is allowed and leaves only
// the wait.
core::Routine PrintingUtilities::WaitForModelLoading(RoutineFactory routine) {
    if (routine) {
        core::Routine inner = routine();
        QZR_RUN_NESTED(inner);
    }
    while (!ModelSettled()) {
        co_yield nullptr;
    }
}

core::Routine PrintingUtilities::TakeScreenshot(BytesAction resultAction, ScreenshotParameters parameters) {
    const InternalScreenshotParameters internal{std::move(parameters), std::nullopt, std::nullopt};
    // The texture is released when this routine ends, also when it fails or is abandoned.
    std::shared_ptr<engine::Texture2D> texture;
    // Declared after `texture` and so destroyed before it: the callback, which holds a reference,
    // cannot outlive its target.
    core::Routine content = WaitAndGetScreenContent(
        [&texture](std::shared_ptr<engine::Texture2D> result) { texture = std::move(result); }, internal);
    QZR_RUN_NESTED(content);
    if (texture == nullptr) {
        throw base::InvalidOperationError("The screenshot was not taken");
    }
    std::vector<std::uint8_t> bytes = ConvertTextureToImage(*texture, internal);
    // The bytes are a copy of their own, so the texture can go before the action runs rather than
    // be held through it.
    texture.reset();
    if (resultAction) {
        resultAction(std::move(bytes));
    }
}

core::Routine PrintingUtilities::WaitForModelAndTakeScreenshot(BytesAction resultAction,
                                                               ScreenshotParameters parameters) {
    RoutineFactory prepare = std::move(parameters.PrepareRoutine);
    // The wait is wrapped around the caller's preparation, giving the order preparation, settling,
    // picture. The closure holds `this`, so the object must outlive the routine.
    parameters.PrepareRoutine = [this, prepare] { return WaitForModelLoading(prepare); };
    core::Routine inner = TakeScreenshot(std::move(resultAction), std::move(parameters));
    QZR_RUN_NESTED(inner);
}

core::Routine PrintingUtilities::WaitAndGetScreenContent(TextureAction resultAction,
                                                         InternalScreenshotParameters parameters) {
    if (parameters.UserParameters.PrepareRoutine) {
        core::Routine prepare = parameters.UserParameters.PrepareRoutine();
        QZR_RUN_NESTED(prepare);
    }
    // Best quality needs many frames and runs as a nested routine; otherwise one render delivers
    // the texture without a further yield.
    if (parameters.UserParameters.ModelInBestQuality.value_or(false)) {
        core::Routine capture =
            GetHighDetailScreenContentTexture(std::move(resultAction), std::move(parameters));
        QZR_RUN_NESTED(capture);
    } else {
        resultAction(GetScreenContentTexture(parameters));
    }
}

// Clears the buffer to the background, then repeats load, wait, draw and release until no part is
// pending, and finally draws the remaining layers on top. Each batch adds to the same buffer, so
// the model never has to be loaded whole. The live view's load order is replaced meanwhile.
core::Routine PrintingUtilities::GetHighDetailScreenContentTexture(TextureAction resultAction,
                                                                   InternalScreenshotParameters parameters) {
    ScreenshotParameters& user = parameters.UserParameters;
    if (user.Target && *user.Target != RenderController::RenderMode::ThreeD) {
        throw base::ArgumentError("Only ThreeD target is supported");
    }
    user.Target = RenderController::RenderMode::ThreeD;
    // Everything the capture changes goes back as it was, in this order, however the capture ends.
    struct Restore {
        // The flag decides whether the calculator is put back, because the pointer below is filled
        // well before the replacement happens.
        bool calculatorReplaced = false;
        std::shared_ptr<model::streaming::IMeshLoadOrderCalculator> calculator;
        model::render::DayNightCycle* cycle = nullptr;
        double timeMultiplier = 0.0;
        std::unique_ptr<model::render::RenderBuffer> buffer;
        shell::ILoadingScreen* loading = nullptr;
        // Each step is guarded, so a capture that ends early undoes only what it had changed by
        // then.
        ~Restore() {
            if (calculatorReplaced) {
                model::render::MeshController::SetActiveMeshLoadOrderCalculator(calculator);
            }
            if (cycle != nullptr) {
                cycle->SetTimeMultiplier(timeMultiplier);
            }
            if (buffer) {
                buffer->Dispose();
            }
            if (loading != nullptr) {
                loading->SetEnabled(false);
            }
        }
    } restore;
    // Declared after the restoration, so it ends first.
    core::Routine waiting;

    restore.loading = Found(_services.Loading);
    if (restore.loading != nullptr) {
        restore.loading->SetEnabled(true);
        restore.loading->SetText("Creating screenshot...");
        restore.loading->SetProgress(0.0F);
    }
    // Gives up one frame so that the loading screen can appear before the rendering starts.
    co_yield nullptr;

    restore.buffer = CreateRenderBuffer(user);
    model::render::RenderBuffer& buffer = *restore.buffer;
    // All batches lit alike.
    restore.cycle = Found(_services.DayNight);
    if (restore.cycle != nullptr) {
        restore.timeMultiplier = restore.cycle->TimeMultiplier();
        restore.cycle->SetTimeMultiplier(0.0);
    }
    restore.calculator = model::render::MeshController::ActiveMeshLoadOrderCalculator();

    engine::Camera* camera = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    // Without a camera -1 has all bits set and so stands for all layers.
    const std::int32_t cullingMask = camera != nullptr ? camera->cullingMask() : -1;
    const std::int32_t modelMask = engine::LayerMask::GetMask({"ModelGeometry"});
    // The camera's layers less the model's: a mask of binary 1011 with model bit 0010 leaves 1001.
    const std::int32_t overlayMask = cullingMask & ~modelMask;

    const std::optional<bool> hideUi = user.HideUi;
    user.HideUi = true;
    if (!user.EnableTransparentBackground.value_or(false)) {
        // Clears the buffer to the view's background and draws nothing else.
        parameters.LayerMask = 0;
        GetScreenContent(parameters, buffer);
    }
    parameters.LayerMask = modelMask;
    // Without this each batch would wipe out the ones drawn before it.
    parameters.DontClear = true;

    PrintingLoadOrderCalculator::Sources sources;
    // Without an element storage the calculator lists no parts, and the loop below ends after one
    // round.
    if (auto* master = Found(_services.Elements)) {
        sources.Elements = master->SharedThreeDElementStorage();
    }
    sources.ClippedParts = model::meshes::ClippedPartRegistry::Copy();
    sources.Aspects = Found(_services.Aspects);
    auto calculator = std::make_shared<PrintingLoadOrderCalculator>(true, std::move(sources));
    model::render::MeshController::SetActiveMeshLoadOrderCalculator(calculator);
    restore.calculatorReplaced = true;

    auto* meshes = Found(_services.Meshes);
    // The test stands at the end because the pending count is 0 until the first pass has built the
    // part list. With no mesh controller there is no pass to wait for, and a single round is made.
    do {
        // The pass may end after this routine was abandoned: its callback owns what it sets.
        auto finished = std::make_shared<bool>(meshes == nullptr);
        if (meshes != nullptr) {
            meshes->ManualUpdateLoadedMeshes(std::make_shared<core::CancellationToken>(),
                                             [finished] { *finished = true; });
        }
        while (!*finished) {
            co_yield nullptr;
        }
        // The end of the pass alone is not enough: drawing waits until camera, model and labels
        // are at rest, so that the batch is complete in the picture.
        waiting = WaitForModelLoading({});
        QZR_RUN_NESTED(waiting);
        const std::int32_t total = calculator->TotalPartsCount();
        if (restore.loading != nullptr) {
            // Computed before this batch is released, so it shows the batches already finished: 3
            // parts in batches of 2 and 1 give 0, then 2/3. A total of 0 would otherwise divide by
            // zero.
            restore.loading->SetProgress(total == 0
                                             ? 0.0F
                                             : static_cast<float>(total - calculator->PendingPartsCount()) /
                                                   static_cast<float>(total));
        }
        GetScreenContent(parameters, buffer);
        // Must follow the drawing, since the release lets the next pass replace this batch with
        // the following one.
        calculator->RemoveLastRequestedMeshes();
        if (_observers.OnBatchDrawn) {
            _observers.OnBatchDrawn(*calculator);
        }
    } while (calculator->PendingPartsCount() > 0);

    // Everything the camera draws beside the model, on top of it.
    user.HideUi = hideUi;
    // DontClear is still set, so this pass keeps the finished model and adds to it.
    parameters.LayerMask = overlayMask;
    GetScreenContent(parameters, buffer);
    // The texture has to be made here, before the restoration disposes of the buffer.
    resultAction(buffer.CreateTexture());
}

}  // namespace qzr::output
