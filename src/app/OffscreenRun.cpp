#include "app/OffscreenRun.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

#include "app/HeadlessInstance.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/input/BufferedInputProvider.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontLibrary.h"
#include "model/render/RenderController.h"
#include "platform/access/CustomIO.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::app {

namespace {

// Far above the demo plant; a plant of a million objects loads in well under it on this machine.
constexpr std::chrono::seconds kSettleTimeout{600};
// How often a frame is drawn while the model streams in.
constexpr std::chrono::milliseconds kDrawWhileLoadingEvery{100};
// The longest wait between two frames while the model streams in. A frame follows at once when a worker
// job ends: loading goes through many steps, each of which the main thread takes up in a frame once the
// job before it is done.
constexpr std::chrono::milliseconds kLoadingFrameWait{1};
// The longest wait between two frames of a streaming instance without a window.
constexpr std::chrono::milliseconds kStreamingFrameWait{15};
// At most this many frames for the last picture to be complete.
constexpr int kPictureFrames = 200;

void WriteScreenshot(const std::string& path, shared::Texture::ImageFileFormat format) {
    using shared::Texture::TextureConverter;
    const std::unique_ptr<engine::Texture2D> picture = engine::ScreenCapture::CaptureScreenshotAsTexture();
    const shared::Texture::Color32Grid pixels = TextureConverter::OneToTwoDimensionalArray(
        picture->GetPixels32(), picture->width(), picture->height());
    platform::CustomIO::FileWriteAllBytes(path, TextureConverter::GetImage(pixels, format));
}

}  // namespace

int RunOffscreen(const OffscreenOptions& options) {
    auto fail = [](const std::string& text) {
        core::Logger().LogError(text);
        return 1;
    };
    std::unique_ptr<engine::gl::EglHeadlessContext> context;
    try {
        context = std::make_unique<engine::gl::EglHeadlessContext>();
    } catch (const std::exception& error) {
        return fail(std::string("no headless graphics context: ") + error.what());
    }
    core::Logger().Log("Graphics device: " + context->device()->capabilities().graphicsDeviceName);
    engine::Screen::setOffscreenTarget(
        std::make_shared<engine::RenderTexture>(options.width, options.height, 24, 1));
    engine::SceneRenderer::Install();
    // Nobody waits on the frames of a run without a window: its pictures are drawn in one go rather than
    // in parts over several frames.
    model::render::RenderController::SetSceneSliceMinimumTriangles(std::numeric_limits<std::int64_t>::max());
    // No window's events: the input back-end is fed only by a render-streaming client's devices.
    engine::BufferedInputProvider input;
    engine::Input::setProvider(&input);
    // The job executor and the kinds of tree objects of the run, which outlive its start-up.
    core::ExecutionController jobs;
    trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    const StartScene scene = CreateStartScene(kinds, jobs, fonts);
    int result = 0;
    for (std::int32_t frame = 0; frame < options.frames; ++frame) {
        engine::Application::Frame(jobs);
    }
    const Setup* const setup = scene.OpenSetup();
    // A run started as an instance serves from the start, as the program that starts instances expects:
    // the command API answers on its port while the model loads.
    std::unique_ptr<HeadlessInstance> instance;
    if (setup != nullptr && core::Globals::QzrInstanceId) {
        instance = std::make_unique<HeadlessInstance>(scene, *setup);
    }
    if (setup != nullptr) {
        // The picture of a model is taken once its streaming has come to rest.
        const auto deadline = std::chrono::steady_clock::now() + kSettleTimeout;
        auto lastDrawn = std::chrono::steady_clock::now();
        core::CustomThreadPool& pool = core::CustomThreadPool::Shared();
        while (setup->State() == Setup::LoadState::Loading ||
               (setup->State() == Setup::LoadState::Loaded && !setup->IsSettled())) {
            if (std::chrono::steady_clock::now() > deadline) {
                core::Logger().LogWarning("The model was still loading when the picture was taken");
                break;
            }
            // The pictures of the frames while the model streams in are never seen, and a software
            // renderer spends most of the wait drawing them: one is drawn now and then (for whatever
            // streaming learns from a drawn frame), the picture itself once all is at rest.
            const auto now = std::chrono::steady_clock::now();
            engine::IFrameRenderer* const renderer = engine::Application::renderer();
            const bool draw = now - lastDrawn >= kDrawWhileLoadingEvery;
            if (draw) {
                lastDrawn = now;
            } else {
                engine::Application::setRenderer(nullptr);
            }
            const std::uint64_t ended = pool.EndedItems();
            engine::Application::Frame(jobs);
            engine::Application::setRenderer(renderer);
            pool.WaitForItemsEndedBeyond(ended, kLoadingFrameWait);
        }
        // The picture asked for now may take a few frames: the first one makes its texture, and a large
        // plant's is drawn in parts. The screen shows it from the frame in which it is complete.
        bool rendered = false;
        const auto renders = model::render::RenderController::OnRequiredFrameRendered().Subscribe(
            [&rendered] { rendered = true; });
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        for (int frame = 0; frame < kPictureFrames && !rendered; ++frame) {
            engine::Application::Frame(jobs);
        }
        model::render::RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
        if (!rendered) {
            core::Logger().LogWarning("The picture was not complete when it was taken");
        }
        if (setup->State() == Setup::LoadState::Failed) {
            result = 1;
        }
    }
    if (!options.screenshotPath.empty()) {
        try {
            WriteScreenshot(options.screenshotPath, options.screenshotFormat);
            core::Logger().Log("Screenshot written to " + options.screenshotPath);
        } catch (const std::exception& error) {
            result = fail(error.what());
        }
    }
    // A render-streaming instance goes on drawing for its clients until it is told to end.
    if (const remote::streaming::RenderStreamingManager* streaming =
            setup != nullptr ? setup->StreamingManager() : nullptr;
        streaming != nullptr && streaming->Config() != nullptr) {
        if (instance == nullptr) {
            instance = std::make_unique<HeadlessInstance>(scene, *setup);
        }
        instance->Hook();
        core::Logger().Log("Streaming without a window until the last client has gone");
        core::CustomThreadPool& pool = core::CustomThreadPool::Shared();
        while (!instance->Closing()) {
            instance->ApplyRequestedSize();
            const std::uint64_t ended = pool.EndedItems();
            engine::Application::Frame(jobs);
            pool.WaitForItemsEndedBeyond(ended, kStreamingFrameWait);
        }
    }
    instance.reset();
    engine::Input::setProvider(nullptr);
    engine::Application::setRenderer(nullptr);
    engine::Screen::setOffscreenTarget(nullptr);
    return result;
}

}  // namespace qzr::app
