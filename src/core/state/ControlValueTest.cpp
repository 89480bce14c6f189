/*
 * Checks which of the two listener lists of a control value hears each kind of write, and that a
 * listener may write back while it is being notified.
 */
#include "core/state/ControlValue.h"

#include <gtest/gtest.h>

#include <string>

namespace qzr::core {
namespace {

TEST(ControlValueTest, SilentSettingReachesOnlyTheRunTimeListeners) {
    ToggleValue toggle;
    std::string heard;
    toggle.OnValueChangedBound().Subscribe([&](const bool& on) { heard += on ? "B1" : "B0"; });
    toggle.OnValueChanged().Subscribe([&](const bool& on) { heard += on ? "R1" : "R0"; });

    toggle.SetValue(true);
    EXPECT_EQ(heard, "B1R1");
    toggle.SetValue(true);  // equal: nobody hears it
    EXPECT_EQ(heard, "B1R1");
    toggle.SetValueSilently(false);
    EXPECT_EQ(heard, "B1R1R0");
    EXPECT_FALSE(toggle.Value());
    toggle.SetValueSilently(false);
    EXPECT_EQ(heard, "B1R1R0");
}

TEST(ControlValueTest, ASliderListenerMayChangeTheValueWhileItIsNotified) {
    SliderValue slider(0.5F);
    std::string heard;
    slider.OnValueChanged().Subscribe([&](const float& v) {
        heard += std::to_string(static_cast<int>(v)) + ";";
        if (v > 10.0F) {
            slider.SetValue(10.0F);
        }
    });
    // 12 is stored and announced; the listener appends "12;" before it writes 10, so the nested
    // notification, for which the limit test is false, appends "10;" after it.
    slider.SetValue(12.0F);
    EXPECT_EQ(heard, "12;10;");
    EXPECT_FLOAT_EQ(slider.Value(), 10.0F);
}

}  // namespace
}  // namespace qzr::core
