#pragma once

// The program's main window in a benchmark: the application, the start scene over the package named by
// core::Globals::LoadedProjectPath in a shown 1280 x 800 window, and its frames run by hand.

#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "WindowBenchMain.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "math/types/Vector3.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::bench {

struct MainWindowBench {
    // `program` names the process to Qt.
    explicit MainWindowBench(const char* program) { std::snprintf(name, sizeof name, "%s", program); }

    // The application, with the 3D view's OpenGL format.
    void StartApplication() {
        engine::EngineView::ConfigureDefaultFormat();
        UsePrivateUserFolders();
        application = std::make_unique<QApplication>(argc, argv);
    }

    // The start scene in the shown main window.
    void ShowWindow() {
        started = app::CreateStartScene(kinds, jobs, fonts);
        mainCamera = started.MainCamera;
        window = std::make_unique<app::MainWindow>(started);
        window->resize(1280, 800);
        window->show();
    }

    // Whether the start-up has loaded its package and settled.
    static bool Loaded() {
        const app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
        return setup != nullptr && setup->State() == app::Setup::LoadState::Loaded && setup->IsSettled();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            QApplication::processEvents();
            window->view()->RunFrame();
        }
    }

    // Runs frames until the package has loaded and settled, for `timeout` at the most.
    void FramesUntilLoaded(std::chrono::steady_clock::duration timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && !Loaded()) {
            Frames(1);
        }
    }

    // Writes `plant` into a folder of the temporary files named `prefix` and the process's number (removed
    // when the benchmark ends), opens it in the window with the 3D view's frames run by hand, and runs
    // frames until it has loaded and settled.
    void OpenWrittenPlant(const std::string& prefix, const testing::SamplePlant& plant) {
        root = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        RemoveFoldersWhenDone(root);
        testing::SamplePackage::Write(plant, root);
        StartApplication();
        core::Globals::LoadedProjectPath = root.string();
        ShowWindow();
        window->view()->setRunning(false);
        FramesUntilLoaded(std::chrono::minutes(5));
        Frames(5);
    }

    // The mean time in ms of `frames` frames, in each of which the camera stands `offset(i)` away from
    // where it stood before the first; it goes back there afterwards.
    double MovingFrameMs(int frames, const std::function<math::types::Vector3(int)>& offset) {
        const math::types::Vector3 home = mainCamera->Position();
        Frames(3);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            mainCamera->SetPosition(home + offset(i));
            Frames(1);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
            frames;
        mainCamera->SetPosition(home);
        Frames(2);
        return ms;
    }

    // The package OpenWrittenPlant wrote.
    std::filesystem::path root;
    int argc = 1;
    char name[32] = {};
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    // The job executor and the kinds of tree objects of the run, which outlive its window.
    core::ExecutionController jobs;
    trees::ObjectTypeRegistry kinds;
    // What the start scene made; its command table outlives the scene's objects and the window.
    app::StartScene started;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    engine::Scene scene;
    interaction::MainCameraController* mainCamera = nullptr;
    std::unique_ptr<app::MainWindow> window;
};

}  // namespace qzr::bench
