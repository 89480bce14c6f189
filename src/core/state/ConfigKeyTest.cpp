/*
 * Checks the key table against itself and against the enum: every row must survive the trip from
 * name to key and back, chosen keys must keep fixed numbers, and near misses must find nothing.
 */
#include "core/state/ConfigKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qzr::core {
namespace {

TEST(ConfigKeyTest, NamesAndNumbersAreUniqueAndRoundTrip) {
    std::set<std::int64_t> numbers;
    std::set<std::string_view> names;
    for (const auto& entry : EnumNames(ConfigKey{})) {
        // insert reports false in second when the value was already there, so a repeated number or
        // name fails here and is printed.
        EXPECT_TRUE(numbers.insert(entry.value).second) << entry.value;
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        const auto key = ConfigKeyFromName(entry.name);
        // An assertion that ends the test, because the next lines read through key.
        ASSERT_TRUE(key.has_value()) << entry.name;
        EXPECT_EQ(static_cast<std::int64_t>(*key), entry.value);
        EXPECT_EQ(ToString(*key), entry.name);
    }
}

TEST(ConfigKeyTest, KeepsTheNumbersTheComponentsWereBuiltWith) {
    // Number and name are written out again here, so a change made to both the enum and the table
    // still fails for these keys.
    const struct {
        ConfigKey key;
        int number;
        const char* name;
    } cases[] = {
        {ConfigKey::Unknown, 0, "Unknown"},
        {ConfigKey::Mode, 25, "Mode"},
        {ConfigKey::FlightMode, 130, "FlightMode"},
        {ConfigKey::SorviPidMarkerColor, 276, "SorviPidMarkerColor"},
        {ConfigKey::PrintCameraISOPerspective, 490, "PrintCameraISOPerspective"},
        {ConfigKey::ShowSVGCommentsPanel, 706, "ShowSVGCommentsPanel"},
        {ConfigKey::PDFPanMode, 1010, "PDFPanMode"},
        {ConfigKey::ShowSorvipidCustomAttributesPanelButton, 3103, "ShowSorvipidCustomAttributesPanelButton"},
        {ConfigKey::CamTargetZ, 3405, "CamTargetZ"},
        {ConfigKey::VolumeClipToggleAutofit, 3600, "VolumeClipToggleAutofit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.key), c.number) << c.name;
        EXPECT_EQ(ToString(c.key), c.name);
    }
}

TEST(ConfigKeyTest, NamesAreMatchedExactly) {
    EXPECT_EQ(ConfigKeyFromName("UIScale"), ConfigKey::UIScale);
    EXPECT_FALSE(ConfigKeyFromName("uiscale").has_value());
    EXPECT_FALSE(ConfigKeyFromName(" UIScale").has_value());
    EXPECT_FALSE(ConfigKeyFromName("").has_value());
    // The table's highest number is 10052, so this cast makes a key without a row, and its name is
    // empty.
    EXPECT_TRUE(ToString(static_cast<ConfigKey>(99999)).empty());
}

}  // namespace
}  // namespace qzr::core
