// Which cell texts count as whole numbers for the grid's numeric sort, and their values.

#include "output/reports/WholeNumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qzr::output {
namespace {

TEST(WholeNumberTextTest, ReadsEveryNumberStyleOfTheInvariantCulture) {
    const struct {
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"10", 10},
        {"  7 ", 7},
        {"-5", -5},
        {"5-", -5},
        {"+3", 3},
        {"(12)", -12},
        {"1,000", 1000},
        {"12.00", 12},
        {"1.5e1", 15},
        {"2E3", 2000},
        {"1500e-2", 15},
        {"\xC2\xA4"
         "42",
         42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"0.000", 0},
        // Not whole numbers, or not numbers at all.
        {"2147483648", std::nullopt},
        {"12.5", std::nullopt},
        {"1e-1", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"n/a", std::nullopt},
        {"(12", std::nullopt},
        {"-(12)", std::nullopt},
        {"1 2", std::nullopt},
        {"1e", std::nullopt},
        {"1e999999999999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace qzr::output
