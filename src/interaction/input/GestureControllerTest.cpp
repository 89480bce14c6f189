/*
 * Drives the gesture controller with simulated mouse, wheel, key and touch input and checks the
 * gesture, click, focus and idle state it reports. A typical test queues input on the fixture's
 * `input`, runs `Frame` so that the controller sees it, and reads the result through
 * GestureController's static functions. Input given between two frames belongs to the later one,
 * so the order of input calls and frames is part of what is tested. The loops over cases release
 * their buttons and fingers or reset the state, because that state is static and would carry over
 * into the next case.
 */
#include "interaction/input/GestureController.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "engine/render/Screen.h"
#include "interaction/InteractionTestSupport.h"

namespace qzr::interaction {
namespace {

using engine::Screen;
using math::types::Vector2;
using Mode = Gesture::MoveMode;

class GestureControllerTest : public testing::InteractionTest {
protected:
    Gesture G() const { return GestureController::GetGesture(); }
    // Press and release both come before the next frame, so that single frame sees the whole
    // click. A caller still has to run the frame itself.
    void Click() {
        input.PressMouseButton(0);
        input.ReleaseMouseButton(0);
    }
};

TEST_F(GestureControllerTest, MouseButtonsDecideOneModeThatLastsUntilItsButtonIsReleased) {
    input.MoveMouse({400, 300});
    Frame();
    input.PressMouseButton(0);
    Frame();
    // A press alone decides nothing; the mode is chosen once the pointer moves, and here one pixel
    // is enough.
    EXPECT_EQ(G().Mode, Mode::None);
    input.MoveMouse({401, 300});
    Frame();
    EXPECT_EQ(G().Mode, Mode::Rotate);
    EXPECT_FLOAT_EQ(G().DeltaX, 1.0F);
    // The rotation keeps the point of the press, (400, 300), not the pointer's present place at
    // (401, 300).
    EXPECT_TRUE(G().RotatePosition == Vector2(400, 300));
    EXPECT_TRUE(G().ShouldCameraMove);
    // A second button does not turn the rotation into a pan.
    input.PressMouseButton(1);
    input.MoveMouse({405, 300});
    Frame();
    EXPECT_EQ(G().Mode, Mode::Rotate);
    input.ReleaseMouseButton(1);
    input.ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(G().Mode, Mode::None);
}

// Buttons of one case go down together before a frame, so the set of held buttons picks the mode
// rather than the order in which they were pressed. Left with right pans, while left with middle
// gives no gesture at all.
TEST_F(GestureControllerTest, MouseModesByButtons) {
    struct Case {
        std::vector<int> buttons;
        Mode mode;
    };
    const Case cases[] = {
        {{0}, Mode::Rotate}, {{1}, Mode::Zoom}, {{2}, Mode::Pan}, {{0, 1}, Mode::Pan}, {{0, 2}, Mode::None}};
    for (const Case& c : cases) {
        input.MoveMouse({300, 300});
        Frame();
        for (int b : c.buttons) {
            input.PressMouseButton(b);
        }
        Frame();
        // The move has to come in a later frame than the press, since the mode stays None until
        // the pointer has moved.
        input.MoveMouse({310, 290});
        Frame();
        EXPECT_EQ(G().Mode, c.mode) << c.buttons.size() << " buttons, first " << c.buttons[0];
        for (int b : c.buttons) {
            input.ReleaseMouseButton(b);
        }
        // These frames run with no button held, so the mode has ended before the next case presses
        // its own buttons.
        Frame();
        Frame();
    }
}

TEST_F(GestureControllerTest, WheelZoomsAtThePointerAndShiftAsksForSlowMotion) {
    input.MoveMouse({120, 80});
    input.Scroll({0, 2});
    input.PressKey(engine::KeyCode::RightShift);
    Frame();
    // No button is held here: the wheel alone makes a zoom, and its two steps arrive unscaled as
    // 2.
    EXPECT_FLOAT_EQ(G().Zoom, 2.0F);
    EXPECT_TRUE(G().ZoomPosition == Vector2(120, 80));
    EXPECT_TRUE(G().SlowMotion);
    // The event system runs before the gesture controller, so the scroll reaches the camera in its frame.
    EXPECT_TRUE(G().ShouldCameraMove);
}

TEST_F(GestureControllerTest, DeltasAreDividedByTheDpiFactor) {
    Screen::setDpi(192.0F);
    input.MoveMouse({400, 300});
    input.PressMouseButton(0);
    Frame();
    input.MoveMouse({410, 300});
    Frame();
    // The pointer moves 10 pixels and 5 are reported, so the factor at 192 dpi is 2.
    EXPECT_FLOAT_EQ(G().DeltaX, 5.0F);
}

TEST_F(GestureControllerTest, TouchModes) {
    struct Case {
        const char* name;
        std::vector<Vector2> starts;
        std::vector<Vector2> ends;
        Mode mode;
    };
    // The pairs mark the limits. One finger must travel more than 10 px: 10 gives None, 11 gives
    // Rotate. Two fingers pan when both move 15 px the same way and zoom when they move 15 px in
    // opposite directions. If one of them rests, the other's 30 px decide nothing, and three
    // fingers have no mode.
    const Case cases[] = {
        {"one finger 10 px", {{100, 100}}, {{110, 100}}, Mode::None},
        {"one finger 11 px", {{100, 100}}, {{111, 100}}, Mode::Rotate},
        {"two fingers the same way", {{100, 100}, {200, 100}}, {{100, 115}, {200, 115}}, Mode::Pan},
        {"two fingers apart", {{100, 100}, {200, 100}}, {{85, 100}, {215, 100}}, Mode::Zoom},
        {"one rests, one moves away", {{100, 100}, {200, 100}}, {{100, 100}, {230, 100}}, Mode::None},
        {"three fingers",
         {{100, 100}, {200, 100}, {300, 100}},
         {{100, 130}, {200, 130}, {300, 130}},
         Mode::None},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            // Finger ids start at 10, so a test passes only if ids are not mistaken for slot
            // numbers. The same ids return in the next case, which must then count as new touches.
            input.BeginTouch(static_cast<int>(i) + 10, c.starts[i]);
        }
        Frame();
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            input.MoveTouch(static_cast<int>(i) + 10, c.ends[i]);
        }
        Frame();
        EXPECT_EQ(G().Mode, c.mode) << c.name;
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            input.EndTouch(static_cast<int>(i) + 10);
        }
        Frame();
        Frame();
    }
}

