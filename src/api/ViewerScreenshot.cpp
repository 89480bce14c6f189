// The pictures the commands take of the 3D view: rendered off screen at the size asked for, read back and
// encoded.

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "api/ViewerServices.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/render/IScreenshotService.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "shared/images/ImageCodec.h"

namespace qzr::api {

namespace {

using model::render::RenderController;
using model::render::ScreenshotParameters;

// Used when a JPEG request names no quality; PNG pictures do not use it.
constexpr int DefaultJpegQuality = 90;

}  // namespace

// Two paths lead to the picture. A best-quality request waits for the model to settle and hands
// the callback to the screenshot service; any other request is rendered, read back and encoded
// here, and the callback gets the bytes at the end. The parameters are taken by value, since the
// routine is suspended and resumed after the call that made it.
core::Routine ViewerServices::TakeScreenshot(ScreenshotParameters parameters,
                                             std::function<void(std::vector<std::uint8_t>)> onTaken) {
    const std::int32_t width = parameters.ActualWidth();
    const std::int32_t height = parameters.ActualHeight();
    // Each side is checked by itself and before any texture or buffer of that size is made. A side
    // exactly at the limit passes.
    if (width > MaxScreenshotSide || height > MaxScreenshotSide) {
        throw std::runtime_error("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is larger than the limit of " + std::to_string(MaxScreenshotSide) +
                                 " pixels a side");
    }
    if (!RenderController::IsInitialized()) {
        throw std::runtime_error("No picture can be taken before the model shows");
    }
    // A request that names no target passes, because a missing target means the 3D view.
    if (parameters.ModelInBestQuality.value_or(false) && parameters.Target &&
        *parameters.Target != RenderController::RenderMode::ThreeD) {
        throw std::runtime_error("Only ThreeD target is supported");
    }
    // The frame the request came in ends first, so the picture shows what the commands before it did.
    co_yield nullptr;
    if (parameters.ModelInBestQuality.value_or(false)) {
        // The model as well as the view can show it: the camera at rest and every mesh it asked for loaded.
        while (!ModelSettled()) {
            // The condition is tested again after each wait: the camera may move or loading may
            // start once more between the wait's end and this routine's turn.
            co_yield core::WaitUntil{[this] { return ModelSettled(); }};
        }
    }
    if (parameters.ModelInBestQuality.value_or(false)) {
        // Every visible part at full detail, drawn batch by batch into one picture.
        auto* service = Current(_model.Screenshots);
        if (service == nullptr) {
            throw std::runtime_error("No picture at full detail can be taken before the model shows");
        }
        // The limited value is written back into the parameters because the service works from
        // them; the path below sets the camera instead.
        if (parameters.VerticalFov) {
            parameters.VerticalFov = std::clamp(*parameters.VerticalFov, MinScreenshotFov, MaxScreenshotFov);
        }
        co_yield service->TakeScreenshot(std::move(onTaken), std::move(parameters));
        // The callback has been moved into the service, so the code below must not run as well.
        co_return;
    }
    // The camera's field of view for this picture only.
    interaction::IMainCameraInterface* camera = _mainCamera ? _mainCamera() : nullptr;
    // Filled only when the camera's value has been changed, so it also tells the restoring code
    // that camera is not null.
    std::optional<float> previousFov;
    if (parameters.VerticalFov && camera != nullptr) {
        previousFov = camera->VerticalFov();
        camera->SetVerticalFov(std::clamp(*parameters.VerticalFov, MinScreenshotFov, MaxScreenshotFov));
    }
    // Anti-aliasing is on unless the request turns it off.
    const bool antiAliasing = parameters.EnableAntiAliasing.value_or(true);
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24, antiAliasing ? 8 : 1);
    RenderController::RenderOptions options;
    options.TargetTexture = target;
    options.RenderMode = parameters.Target.value_or(RenderController::RenderMode::ThreeD);
    options.HideUi = parameters.HideUi.value_or(false);
    if (parameters.EnableTransparentBackground.value_or(false)) {
        // Alpha 0 makes the background transparent. It survives in a PNG only, as JPEG stores no
        // alpha.
        options.BackgroundColor = math::types::Color32(0, 0, 0, 0);
    }
    // Nothing between changing the field of view and restoring it suspends the routine, so no
    // other frame is drawn with the temporary value. The catch restores it when rendering fails
    // and passes the error on.
    try {
        RenderController::Render(options);
    } catch (...) {
        if (previousFov) {
            camera->SetVerticalFov(*previousFov);
        }
        throw;
    }
    if (previousFov) {
        camera->SetVerticalFov(*previousFov);
    }
    const std::unique_ptr<engine::Texture2D> captured = engine::ScreenCapture::Capture(*target);
    const std::vector<math::types::Color32>& pixels = captured->GetPixels32();
    shared::Image image;
    image.width = captured->width();
    image.height = captured->height();
    // Four bytes per pixel. The factors are widened first so that the product is not computed in
    // 32 bits.
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4U);
    // The texture's rows come bottom first; the file's top first.
    for (std::int32_t y = 0; y < image.height; ++y) {
        // With a height of 3, output row 0 starts at pixel 2 * width, the texture's last row, and
        // output row 2 at pixel 0.
        const std::size_t from =
            static_cast<std::size_t>(image.height - 1 - y) * static_cast<std::size_t>(image.width);
        std::uint8_t* row =
            image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4U;
        for (std::int32_t x = 0; x < image.width; ++x) {
            const math::types::Color32& pixel = pixels[from + static_cast<std::size_t>(x)];
            row[4 * x] = pixel.r;
            row[4 * x + 1] = pixel.g;
            row[4 * x + 2] = pixel.b;
            row[4 * x + 3] = pixel.a;
        }
    }
    // A request without a format gets a JPEG.
    if (parameters.Format.value_or(ScreenshotParameters::ImageFormat::Jpg) ==
        ScreenshotParameters::ImageFormat::Png) {
        onTaken(shared::ImageCodec::EncodePng(image));
    } else {
        onTaken(shared::ImageCodec::EncodeJpeg(image,
                                               parameters.CompressionQuality.value_or(DefaultJpegQuality)));
    }
}

// Without a main camera only the streaming work counts, so a missing camera does not keep a
// picture waiting.
bool ViewerServices::ModelSettled() const {
    const interaction::IMainCameraInterface* camera = _mainCamera ? _mainCamera() : nullptr;
    return (camera == nullptr || camera->CameraIsIdle()) && !model::streaming::ModelStats::Working();
}

std::vector<std::filesystem::path> ViewerServices::WritableFolders() const {
    return _writableFolders;
}

// Quitting is left to a function that may not be set; a caller then gets an error instead of a
// silent no-op.
void ViewerServices::Quit() {
    if (!_quit) {
        throw std::runtime_error("The viewer cannot be quit from here");
    }
    _quit();
}

core::OrderedJson ViewerServices::RenderStreamingInfo() {
    if (!_renderStreaming.Info) {
        throw std::runtime_error("This viewer has no render streaming");
    }
    return _renderStreaming.Info();
}

// Checked apart from Info, since each of the two functions can be absent by itself.
void ViewerServices::LockForStreamingClient(const std::string& clientId) {
    if (!_renderStreaming.LockForClient) {
        throw std::runtime_error("This viewer has no render streaming");
    }
    _renderStreaming.LockForClient(clientId);
}

}  // namespace qzr::api
