#include "model/render/SuspendRendering.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/QualityController.h"
#include "model/render/RenderController.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {
namespace {

using math::types::Vector2;

// A 64 × 48 window. The hold is shared by all instances, so each test starts long after the last one's.
class SuspendRenderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        static double start = 0.0;
        start += 1000.0;
        clock.Set(start);
        engine::Screen::setOffscreenTarget(std::make_shared<engine::RenderTexture>(64, 48, 0));
        engine::Application::setFocused(true);
        engine::SceneObject* object = engine::SceneObject::Create("Rendering");
        quality = object->AddComponent<QualityController>();
        object->AddComponent<SuspendRendering>(quality);
        Frame(0.0);
    }
    void TearDown() override {
        engine::Application::setFocused(true);
        engine::Screen::setOffscreenTarget(nullptr);
        engine::Application::setTargetFrameRate(-1);
    }

    void Frame(double seconds) {
        clock.Advance(seconds);
        engine::Application::Frame(nullptr);
    }
    // Runs frames of half a second until `seconds` have passed.
    void Wait(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.5) {
            Frame(0.5);
        }
    }
    bool Suspended() const { return quality->SuspendRenderingEnabled(); }

    testing::TestClock clock;
    engine::Scene scene;
    engine::ScriptedInputProvider input;
    QualityController* quality = nullptr;
};

TEST_F(SuspendRenderingTest, ARestingPointerKeepsRenderingOnForTenSecondsPlusTheHold) {
    input.MoveMouse(Vector2(10, 10));
    Frame(0.5);
    EXPECT_FALSE(Suspended());
    Wait(15.0);  // 15 s after the pointer last moved
    EXPECT_FALSE(Suspended());
    Frame(0.5);
    EXPECT_TRUE(Suspended());
    EXPECT_EQ(engine::Application::targetFrameRate(), 5);

    // A scroll over the window wakes it for five seconds.
    input.Scroll(Vector2(0, 1));
    Frame(0.5);
    EXPECT_FALSE(Suspended());
    Wait(4.0);
    EXPECT_FALSE(Suspended());
    Wait(1.5);
    EXPECT_TRUE(Suspended());

    // So does a requested picture.
    RenderController::OnRequiredFrameRendered().Invoke();
    Frame(0.5);
    EXPECT_FALSE(Suspended());
}

TEST_F(SuspendRenderingTest, OnlyAPointerInsideTheFocusedWindowCountsButKeysAndTouchesAlways) {
    Wait(6.0);
    ASSERT_TRUE(Suspended());
    struct Case {
        Vector2 pointer;
        bool focused;
        bool wakes;
    } cases[] = {
        {{63, 20}, true, true},   // the last column
        {{64, 20}, true, false},  // right of the window
        {{20, 48}, true, true},   // the top edge counts as inside
        {{20, 48.5F}, true, false}, {{-1, 20}, true, false}, {{30, 30}, false, false},  // no input focus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pointer.x << ", " << c.pointer.y);
        engine::Application::setFocused(c.focused);
        input.MoveMouse(c.pointer);
        Frame(0.5);
        EXPECT_EQ(!Suspended(), c.wakes);
        Wait(16.0);  // past the resting pointer's ten seconds and the hold
    }

    engine::Application::setFocused(false);
    input.PressKey(engine::KeyCode::A);
    Frame(0.5);
    EXPECT_FALSE(Suspended());
    input.ReleaseKey(engine::KeyCode::A);
    Wait(6.0);
    EXPECT_TRUE(Suspended());
    input.BeginTouch(1, Vector2(5, 5));
    Frame(0.5);
    EXPECT_FALSE(Suspended());
    input.EndTouch(1);
}

}  // namespace
}  // namespace qzr::model::render
