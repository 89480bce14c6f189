#pragma once

// The program's start scene in a benchmark: headless OpenGL, the start-up of `qzrviewer --offscreen` with
// pictures drawn on demand as the window draws them, and the red of the screen's picture.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "CameraTurn.h"
#include "RunFolders.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/IFrameRenderer.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontLibrary.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/RenderController.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::bench {

using Clock = std::chrono::steady_clock;

// The plant's objects: 1,000,000 unless QZR_BENCH_OBJECTS says otherwise.
inline std::size_t PlantSize() {
    const char* objects = std::getenv("QZR_BENCH_OBJECTS");
    return objects != nullptr ? static_cast<std::size_t>(std::stoul(objects)) : std::size_t{1'000'000};
}

// The plant's package in a folder of the temporary files named after `name` and the plant's size, written
// unless a run before kept it (QZR_BENCH_KEEP=1, see RemoveUnlessKept).
inline std::filesystem::path PackageOf(const testing::SamplePlant& plant, const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(plant.Objects.size()));
    if (!std::filesystem::exists(folder / "Data" / "written")) {
        std::filesystem::remove_all(folder);
        testing::SamplePackage::Write(plant, folder);
        std::ofstream(folder / "Data" / "written") << plant.Objects.size();
    }
    return folder;
}

inline void RemoveUnlessKept(const std::filesystem::path& folder) {
    if (const char* keep = std::getenv("QZR_BENCH_KEEP"); keep == nullptr || std::string(keep) != "1") {
        std::filesystem::remove_all(folder);
    }
}

// A headless OpenGL context, or none where the machine has none.
inline std::unique_ptr<engine::gl::EglHeadlessContext> HeadlessContext() {
    try {
        return std::make_unique<engine::gl::EglHeadlessContext>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The frames draw only when the 3D view has a new picture to make, as the program's window does: a view at
// rest costs no drawing, so the work being timed does not share the processor with idle pictures.
class OnDemandFrames final : public engine::IFrameRenderer {
public:
    explicit OnDemandFrames(engine::IFrameRenderer& scene) : _scene(scene) {}
    bool NeedsRender() const override { return model::render::RenderController::HasScenePictureToDraw(); }
    void Render() override { _scene.Render(); }

private:
    engine::IFrameRenderer& _scene;
};

// The pixels of the screen that are plainly red.
inline long RedPixels() {
    const std::unique_ptr<engine::Texture2D> picture = engine::ScreenCapture::CaptureScreenshotAsTexture();
    long red = 0;
    for (const auto& p : picture->GetPixels32()) {
        red += p.r > 90 && p.g * 4 < p.r && p.b * 4 < p.r ? 1 : 0;
    }
    return red;
}

// The job executor of the run, which the frames step: the process's start scene is never freed, and neither
// is it.
inline core::ExecutionController& RunJobs() {
    static core::ExecutionController jobs;
    return jobs;
}

// Runs frames until `done`, counting them; false when the time ran out first.
inline bool RunFrames(const std::function<bool()>& done, Clock::duration timeout, long& frames) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > timeout) {
            return false;
        }
        engine::Application::Frame(RunJobs());
        ++frames;
    }
    return true;
}

// Runs frames until `done`; false when the time ran out first.
inline bool RunFrames(const std::function<bool()>& done, Clock::duration timeout = std::chrono::minutes(5)) {
    long frames = 0;
    return RunFrames(done, timeout, frames);
}

// Runs frames, counting them, until the start-up has loaded its package and settled; false when the package
// did not load or the time ran out first.
inline bool LoadAndSettle(Clock::duration timeout, long& frames) {
    const app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
    return setup != nullptr &&
           RunFrames(
               [&] {
                   return setup->State() == app::Setup::LoadState::Failed ||
                          (setup->State() == app::Setup::LoadState::Loaded && setup->IsSettled());
               },
               timeout, frames) &&
           setup->State() == app::Setup::LoadState::Loaded;
}

// Starts the program on the package in `folder` (a headless context must be current), every frame drawing a
// picture into a target of `width` x `height`, and waits until it has loaded and settled. Its main camera;
// null when the package did not load in time.
inline interaction::MainCameraController* StartLoadedPlant(
    const std::filesystem::path& folder, int width = 1280, int height = 800,
    Clock::duration timeout = std::chrono::minutes(5)) {
    UsePrivateUserFolders();
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(width, height, 24, 1));
    engine::SceneRenderer::Install();
    core::Globals::LoadedProjectPath = folder.string() + "/";
    // The kinds of tree objects of the run: the process's start scene is never freed, and neither are they.
    static trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    static engine::FontLibrary fonts;
    // What the start scene made: its command table, which the start-up sets its rows in, is never freed
    // either.
    static app::StartScene started;
    started = app::CreateStartScene(kinds, RunJobs(), fonts);
    interaction::MainCameraController* camera = started.MainCamera;
    long frames = 0;
    return LoadAndSettle(timeout, frames) ? camera : nullptr;
}

// Turns the camera about its target to `angle` degrees and runs one frame that draws the new picture.
inline void TurnedFrame(interaction::IMainCameraInterface& camera, float angle) {
    TurnAboutTarget(camera, angle);
    engine::Application::Frame(RunJobs());
}

// Starts the program on the package in `folder` (a headless context must be current), waits until it has
// loaded and settled, draws a picture and lets the view come to rest: the follow-up picture a screen update
// schedules a few frames on would otherwise be drawn during the work timed next. False when the package
// did not load or its picture was not drawn in time.
inline bool StartProgram(const std::string& folder, Clock::duration timeout, long& frames) {
    UsePrivateUserFolders();
    engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(1280, 800, 24, 1));
    static OnDemandFrames onDemand(engine::SceneRenderer::Install());
    engine::Application::setRenderer(&onDemand);
    core::Globals::LoadedProjectPath = folder + "/";
    // The kinds of tree objects of the run: the process's start scene is never freed, and neither are they.
    static trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    static engine::FontLibrary fonts;
    // What the start scene made: its command table, which the start-up sets its rows in, is never freed
    // either.
    static app::StartScene started;
    started = app::CreateStartScene(kinds, RunJobs(), fonts);
    if (!LoadAndSettle(timeout, frames)) {
        return false;
    }
    using model::render::RenderController;
    bool rendered = false;
    const auto renders =
        RenderController::OnRequiredFrameRendered().Subscribe([&rendered] { rendered = true; });
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Immediate);
    const bool drawn = RunFrames([&] { return rendered; }, timeout, frames);
    RenderController::OnRequiredFrameRendered().Unsubscribe(renders);
    if (!drawn) {
        return false;
    }
    std::int32_t resting = 0;
    return RunFrames(
        [&] {
            resting =
                RenderController::PendingUpdateType() == RenderController::UpdateType::None ? resting + 1 : 0;
            return resting > 2 * RenderController::AutoUpdateFrames;
        },
        timeout, frames);
}

}  // namespace qzr::bench
