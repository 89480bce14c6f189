// The aids of the 3D view in the open main window on the demo plant: the frame time while the camera
// turns, with the view cube, the minimap and the statistics overlay shown against none of them (ms per
// frame each, and the ratio of the two; goal >= 0.9); and with the sky (daylight sky, star dome and
// clouds) against a plain background. Every frame renders the 3D picture and composes the
// window. The 3D view needs OpenGL: without a display the program runs itself again on a virtual X display.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "CameraTurn.h"
#include "MainWindowBench.h"
#include "WindowBenchMain.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/ModelStatsOverlay.h"
#include "math/types/Quaternion.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "platform/settings/StoredSettings.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

struct OpenWindow : bench::MainWindowBench {
    OpenWindow() : MainWindowBench("bench_viewaids") {
        root = std::filesystem::temp_directory_path() / ("qzr_view_aids_bench_" + std::to_string(::getpid()));
        bench::RemoveFoldersWhenDone(root);
        bench::RemoveFoldersWhenDone(root.string() + "-settings");
        testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
        StartApplication();
        std::filesystem::create_directories(root.string() + "-settings");
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(root.string() + "-settings/settings.json"));
        core::Globals::LoadedProjectPath = root.string();
        ShowWindow();
        FramesUntilLoaded(std::chrono::minutes(5));
    }
    ~OpenWindow() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        std::filesystem::remove_all(root.string() + "-settings", ignored);
    }
    // Turns the camera a little about its target and runs one frame that renders and composes.
    void TurnFrame() {
        angle += 0.5F;
        bench::TurnAboutTarget(*mainCamera, angle);
        Frames(1);
    }
    void ShowAids(bool shown) {
        auto* gui = core::GuiStateHandler::Instance();
        gui->Set(core::ConfigKey::CommonViews, shown);
        gui->Set(core::ConfigKey::ShowMiniMap, shown);
        if (model::streaming::ModelStats::ShowStats != shown) {
            core::InstanceLocator::Resolve<interaction::views::ModelStatsOverlay>()->Toggle();
        }
        for (int i = 0; i < 20; ++i) {
            TurnFrame();
        }
    }
    double MeanFrameMs(int frames) {
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            TurnFrame();
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
    }

    float angle = 0.0F;
};

OpenWindow* Open() {
    static OpenWindow* open = new OpenWindow();
    return open;
}

void BM_FrameTimeWithViewAids(benchmark::State& state) {
    OpenWindow* open = Open();
    constexpr int Frames = 200;
    double without = 0;
    double with = 0;
    for (auto _ : state) {
        // Alternating, so that a slow stretch of the machine falls on both.
        open->ShowAids(false);
        without = open->MeanFrameMs(Frames);
        open->ShowAids(true);
        with = open->MeanFrameMs(Frames);
        without = (without +
                   [&] {
                       open->ShowAids(false);
                       return open->MeanFrameMs(Frames);
                   }()) /
                  2.0;
    }
    const double ratio = without / with;
    std::printf(
        "frame time: %.2f ms with the cube, the minimap and the statistics, %.2f ms without; ratio "
        "%.2f (goal >= 0.9)\n",
        with, without, ratio);
    state.counters["with_ms"] = with;
    state.counters["without_ms"] = without;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_FrameTimeWithViewAids)->Iterations(1)->Unit(benchmark::kMillisecond);

// The sky on or off: off, the scene camera clears to its background colour and the star dome and the
// clouds are switched off.
void ShowSky(OpenWindow& open, bool shown) {
    auto* camera = open.mainCamera->CameraComponent();
    camera->setClearFlags(shown ? engine::CameraClearFlags::Skybox : engine::CameraClearFlags::SolidColor);
    auto& objects = engine::ResourceLocator::Instance().DayNightCycle;
    for (engine::SceneObject* object : {objects.NightSky(), objects.Clouds()}) {
        if (object != nullptr) {
            object->SetActive(shown);
        }
    }
    for (int i = 0; i < 20; ++i) {
        open.TurnFrame();
    }
}

void BM_FrameTimeWithSky(benchmark::State& state) {
    OpenWindow* open = Open();
    constexpr int Frames = 200;
    double without = 0;
    double with = 0;
    for (auto _ : state) {
        ShowSky(*open, false);
        without = open->MeanFrameMs(Frames);
        ShowSky(*open, true);
        with = open->MeanFrameMs(Frames);
        ShowSky(*open, false);
        without = (without + open->MeanFrameMs(Frames)) / 2.0;
        ShowSky(*open, true);
    }
    const double ratio = without / with;
    std::printf("frame time: %.2f ms with the sky, %.2f ms with a plain background; ratio %.2f\n", with,
                without, ratio);
    state.counters["with_ms"] = with;
    state.counters["without_ms"] = without;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_FrameTimeWithSky)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

QZR_WINDOW_BENCHMARK_MAIN()
