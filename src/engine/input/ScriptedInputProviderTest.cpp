#include "engine/input/ScriptedInputProvider.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "testing/core/TestClock.h"

namespace qzr::engine {
namespace {

using math::types::Vector2;
using math::types::Vector3;

class ScriptedInputProviderTest : public ::testing::Test {
protected:
    void Frame() {
        clock.Advance(0.1);
        Application::Frame(nullptr);
    }
    struct KeyState {
        bool held, down, up;
        friend bool operator==(const KeyState&, const KeyState&) = default;
    };
    static KeyState Key(KeyCode key) {
        return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)};
    }
    static KeyState Button(int b) {
        return {Input::GetMouseButton(b), Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b)};
    }

    testing::TestClock clock;
    Scene scene;
    ScriptedInputProvider input;
};

TEST_F(ScriptedInputProviderTest, DownAndUpLastExactlyOneFrame) {
    input.PressKey(KeyCode::A);
    EXPECT_EQ(Key(KeyCode::A), (KeyState{false, false, false}));  // nothing before the frame begins
    Frame();
    EXPECT_EQ(Key(KeyCode::A), (KeyState{true, true, false}));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_TRUE(Input::GetKeyDown("a"));
    input.PressKey(KeyCode::A);  // auto-repeat is no new press
    Frame();
    EXPECT_EQ(Key(KeyCode::A), (KeyState{true, false, false}));
    EXPECT_FALSE(Input::anyKeyDown());
    input.ReleaseKey(KeyCode::A);
    Frame();
    EXPECT_EQ(Key(KeyCode::A), (KeyState{false, false, true}));
    Frame();
    EXPECT_EQ(Key(KeyCode::A), (KeyState{false, false, false}));
    EXPECT_FALSE(Input::anyKey());

    // A tap between two frames is seen as down and up in one frame.
    input.TapKey(KeyCode::Escape);
    input.ClickMouseButton(1);
    Frame();
    EXPECT_EQ(Key(KeyCode::Escape), (KeyState{false, true, true}));
    EXPECT_EQ(Button(1), (KeyState{false, true, true}));
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    EXPECT_TRUE(Input::GetKeyDown("escape"));
    Frame();
    EXPECT_EQ(Key(KeyCode::Escape), (KeyState{false, false, false}));

    input.PressMouseButton(0);
    Frame();
    EXPECT_EQ(Button(0), (KeyState{true, true, false}));
    EXPECT_TRUE(Input::anyKey());
    input.ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(Button(0), (KeyState{false, false, true}));
    EXPECT_EQ(Button(9), (KeyState{false, false, false}));
    EXPECT_EQ(Button(-1), (KeyState{false, false, false}));

    EXPECT_THROW(Input::GetKeyDown("hyper"), base::ArgumentError);
    EXPECT_EQ(KeyCodeFromName("left shift"), KeyCode::LeftShift);
    EXPECT_EQ(KeyCodeFromName("[4]"), KeyCode::Keypad4);
    EXPECT_EQ(KeyCodeFromName("f12"), KeyCode::F12);
    EXPECT_EQ(static_cast<int>(KeyCode::F12), 293);
    EXPECT_EQ(static_cast<int>(KeyCode::LeftCommand), 310);
}

TEST_F(ScriptedInputProviderTest, PointerScrollAxesAndTouches) {
    input.MoveMouse({100, 50});
    Frame();
    input.MoveMouse({110, 45});
    input.Scroll({0, 1});
    input.Scroll({0, 2});
    input.PressKey(KeyCode::RightArrow);
    input.SetAxis("Zoom", 0.5F);
    input.PressButton("Fire1");
    Frame();
    EXPECT_TRUE(Input::mousePosition() == Vector3(110, 45, 0));
    EXPECT_TRUE(Input::mouseScrollDelta() == Vector2(0, 3));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 10.0F);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), -5.0F);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0F);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0F);
    EXPECT_EQ(Input::GetAxis("Zoom"), 0.5F);
    EXPECT_EQ(Input::GetAxis("Unknown"), 0.0F);
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    Frame();
    EXPECT_TRUE(Input::mouseScrollDelta() == Vector2(0, 0));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0F);
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    EXPECT_EQ(Input::GetAxis("Zoom"), 0.5F);

    input.BeginTouch(3, {10, 10});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    input.MoveTouch(3, {14, 13});
    input.BeginTouch(4, {50, 50});
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(Input::GetTouch(0).deltaPosition == Vector2(4, 3));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    input.EndTouch(3);
    input.CancelTouch(4);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), base::ArgumentOutOfRangeError);
}

TEST(InputTest, WithoutAProviderNothingIsPressed) {
    IInputProvider* previous = Input::provider();
    Input::setProvider(nullptr);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::mousePresent());
    EXPECT_EQ(Input::touchCount(), 0);
    {
        ScriptedInputProvider scripted;
        EXPECT_EQ(Input::provider(), &scripted);
    }
    EXPECT_EQ(Input::provider(), nullptr);
    Input::setProvider(previous);
}

}  // namespace
}  // namespace qzr::engine