TEST_F(GestureControllerTest, PinchOnA192DpiScreenGivesAZoomOfOneFor30PixelsMore) {
    Screen::setDpi(192.0F);
    input.BeginTouch(1, {100, 100});
    input.BeginTouch(2, {200, 100});
    Frame();
    input.MoveTouch(1, {85, 100});
    input.MoveTouch(2, {215, 100});
    Frame();
    // The first move, from 100 to 130 px apart, only settles the mode. The zoom value below has no
    // meaning in another mode, hence the assertion that stops the test.
    ASSERT_EQ(G().Mode, Mode::Zoom);
    input.MoveTouch(1, {70, 100});
    input.MoveTouch(2, {230, 100});
    Frame();
    // The fingers go from 130 to 160 px apart in this frame. Those 30 px count as 15 at 192 dpi,
    // which makes a zoom of 1. The zoom position is the midpoint of (70, 100) and (230, 100).
    EXPECT_FLOAT_EQ(G().Zoom, 1.0F);
    EXPECT_TRUE(G().ZoomPosition == Vector2(150, 100));
}

TEST_F(GestureControllerTest, DoubleClicksByTime) {
    struct Case {
        double gap;
        int framesBetween;
        bool doubleClick;
    };
    // The frames between the two clicks: with none, the second click comes in the very next frame.
    const Case cases[] = {{0.25, 3, true}, {0.35, 3, false}, {0.9, 0, true}, {1.1, 0, false}};
    for (const Case& c : cases) {
        GestureController::ResetState();
        input.MoveMouse({400, 300});
        // Five seconds keep the first click of this case from pairing with an earlier one.
        Frame(5.0);
        Click();
        Frame();
        // The gap is spread over the frames between and the frame of the second click: 0.25 with 3
        // between gives steps of 0.0625, and four of them make up the 0.25.
        const double step = c.gap / (c.framesBetween + 1);
        for (int i = 0; i < c.framesBetween; ++i) {
            Frame(step);
            EXPECT_FALSE(GestureController::HasDoubleClicked());
        }
        Click();
        Frame(c.framesBetween == 0 ? c.gap : step);
        EXPECT_EQ(GestureController::HasDoubleClicked(), c.doubleClick) << c.gap;
        Frame();
        EXPECT_FALSE(GestureController::HasDoubleClicked()) << "only for one frame";
    }
}

TEST_F(GestureControllerTest, IdleTwoSecondsAfterTheLastSingleClickAndAtOnceAfterADoubleClick) {
    input.MoveMouse({400, 300});
    Frame(5.0);  // the last click counts as made at time 0
    EXPECT_TRUE(GestureController::IsIdle());
    Click();
    Frame();
    EXPECT_FALSE(GestureController::IsIdle());
    Frame(1.5);
    Click();  // a second single click restarts the wait
    Frame();
    // 1.9 seconds after the second click, but more than 3.4 after the first. Not being idle here
    // proves that the second click restarted the wait; the next 0.2 seconds take it past two.
    Frame(1.9);
    EXPECT_FALSE(GestureController::IsIdle());
    Frame(0.2);
    EXPECT_TRUE(GestureController::IsIdle());
    Click();
    Frame();
    EXPECT_FALSE(GestureController::IsIdle());
    Click();
    Frame(0.1);  // a double click
    // Only 0.1 seconds have passed since the click, so it is the double click and not the wait
    // that makes the controller idle.
    EXPECT_TRUE(GestureController::IsIdle());
}

TEST_F(GestureControllerTest, ClickReachesListenersAndGivesTheViewTheKeyboardFocus) {
    int clicks = 0;
    GestureController::OnModelPointerClick().Subscribe(
        [&](const PointerEventData& e) { clicks += e.button == 1; });
    input.MoveMouse({400, 300});
    Frame();
    // Hovering over the view is not enough for the keyboard focus; it takes a click.
    EXPECT_FALSE(GestureController::IsKeyboardNavigationAllowed());
    input.PressMouseButton(1);
    input.ReleaseMouseButton(1);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(GestureController::IsKeyboardNavigationAllowed());
    EXPECT_TRUE(GestureController::PointerIsOverModel());
    // The scene object exists before the release is asked for, and the focus is checked only after
    // one more frame.
    engine::SceneObject::Create("ManagementObject");
    rig.Gestures->TryReleaseHotkeys();
    Frame();
    EXPECT_FALSE(GestureController::IsKeyboardNavigationAllowed());
}

TEST_F(GestureControllerTest, TouchStateHasThreeSlots) {
    // Valid slots are 0 to 2, so 3 is the first index that must throw.
    EXPECT_NO_THROW(GestureController::TouchState(2));
    EXPECT_THROW(GestureController::TouchState(3), base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::interaction
