#include "app/Setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/logging/IDebugLogger.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::app {
namespace {

TEST(SetupTest, APackageThatCannotBeOpenedEndsInOneClearMessage) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-setup-test-broken-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data");
    struct Case {
        const char* name;
        const char* projectInfo;  // null: no file
    };
    for (const Case c :
         {Case{"missing project info", nullptr}, Case{"damaged project info", "not a container"}}) {
        std::filesystem::remove(root / "Data/projectInfo.bytes");
        if (c.projectInfo != nullptr) {
            std::ofstream(root / "Data/projectInfo.bytes") << c.projectInfo;
        }
        auto logger = std::make_shared<testing::CapturingLogger>();
        const auto previous = core::SetLogger(logger);
        {
            engine::Scene scene;
            auto* setup =
                engine::SceneObject::Create("Setup")->AddComponent<app::Setup>(root.string(), nullptr);
            for (int i = 0; i < 5000 && setup->State() == app::Setup::LoadState::Loading; ++i) {
                engine::Application::Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(setup->State(), app::Setup::LoadState::Failed) << c.name;
            EXPECT_FALSE(setup->Failure().empty()) << c.name;
            // One line says what went wrong with the package (the request layer reports the file itself).
            EXPECT_EQ(logger->Count(core::LogLevel::Error, "cannot be opened"), 1) << c.name;
            EXPECT_EQ(logger->Count(core::LogLevel::Error, root.string()),
                      logger->Count(core::LogLevel::Error, ""))
                << c.name;
            // The program goes on: frames keep running.
            engine::Application::Frame();
        }
        core::SetLogger(previous);
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::app
