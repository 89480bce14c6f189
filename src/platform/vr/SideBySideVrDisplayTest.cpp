#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qzr::platform
