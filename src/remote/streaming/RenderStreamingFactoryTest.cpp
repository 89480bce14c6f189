#include "remote/streaming/RenderStreamingFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/QualityController.h"
#include "model/render/RenderController.h"
#include "model/render/SuspendRendering.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/SignalingSession.h"
#include "remote/streaming/RemoteInput.h"
#include "testing/core/FrameDriver.h"

namespace qzr::remote::streaming {
namespace {

using signalling::RenderStreamingConfig;

// The set-up without a signalling address: each streaming component it makes fails at once, which is
// enough to see when components are made and ended.
class RenderStreamingFactoryTest : public ::testing::Test {
protected:
    RenderStreamingFactoryTest() {
        StreamingCollaborators collaborators;
        collaborators.Manager = &manager;
        collaborators.Log = &log;
        collaborators.Video.Width = 64;
        collaborators.Video.Height = 36;
        factory = std::make_unique<RenderStreamingFactory>(std::move(collaborators));
    }

    void Configure(bool autoConnect) {
        auto config = std::make_shared<RenderStreamingConfig>();
        config->AutoConnect = autoConnect;
        manager.SetConfig(config);
    }

    core::ExecutionController executor;
    testing::FrameDriver frames{executor, 0.25};
    signalling::SignalingLog log;
    RenderStreamingManager manager{log, {}};
    std::unique_ptr<RenderStreamingFactory> factory;
};

TEST_F(RenderStreamingFactoryTest, AStreamingOnlyConfigurationIsReplacedAfterAShutdownAndOthersStartAtOnce) {
    const int before = RenderStreamingFactory::Count();
    Configure(false);
    ASSERT_TRUE(frames.RunUntil([&] { return RenderStreamingFactory::Count() == before + 1; }, 3));
    std::weak_ptr<RenderStreaming> first = factory->Current();
    ASSERT_TRUE(frames.RunUntil(
        [&] { return factory->Current()->Session()->State() == signalling::SignalingSessionState::Failed; },
        3));
    EXPECT_EQ(manager.Info().ErrorMessage, "no signalling address (UrlSignaling) is configured");

    // The previous configuration was not streaming-only: a new component at once, the old one ended.
    Configure(true);
    ASSERT_TRUE(frames.RunUntil([&] { return RenderStreamingFactory::Count() == before + 2; }, 3));
    EXPECT_TRUE(first.expired());

    // Streaming-only before: the component shuts down first and the next comes two seconds later.
    std::weak_ptr<RenderStreaming> second = factory->Current();
    Configure(false);
    ASSERT_TRUE(frames.RunUntil([&] { return second.expired(); }, 3));
    EXPECT_EQ(RenderStreamingFactory::Count(), before + 2);
    frames.RunFrames(6);
    EXPECT_EQ(RenderStreamingFactory::Count(), before + 2);
    ASSERT_TRUE(frames.RunUntil([&] { return RenderStreamingFactory::Count() == before + 3; }, 4));
}

TEST_F(RenderStreamingFactoryTest, TheComponentIsMadeFromTheTemplateOfTheConfiguredConnector) {
    EXPECT_FALSE(factory->UseHubConnector());
    for (const bool webSocket : {true, false, true}) {
        SCOPED_TRACE(webSocket);
        const int before = RenderStreamingFactory::Count();
        auto config = std::make_shared<RenderStreamingConfig>();
        config->UseWebSocket = webSocket;
        manager.SetConfig(config);
        ASSERT_TRUE(frames.RunUntil([&] { return RenderStreamingFactory::Count() == before + 1; }, 3));
        EXPECT_EQ(factory->UseHubConnector(), webSocket);
        RenderStreaming* current = factory->Current().get();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(dynamic_cast<RenderStreamingHub*>(current) != nullptr, webSocket);
        EXPECT_EQ(dynamic_cast<RenderStreamingPolling*>(current) != nullptr, !webSocket);
    }
}

TEST_F(RenderStreamingFactoryTest, TheBlitterIsTheRenderTargetWhileAClientIsConnected) {
    Configure(false);
    EXPECT_EQ(model::render::RenderController::RenderTarget(), nullptr);
    manager.GetConnection("browser-1");
    EXPECT_EQ(model::render::RenderController::RenderTarget(), &factory->Blitter());
    manager.GetConnection("browser-2");
    manager.RemoveConnection("browser-1");
    EXPECT_EQ(model::render::RenderController::RenderTarget(), &factory->Blitter());
    manager.RemoveConnection("browser-2");
    EXPECT_EQ(model::render::RenderController::RenderTarget(), nullptr);

    // A factory that goes while clients are connected leaves no render target behind.
    manager.GetConnection("browser-3");
    factory.reset();
    EXPECT_EQ(model::render::RenderController::RenderTarget(), nullptr);
}

// Nobody at the window, which is not even focused: its frame rate may drop once nothing happened for five
// seconds, but not while the frames go to a connected client.
TEST_F(RenderStreamingFactoryTest, RenderingIsNotSlowedDownWhileAClientWatchesTheView) {
    engine::Scene scene;
    engine::SceneObject* rendering = engine::SceneObject::Create("Rendering");
    auto* quality = rendering->AddComponent<model::render::QualityController>();
    rendering->AddComponent<model::render::SuspendRendering>(quality);
    engine::Application::setFocused(false);
    // Later than any hold another test of this program left.
    frames.Clock().Set(1e6);
    // Frames as the window draws them: the render controller feeds its render target in each.
    const auto runFor = [&](double seconds) {
        for (double t = 0.0; t < seconds; t += 0.25) {
            if (model::render::RenderController::IRenderTarget* target =
                    model::render::RenderController::RenderTarget()) {
                target->PreRendering();
            }
            frames.RunFrame();
            engine::Application::Frame(executor);
        }
    };
    Configure(false);
    runFor(6.0);
    EXPECT_TRUE(quality->SuspendRenderingEnabled()) << "nothing happened for six seconds";

    manager.GetConnection("browser-1");
    runFor(0.5);
    EXPECT_FALSE(quality->SuspendRenderingEnabled()) << "a client connected";
    runFor(20.0);
    EXPECT_FALSE(quality->SuspendRenderingEnabled()) << "the client still watches";

    manager.RemoveConnection("browser-1");
    runFor(6.0);
    EXPECT_TRUE(quality->SuspendRenderingEnabled()) << "the client has gone";
    engine::Application::setFocused(true);
    engine::Application::setTargetFrameRate(-1);
}

TEST_F(RenderStreamingFactoryTest,
       AClientsNewResolutionTakesItsPixelRatioWithinTheLargestVideoForVideoAndWindow) {
    struct Case {
        std::string json;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {R"({"id":4,"Width":1280,"Height":720,"DevicePixelRatio":1.5})", 1920, 1080},
        {R"({"id":4,"Width":1280,"Height":720})", 1280, 720},  // no ratio given
        {R"({"id":4,"Width":801,"Height":601,"DevicePixelRatio":1})", 800,
         600},                                                                // even sizes for the encoder
        {R"({"id":4,"Width":0,"Height":-3,"DevicePixelRatio":-2})", 64, 64},  // the smallest sane size
        {R"({"id":4,"Width":9000,"Height":9000,"DevicePixelRatio":2})", 1920, 1080},
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> window;
    manager.ResizeWindow = [&window](std::int32_t width, std::int32_t height) {
        window.emplace_back(width, height);
    };
    const int before = RenderStreamingFactory::Count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        window.clear();
        manager.ForceResizeApp(*ReInitButtonClickEventArgs::Read(c.json));
        EXPECT_EQ(window, (std::vector<std::pair<std::int32_t, std::int32_t>>{{c.width, c.height}}));
        EXPECT_EQ(factory->Video().Width, c.width);
        EXPECT_EQ(factory->Video().Height, c.height);
        EXPECT_EQ(factory->Blitter().TargetTexture()->width(), c.width);
    }
    // Without a streaming component nothing is started.
    EXPECT_EQ(RenderStreamingFactory::Count(), before);
    EXPECT_EQ(factory->Current(), nullptr);
}

}  // namespace
}  // namespace qzr::remote::streaming
