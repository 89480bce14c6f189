/*
 * Checks the element-to-key table by samples, the behaviour of reads and writes with and without a
 * state store, and the parsing of identifiers. The store test depends on its order: the first
 * calls run before a GuiStateHandler exists, the later ones after a local one has become the
 * instance.
 */
#include "shell/UIMapping.h"

#include <gtest/gtest.h>

#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using core::ConfigKey;
using interaction::UIID;

TEST(UIMappingTest, MapsElementsToKeysAndLeavesOthersUnmapped) {
    const struct {
        UIID element;
        ConfigKey key;
    } cases[] = {
        {UIID::ShowTreePanel, ConfigKey::TreePanelShown},
        {UIID::ViewPanelVisible, ConfigKey::ViewsVisible},
        {UIID::LineTracking, ConfigKey::LineTrackingActivation},
        {UIID::VolumeClippingShow, ConfigKey::VolumeClippingEditMode},
        {UIID::ShowGridMeasurePlanes, ConfigKey::ShowGridMeasurePlanesGrid},
        {UIID::Measure, ConfigKey::Measure},
        {UIID::VolumeClipToggleAutofit, ConfigKey::VolumeClipToggleAutofit},
        {UIID::Undefined, ConfigKey::Unknown},
        {UIID::ResetView, ConfigKey::Unknown},
    };
    // Unknown as the expected key doubles as the expectation for HasKey, so one column covers both
    // methods.
    for (const auto& c : cases) {
        EXPECT_EQ(UIMapping::Get(c.element), c.key) << static_cast<int>(c.element);
        EXPECT_EQ(UIMapping::HasKey(c.element), c.key != ConfigKey::Unknown);
    }
}

TEST(UIMappingTest, ReadsAndWritesTheStoreOnlyWhenThereIsOne) {
    EXPECT_FALSE(UIMapping::GetBoolValue(UIID::CommonViews));
    EXPECT_EQ(UIMapping::GetValue<double>(UIID::FarClipPlane), 0.0);
    UIMapping::SetValue(UIID::Measure, true);  // no store: dropped

    core::GuiStateHandler store;
    UIMapping::SetValue(UIID::Measure, true);
    EXPECT_TRUE(store.Is(ConfigKey::Measure));
    EXPECT_TRUE(UIMapping::GetBoolValue(UIID::Measure));
    // 1234.5 has an exact float form, so reading it back as a double can be compared without a
    // tolerance.
    store.Set(ConfigKey::FarClipPlane, 1234.5F);
    EXPECT_DOUBLE_EQ(UIMapping::GetValue<double>(UIID::FarClipPlane), 1234.5);

    int changes = 0;
    const auto token =
        core::GuiStateHandler::OnGuiStateChanged().Subscribe([&](auto&, const auto&) { ++changes; });
    // Counting change events catches a write under any key, while the check on Unknown below looks
    // at the one key that unmapped elements would share.
    UIMapping::SetValue(UIID::ResetView, 5);  // no mapping: nothing changes
    UIMapping::SetValue(UIID::Undefined, 5);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(store.Get(ConfigKey::Unknown).HasValue());
    // The event outlives this test and the handler refers to the local counter, so the
    // subscription must end here.
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token);
}

// "987654" shows that numbers pass without a member check, and "-1000" that a minus sign is read.
TEST(UIIDParserTest, ReadsNamesWithoutSpacesOrCaseAndNumbers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"Show Tree Panel", static_cast<int>(UIID::ShowTreePanel)},
        {"  showtreepanel\t", static_cast<int>(UIID::ShowTreePanel)},
        {"MEASURE", static_cast<int>(UIID::Measure)},
        {"103", 103},
        {"987654", 987654},
        {"-1000", static_cast<int>(UIID::All)},
    };
    for (const auto& c : cases) {
        UIID uiid = UIID::Undefined;
        EXPECT_TRUE(UIIDParser::TryParseUIID(c.text, uiid)) << c.text;
        EXPECT_EQ(static_cast<int>(uiid), c.value) << c.text;
    }
}

TEST(UIIDParserTest, RefusesEmptyTextAndUnknownNamesWithOneWarning) {
    // "12abc" begins with a valid number and must still be refused as a whole.
    for (const char* text : {"", "   ", "No Such Item", "12abc"}) {
        // A new capture for each text keeps the expected count at one.
        testing::ScopedLogCapture log;
        UIID uiid = UIID::Measure;
        EXPECT_FALSE(UIIDParser::TryParseUIID(text, uiid)) << text;
        EXPECT_EQ(uiid, UIID::Measure);
        EXPECT_EQ(log->Count(core::LogLevel::Warning,
                             "Cannot parse Menu item identifier [" + std::string(text) + "]"),
                  1);
    }
}

}  // namespace
}  // namespace qzr::shell
