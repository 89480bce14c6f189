#include "app/Setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/OpenPackage.h"
#include "app/SetupTestSupport.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "interaction/selection/Selection.h"
#include "testing/core/CapturingLogger.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

// What a start-up of these tests is handed: only the run's fonts.
SetupServices ServicesWith(engine::FontLibrary& fonts) {
    SetupServices services;
    services.Fonts = &fonts;
    return services;
}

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
            // The faces of the start-up's texts, which outlive them.
            engine::FontLibrary fonts;
            // The start scene's selection.
            interaction::ScopedSelection selection;
            engine::Scene scene;
            auto* setup = engine::SceneObject::Create("Setup")->AddComponent<app::Setup>(
                root.string(), nullptr, *selection, nullptr, ServicesWith(fonts));
            // The attribute services are there from the first frame, each key repository with the
            // custom attributes of its source.
            auto* keys = core::InstanceLocator::Resolve<attributes::AttributeKeyManager>();
            auto* custom = core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
            ASSERT_TRUE(keys && custom) << c.name;
            EXPECT_TRUE(
                core::InstanceLocator::Resolve<attributes::ChangeableAttributeMasterRepositoryManager>());
            EXPECT_EQ((*keys)[model::AttributeSource::Default].GetCustomAttributeStore(),
                      (*custom)[model::AttributeSource::Default]);
            // So is the user object tree, with its two roots.
            auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
            ASSERT_TRUE(tree && core::InstanceLocator::Resolve<trees::SaveLoadManager>()) << c.name;
            EXPECT_EQ(tree->DocumentRoot()->Type(), trees::ObjectTypes::Model);
            EXPECT_FALSE(tree->DocumentRoot()->Name().empty());
            EXPECT_EQ(tree->TavRoot()->Type(), trees::ObjectTypes::TavRoot);
            for (int i = 0; i < 5000 && setup->State() == app::Setup::LoadState::Loading; ++i) {
                engine::Application::Frame(*setup->Core().Executor);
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
            engine::Application::Frame(*setup->Core().Executor);
        }
        core::SetLogger(previous);
        EXPECT_FALSE(core::InstanceLocator::Resolve<attributes::AttributeKeyManager>()) << c.name;
        EXPECT_FALSE(core::InstanceLocator::Resolve<trees::TreeManager>()) << c.name;
    }
    std::filesystem::remove_all(root);
}

// Shutdown undoes the installations in the reverse of the order the start-up made them in: what was made
// later uses what was made before (the core's executor goes last).
TEST(SetupTest, ShutdownUndoesTheInstallationsInTheReverseOfTheStartUpOrder) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-setup-test-order-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data");
    testing::ScopedLogCapture log;
    {
        // The faces of the start-up's texts, which outlive them.
        engine::FontLibrary fonts;
        interaction::ScopedSelection selection;
        engine::Scene scene;
        auto* setup = engine::SceneObject::Create("Setup")->AddComponent<app::Setup>(
            root.string(), nullptr, *selection, nullptr, ServicesWith(fonts));
        // The package is read on a worker: frames run until its failure is known.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (setup->State() == app::Setup::LoadState::Loading &&
               std::chrono::steady_clock::now() < deadline) {
            engine::Application::Frame(*setup->Core().Executor);
            std::this_thread::yield();
        }
        ASSERT_EQ(setup->State(), app::Setup::LoadState::Failed);
        EXPECT_EQ(test::InstallationSteps(*log, "installed"), test::kFirstInstallations);
        EXPECT_TRUE(test::InstallationSteps(*log, "uninstalled").empty());
    }
    const std::vector<std::string> reverse(test::kFirstInstallations.rbegin(),
                                           test::kFirstInstallations.rend());
    EXPECT_EQ(test::InstallationSteps(*log, "uninstalled"), reverse);
    std::filesystem::remove_all(root);
}

