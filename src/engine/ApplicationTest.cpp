#include "engine/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/time/Time.h"
#include "engine/IFrameRenderer.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/scene/Scene.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::engine {
namespace {

using Log = std::vector<std::string>;

class Probe : public Component {
public:
    explicit Probe(Log& log) : _log(log) {}

protected:
    void Start() override { _log.push_back("Start"); }
    void Update() override { _log.push_back(Input::GetKeyDown(KeyCode::Space) ? "Update+space" : "Update"); }
    void LateUpdate() override {
        _log.push_back("LateUpdate");
        Destroy(&sceneObject());
    }
    void OnDestroy() override { _log.push_back("OnDestroy"); }

private:
    Log& _log;
};

// Runs its action in every Update.
class OnUpdate final : public Component {
public:
    explicit OnUpdate(std::function<void()> action) : _action(std::move(action)) {}

protected:
    void Update() override { _action(); }

private:
    std::function<void()> _action;
};

class FakeRenderer final : public IFrameRenderer {
public:
    explicit FakeRenderer(Log& log) : _log(log) {}
    bool needs = true;
    bool fails = false;
    bool NeedsRender() const override { return needs; }
    void Render() override {
        _log.push_back("Render");
        if (fails) {
            throw std::runtime_error("context lost");
        }
    }

private:
    Log& _log;
};

core::Routine Stepper(Log& log) {
    while (true) {
        co_yield nullptr;
        log.push_back(Input::GetKeyDown(KeyCode::Space) ? "Step+space" : "Step");
        co_yield core::WaitForEndOfFrame{};
        log.push_back("EndOfFrame");
    }
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Application::setRenderer(&renderer); }
    void TearDown() override {
        Application::setRenderer(nullptr);
        Application::setTargetFrameRate(-1);
    }

    Log log;
    testing::TestClock clock;
    core::ExecutionController executor;
    Scene scene;
    ScriptedInputProvider input;
    FakeRenderer renderer{log};
};

TEST_F(ApplicationTest, FrameRunsItsPhasesInOrder) {
    core::ExecutionController::StartRoutine(Stepper(log));
    SceneObject::Create("Probe")->AddComponent<Probe>(log);
    input.TapKey(KeyCode::Space);
    clock.Advance(0.5);
    Application::Frame(executor);
    // Input is latched before the executor steps, and destruction comes last.
    EXPECT_EQ(
        log, (Log{"Step+space", "Start", "Update+space", "LateUpdate", "Render", "EndOfFrame", "OnDestroy"}));
    EXPECT_EQ(core::Time::FrameCount(), 1);

    log.clear();
    renderer.needs = false;
    clock.Advance(0.5);
    Application::Frame(executor);
    EXPECT_EQ(log, (Log{"Step", "EndOfFrame"}));
    EXPECT_DOUBLE_EQ(core::Time::DeltaTime(), 0.5);

    // Asked for, the next frame renders once even though the renderer needs nothing.
    log.clear();
    Application::RequestRender();
    Application::Frame(executor);
    Application::Frame(executor);
    EXPECT_EQ(log, (Log{"Step", "Render", "EndOfFrame", "Step", "EndOfFrame"}));

    // A failing renderer is logged and the frame still ends.
    log.clear();
    testing::ScopedLogCapture capture;
    renderer.needs = true;
    renderer.fails = true;
    Application::Frame(executor);
    EXPECT_EQ(log, (Log{"Step", "Render", "EndOfFrame"}));
    EXPECT_TRUE(capture->Contains("Rendering the frame failed: context lost"));
}

TEST_F(ApplicationTest, TargetFrameRateSpacesTheFrames) {
    EXPECT_EQ(Application::targetFrameRate(), -1);
    Application::Frame(executor);
    EXPECT_EQ(Application::secondsUntilNextFrame(), 0.0);
    Application::setTargetFrameRate(10);
    EXPECT_EQ(Application::targetFrameRate(), 10);
    clock.Advance(0.03);
    EXPECT_NEAR(Application::secondsUntilNextFrame(), 0.07, 1e-9);
    clock.Advance(0.2);
    EXPECT_EQ(Application::secondsUntilNextFrame(), 0.0);
    Application::setTargetFrameRate(0);
    EXPECT_EQ(Application::targetFrameRate(), -1);
}

TEST_F(ApplicationTest, WorkOverFramesAsksForThePromptFrameOnlyWhileItLasts) {
    Application::Frame(executor);
    EXPECT_FALSE(Application::promptFrameRequested());
    // The executor's routine goes on in the next frame: that frame comes at once, until the routine ends.
    core::ExecutionController::StartRoutine([]() -> core::Routine {
        co_yield nullptr;
        co_yield nullptr;
    }());
    Application::Frame(executor);
    EXPECT_TRUE(Application::promptFrameRequested());
    Application::Frame(executor);
    EXPECT_FALSE(Application::promptFrameRequested());
    // Asked for by other work, it holds for one frame.
    Application::RequestPromptFrame();
    EXPECT_TRUE(Application::promptFrameRequested());
    Application::Frame(executor);
    EXPECT_FALSE(Application::promptFrameRequested());
}

// A frame steps the executor it is handed, not another one that lives at the same time, and asks for it again
// before the end of the frame: an executor a component shut down during the frame gets no end of frame.
TEST_F(ApplicationTest, TheFrameStepsTheExecutorItIsHandedAndAsksForItAgainBeforeTheEndOfFrame) {
    renderer.needs = false;
    auto own = std::make_unique<core::ExecutionController>();
    // Started on the executor made last, which is not the fixture's.
    core::ExecutionController::StartRoutine(Stepper(log));
    Application::Frame(executor);
    EXPECT_TRUE(log.empty());
    const Application::Executor ownExecutor = [&own] { return own.get(); };
    Application::Frame(ownExecutor);
    EXPECT_EQ(log, (Log{"Step", "EndOfFrame"}));

    log.clear();
    SceneObject::Create("Shutter")->AddComponent<OnUpdate>([&] {
        log.push_back("shut down");
        own.reset();
    });
    Application::Frame(ownExecutor);
    EXPECT_EQ(log, (Log{"Step", "shut down"}));
    EXPECT_FALSE(Application::promptFrameRequested());
    // Without an executor the frame runs its components alone.
    log.clear();
    Application::Frame(nullptr);
    EXPECT_EQ(log, (Log{"shut down"}));
}

}  // namespace
}  // namespace qzr::engine
