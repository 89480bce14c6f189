// The project info poller against a real nginx whose package is replaced while the viewer runs.
#include "model/projects/ProjectInfoPoller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/services/InstanceLocator.h"
#include "core/time/DateTime.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "testing/core/NginxServer.h"
#include "testing/core/TestClock.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model::projects {
namespace {

namespace SM = SerializationModel;

constexpr const char* kTitle = "ControllerScripts/ProjectInfoPoller/TXT_ModelChanged";
constexpr const char* kText = "ControllerScripts/ProjectInfoPoller/TXT_ModelHasBeenChangedRestartQZR";
constexpr const char* kChanged = "Model changed during worksession";

std::int64_t Date(int day) {
    return core::DateTime(2024, 3, day, 14, 5, 9, core::DateTimeKind::Utc).ToBinary();
}

class ProjectInfoPollerPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        server = std::make_unique<testing::NginxServer>();
        ASSERT_TRUE(server->Running()) << server->Error();
        WriteProjectInfo(Date(3), "1.0");
        paths = std::make_shared<ModelFilePathProvider>(server->BaseUrl() + "/");
        core::InstanceLocator::RegisterInstance(paths, true);
        factory = std::make_shared<platform::FileDownloaderFactory>(platform::RegisteredRequestHandlers(),
                                                                    paths, nullptr);
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(factory, true);
        // The start-up reads the project info through the poller's routine and registers it.
        clock.Set(10.0);
        auto repository = std::make_shared<ProjectInfoRepository>();
        auto* executor = &env.Executor;
        auto handle = core::ExecutionController::StartRoutine(
            ProjectInfoPoller::GetProjectInfoRepository(repository, *factory, *paths));
        ASSERT_TRUE(RunUntil([&] { return !executor->IsRunning(handle); }));
        ASSERT_TRUE(repository->ProjectInfo().has_value());
        ASSERT_EQ(repository->ConversionDate().ToBinary(), Date(3));
        core::InstanceLocator::RegisterInstance(repository, true);
        // What the model installer hands the poller.
        ProjectInfoPoller::Services services;
        services.Downloaders = factory;
        services.Paths = paths;
        services.ProjectInfo = repository;
        services.Executor = executor;
        services.Boxes = [this]() -> platform::IMessageBoxService* { return &env.MessageBoxes; };
        poller = engine::SceneObject::Create("Poller")->AddComponent<ProjectInfoPoller>(std::move(services));
    }
    void TearDown() override { core::InstanceLocator::ClearAll(); }

    void WriteProjectInfo(std::int64_t date, const std::string& converter) {
        SM::ProjectInfo info;
        info.DataModelMajorVersion = 5;
        info.ConverterVersion = converter;
        info.ConversionDate = date;
        testing::PackageWriter(server->Root()).WriteProjectInfo(info);
    }
    // Frames of 10 ms of program time until the condition holds; downloads take real time.
    bool RunUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Frame(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Frame(double seconds) {
        clock.Advance(seconds);
        engine::Application::Frame(env.Executor);
    }
    // Moves program time to `seconds` in steps of a second.
    void RunTo(double seconds) {
        while (clock.Now() + 1.0 <= seconds) {
            Frame(1.0);
        }
        Frame(seconds - clock.Now());
    }
    int Requests() const {
        const std::string log = server->ReadLog();
        int count = 0;
        for (auto at = log.find("/Data/projectInfo.bytes"); at != std::string::npos;
             at = log.find("/Data/projectInfo.bytes", at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits for the n-th request of the project info and for the check it feeds to end.
    void WaitForCheck(int requests) {
        ASSERT_TRUE(RunUntil([&] { return Requests() >= requests; })) << server->ReadLog();
        ASSERT_TRUE(RunUntil([&] { return !poller->IsCheckRunning(); }));
        Frame(0.01);
    }

    testing::RequestTestEnvironment env;
    testing::TestClock clock;
    engine::Scene scene;
    std::unique_ptr<testing::NginxServer> server;
    std::shared_ptr<ModelFilePathProvider> paths;
    std::shared_ptr<platform::FileDownloaderFactory> factory;
    ProjectInfoPoller* poller = nullptr;
};

TEST_F(ProjectInfoPollerPeerTest, TellsOnceACheckThatThePackageChangedOnTheServer) {
    EXPECT_EQ(core::InstanceLocator::Resolve<ProjectInfoPoller>(), poller);
    // The first check comes 300 s after the program started, not after the model was opened.
    RunTo(299.0);
    EXPECT_EQ(Requests(), 1);
    // A file written again with the same conversion date is no change.
    WriteProjectInfo(Date(3), "2.0");
    RunTo(300.5);
    WaitForCheck(2);
    EXPECT_TRUE(env.MessageBoxes.Messages.empty());

    WriteProjectInfo(Date(4), "2.0");
    RunTo(clock.Now() + 299.0);
    EXPECT_EQ(Requests(), 2);
    RunTo(clock.Now() + 2.0);
    WaitForCheck(3);
    ASSERT_EQ(env.MessageBoxes.Messages.size(), 1U);
    EXPECT_EQ(env.MessageBoxes.Messages[0].Title, kTitle);
    EXPECT_EQ(env.MessageBoxes.Messages[0].Text, kText);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, kChanged), 1);
    EXPECT_TRUE(poller->IsMessageOpen());

    // While the message is open no scheduled check starts...
    RunTo(clock.Now() + 700.0);
    EXPECT_EQ(Requests(), 3);
    // ...but one from the mesh repository runs and can show a second message.
    poller->CheckProjectInfo();
    ASSERT_TRUE(RunUntil([&] { return env.MessageBoxes.Messages.size() == 2; }));
    EXPECT_EQ(Requests(), 4);

    // Closing the message starts the 300 s again; the remembered date never changes, so it comes back.
    env.MessageBoxes.CloseMessage();
    env.MessageBoxes.CloseMessage();
    EXPECT_FALSE(poller->IsMessageOpen());
    RunTo(clock.Now() + 299.0);
    EXPECT_EQ(Requests(), 4);
    RunTo(clock.Now() + 2.0);
    WaitForCheck(5);
    EXPECT_EQ(env.MessageBoxes.Messages.size(), 3U);
}

TEST_F(ProjectInfoPollerPeerTest, AnUnreadableFileIsLoggedWithoutAMessageAndTheScheduleGoesOn) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"damaged", std::string("\x00\x02\x40\x02", 4)},
        {"empty", std::string()},
    };
    int requests = 1;
    RunTo(299.0);
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        server->WriteFile("Data/projectInfo.bytes", content);
        env.Log->Clear();
        RunTo(clock.Now() + 4.0);
        WaitForCheck(++requests);
        EXPECT_TRUE(env.MessageBoxes.Messages.empty());
        EXPECT_FALSE(poller->IsMessageOpen());
        EXPECT_GE(env.Log->Count(core::LogLevel::Error, "projectInfo.bytes"), 1) << server->ReadLog();
        // The next check is 300 s after this one ended.
        RunTo(clock.Now() + 297.0);
        EXPECT_EQ(Requests(), requests) << server->ReadLog();
    }
    // A file missing on the server is no change either.
    std::filesystem::remove(server->Root() / "Data/projectInfo.bytes");
    RunTo(clock.Now() + 3.0);
    WaitForCheck(++requests);
    EXPECT_TRUE(env.MessageBoxes.Messages.empty());
}

}  // namespace
}  // namespace qzr::model::projects