// The window's getters of the open package answer the services of the start-up open when they are called:
// none before it, its own while it lives (the objects the locator finds), none once it has gone.
TEST(SetupTest, TheOpenPackagesGettersAnswerTheServicesOfTheStartUpOpenWhenCalled) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-setup-test-open-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data");
    testing::ScopedLogCapture log;
    // The faces of the start-up's texts, which outlive them.
    engine::FontLibrary fonts;
    interaction::ScopedSelection selection;
    engine::Scene scene;
    engine::SceneObject* object = engine::SceneObject::Create("Setup");
    const OpenPackage open([holder = engine::Ref<engine::SceneObject>(object)]() -> const app::Setup* {
        return holder ? holder.Get()->GetComponent<app::Setup>() : nullptr;
    });
    const auto tree = open.Service(&app::Setup::Trees, &trees::TreesInstallation::Trees);
    const auto guiState = open.Service(&app::Setup::Core, &core::CoreInstallation::GuiState);
    const auto model = open.Installation(&app::Setup::Model);
    const auto path = open.Getter([](const app::Setup& setup) { return setup.ModelPath(); });
    EXPECT_EQ(open.Current(), nullptr);
    EXPECT_EQ(tree(), nullptr);
    EXPECT_EQ(model(), nullptr);
    EXPECT_EQ(path(), "");
    auto* setup =
        object->AddComponent<app::Setup>(root.string(), nullptr, *selection, nullptr, ServicesWith(fonts));
    EXPECT_EQ(open.Current(), setup);
    ASSERT_NE(tree(), nullptr);
    EXPECT_EQ(tree(), core::InstanceLocator::Resolve<trees::TreeManager>());
    EXPECT_EQ(guiState(), setup->Core().GuiState);
    EXPECT_NE(guiState(), nullptr);
    EXPECT_EQ(model(), &setup->Model());
    EXPECT_EQ(path(), root.string());
    engine::DestroyImmediate(setup);
    EXPECT_EQ(open.Current(), nullptr);
    EXPECT_EQ(tree(), nullptr);
    EXPECT_EQ(guiState(), nullptr);
    EXPECT_EQ(model(), nullptr);
    std::filesystem::remove_all(root);
}

// A start-up needs the run's fonts: without them it is refused before it registers anything.
TEST(SetupTest, AStartUpWithoutTheRunsFontsIsRefused) {
    interaction::ScopedSelection selection;
    engine::Scene scene;
    engine::SceneObject* object = engine::SceneObject::Create("Setup");
    EXPECT_THROW(object->AddComponent<app::Setup>("unused", nullptr, *selection, nullptr, SetupServices{}),
                 std::invalid_argument);
    EXPECT_EQ(object->GetComponent<app::Setup>(), nullptr);
    EXPECT_EQ(core::InstanceLocator::Resolve<app::Setup>(), nullptr);
}

// A start-up that goes while it still reads the package takes its routines with it: the downloads it
// had asked for end on the host's executor without reaching it, and nothing reports on the package.
TEST(SetupTest, AStartUpThatGoesWhileReadingThePackageLeavesNothingRunning) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-setup-test-gone-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data");
    auto logger = std::make_shared<testing::CapturingLogger>();
    const auto previous = core::SetLogger(logger);
    core::ExecutionController executor;
    {
        // The faces of the start-up's texts, which outlive them.
        engine::FontLibrary fonts;
        interaction::ScopedSelection selection;
        engine::Scene scene;
        SetupServices services = ServicesWith(fonts);
        services.Executor = &executor;
        auto* setup = engine::SceneObject::Create("Setup")->AddComponent<app::Setup>(
            root.string(), nullptr, *selection, nullptr, services);
        // The start-up queues on the host's executor and makes none of its own.
        EXPECT_EQ(setup->Core().Executor, &executor);
        EXPECT_FALSE(setup->OwnsExecutor());
        engine::Application::Frame(executor);
        ASSERT_EQ(setup->State(), app::Setup::LoadState::Loading);
    }
    for (int i = 0; i < 5000 && executor.JobCount() + executor.RoutineCount() > 0; ++i) {
        engine::Application::Frame(executor);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(executor.JobCount() + executor.RoutineCount(), 0U);
    EXPECT_EQ(logger->Count(core::LogLevel::Error, "cannot be opened"), 0);
    core::SetLogger(previous);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::app
