// Whole numbers of 32 bits read from JSON: what is one, and what is refused rather than converted.

#include <gtest/gtest.h>

#include <optional>

#include "core/json/OrderedJson.h"
#include "core/json/WholeNumber.h"

namespace qzr::core {
namespace {

TEST(WholeNumberTest, OnlyWholeNumbersWithin32BitsAreRead) {
    const struct {
        const char* text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"3.0", 3},
        {"-7e2", -700},
        {"2147483648", std::nullopt},
        {"4294967297", std::nullopt},  // cut to 32 bits it would read as 1
        {"-2147483649", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"1e300", std::nullopt},
        {"2.5", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WholeInt32(nlohmann::json::parse(c.text)), c.expected);
        EXPECT_EQ(WholeInt32(OrderedJson::parse(c.text)), c.expected);
    }
}

}  // namespace
}  // namespace qzr::core
