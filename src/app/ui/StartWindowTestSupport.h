#pragma once

// What the tests of the program's start share: the window as the program makes it, with or without a
// model of the command line, and a home folder of its own with the demo plant's package in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/EngineView.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/CloseMessageManager.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::app::test {

// The program's window as RunWindow makes it: the job executor of the whole run, the start scene and the
// window, on a fresh service locator; `model` is the package of the command line, if any.
class WindowRun {
public:
    explicit WindowRun(const std::string& model) {
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        core::Globals::LoadedProjectPath = model;
        scene = std::make_unique<engine::Scene>();
        jobs = std::make_unique<core::ExecutionController>();
        started = CreateStartScene(kinds, *jobs, fonts);
        window = std::make_unique<MainWindow>(started);
        window->ResizeToFit(800, 500);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~WindowRun() {
        window.reset();
        QApplication::processEvents();
        scene.reset();
        jobs.reset();
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        core::Globals::LoadedProjectPath.clear();
    }

    // The kinds of tree objects of the run, which outlive its scene and window.
    trees::ObjectTypeRegistry kinds;
    // What the start scene made; its command table outlives the scene's objects and the window.
    StartScene started;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<core::ExecutionController> jobs;
    std::unique_ptr<MainWindow> window;
};

// Settings of a home folder of its own, and the demo plant's package in it; both go with it.
struct PlantHome {
    explicit PlantHome(const std::string& name)
        : root(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
          plant(root / "plant") {
        std::filesystem::remove_all(root);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(root / "settings.json"));
        testing::SamplePackage::Write(testing::SamplePlant::Build(), plant);
        engine::EngineView::ConfigureDefaultFormat();
    }
    ~PlantHome() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::filesystem::path plant;
};

}  // namespace qzr::app::test
