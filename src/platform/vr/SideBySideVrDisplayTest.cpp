#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/vr/SideBySideVrDisplay.h"

namespace qzr::platform {
namespace {

using math::types::Vector2;
using math::types::Vector3;

TEST(SideBySideVrDisplayTest, TheLoaderAnswersOnALaterFrameAndLettingGoEndsEverything) {
    SideBySideVrDisplay display({});
    EXPECT_TRUE(display.HasConfiguredLoader());
    display.StartInitializeLoader();
    EXPECT_FALSE(display.InitializationComplete());
    EXPECT_TRUE(display.InitializationComplete());
    EXPECT_TRUE(display.LoaderActive());
    EXPECT_TRUE(display.IsPhoneHeadsetLoader());
    display.StartSubsystems();
    EXPECT_TRUE(display.SubsystemsRunning());
    display.PressCloseButton();
    EXPECT_TRUE(display.IsCloseButtonPressed());
    EXPECT_FALSE(display.IsCloseButtonPressed()) << "once per press";
    display.PressSettingsButton();
    display.DeinitializeLoader();
    EXPECT_FALSE(display.SubsystemsRunning());
    EXPECT_FALSE(display.LoaderActive());
    EXPECT_FALSE(display.IsSettingsButtonPressed()) << "a press of the last session is gone";
    display.StartSubsystems();
    EXPECT_FALSE(display.SubsystemsRunning()) << "no subsystems without a loader";
}

TEST(SideBySideVrDisplayTest, ThePointerTurnsTheHeadAndTheEyesShareTheWindow) {
    struct Case {
        Vector2 moved;
        float yaw;
        float pitch;
    };
    // 0.2 degrees a pixel; up lifts the head, which stops short of straight up or down.
    const Case cases[] = {
        {{100.0F, 0.0F}, 20.0F, 0.0F},    {{-50.0F, 0.0F}, 350.0F, 0.0F},   {{0.0F, 100.0F}, 0.0F, 340.0F},
        {{0.0F, -10000.0F}, 0.0F, 89.0F}, {{0.0F, 10000.0F}, 0.0F, 271.0F},
    };
    for (const Case& c : cases) {
        std::vector<Vector2> motion{{7.0F, 7.0F}, c.moved};
        SideBySideVrDisplay display([&motion] {
            const Vector2 next = motion.front();
            motion.erase(motion.begin());
            return next;
        });
        display.StartInitializeLoader();
        while (!display.InitializationComplete()) {
        }
        display.StartSubsystems();  // takes the movement before the session (7, 7) away
        display.RefreshScreenParameters();
        const Vector3 euler = display.HeadRotation().eulerAngles();
        EXPECT_NEAR(euler.y, c.yaw, 0.05F) << c.moved.x << "," << c.moved.y;
        EXPECT_NEAR(euler.x, c.pitch, 0.05F) << c.moved.x << "," << c.moved.y;
    }
    const SideBySideVrDisplay display({});
    EXPECT_EQ(display.EyeViewport(VrEye::Left).x, 0.0F);
    EXPECT_EQ(display.EyeViewport(VrEye::Right).x, 0.5F);
    EXPECT_EQ(display.EyeViewport(VrEye::Right).width, 0.5F);
    EXPECT_LT(display.EyeOffset(VrEye::Left), 0.0F);
    EXPECT_EQ(display.EyeOffset(VrEye::Right), -display.EyeOffset(VrEye::Left));
}

TEST(SideBySideVrDisplayTest, TheControllerKeyPicksUpAHandThatThePointerPointsAndTheLeftButtonClicks) {
    Vector2 moved;
    SideBySideVrDisplay::HandControls controls;
    SideBySideVrDisplay display([&moved] { return std::exchange(moved, {}); },
                                [&controls] {
                                    const SideBySideVrDisplay::HandControls now = controls;
                                    controls.Toggle = false;
                                    return now;
                                });
    display.StartInitializeLoader();
    while (!display.InitializationComplete()) {
    }
    display.StartSubsystems();
    struct Step {
        const char* name;
        bool toggle;
        bool held;
        Vector2 moved;
        bool tracked;
        bool primaryHeld;
        bool released;
        float handYaw;
        float headYaw;
    };
    const Step steps[] = {
        {"no hand yet: the pointer turns the head", false, false, {50, 0}, false, false, false, 0, 10},
        {"picked up where the head looks", true, false, {}, true, false, false, 10, 10},
        {"the pointer points the hand, not the head", false, false, {100, 0}, true, false, false, 30, 10},
        {"the left button held", false, true, {}, true, true, false, 30, 10},
        {"let go: released for one refresh", false, false, {}, true, false, true, 30, 10},
        {"and no longer", false, false, {}, true, false, false, 30, 10},
        {"held when it is put down: no release", false, true, {}, true, true, false, 30, 10},
        {"put down: the pointer turns the head again", true, true, {-25, 0}, false, false, false, 0, 5},
    };
    for (const Step& step : steps) {
        controls.Toggle = step.toggle;
        controls.PrimaryHeld = step.held;
        moved = step.moved;
        display.RefreshScreenParameters();
        const std::vector<VrHandController> hands = display.TrackedHands();
        EXPECT_NEAR(display.HeadRotation().eulerAngles().y, step.headYaw, 0.05F) << step.name;
        ASSERT_EQ(hands.size(), step.tracked ? 1U : 0U) << step.name;
        if (!step.tracked) {
            continue;
        }
        EXPECT_EQ(hands[0].Hand, VrHand::Right);
        ASSERT_TRUE(hands[0].Rotation) << step.name;
        EXPECT_NEAR(hands[0].Rotation->eulerAngles().y, step.handYaw, 0.05F) << step.name;
        EXPECT_EQ(hands[0].PrimaryHeld, step.primaryHeld) << step.name;
        EXPECT_EQ(hands[0].PrimaryReleased, step.released) << step.name;
    }
    controls.Toggle = true;
    display.RefreshScreenParameters();
    ASSERT_EQ(display.TrackedHands().size(), 1U);
    display.DeinitializeLoader();
    EXPECT_TRUE(display.TrackedHands().empty()) << "the hand goes with the session";
}

}  // namespace
}  // namespace qzr::platform
