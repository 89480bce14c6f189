/*
 * Runs a table of editor texts through ConvertPropertyText and compares the whole optional, so
 * accepted and refused texts share one loop.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "remote/workflow/PropertyValidation.h"

namespace qzr::remote::workflow {
namespace {

// Type is the number of a PropertyType, and an empty Expected means that the text must be refused.
struct ConvertCase {
    int Type;
    const char* Text;
    std::optional<LooseValue> Expected;
};

TEST(PropertyValidationTest, AnEditorsTextConvertsByItsPropertysKind) {
    const core::DateTime february3(2024, 2, 3, 0, 0, 0, core::DateTimeKind::Local);
    // Several texts appear under two kinds: "1,000" and "12-" are refused as Integer but are valid
    // as Decimal. The range cases are the lowest 32-bit number and the one just past the highest,
    // 2147483648.
    const std::vector<ConvertCase> cases = {
        {2, " -12 ", std::int32_t{-12}},
        {2, "+7", std::int32_t{7}},
        {2, "-2147483648", std::int32_t{INT32_MIN}},
        {2, "2147483648", std::nullopt},
        {2, "1,000", std::nullopt},
        {2, "12-", std::nullopt},
        {2, "+-1", std::nullopt},
        {2, "1.0", std::nullopt},
        {2, "", std::nullopt},
        {3, "1,000", Decimal{1000.0}},
        {3, "12-", Decimal{-12.0}},
        {3, " 1,234.5 ", Decimal{1234.5}},
        {3, "-.5", Decimal{-0.5}},
        {3, "-12-", std::nullopt},
        {3, ",5", std::nullopt},
        {3, "1.2.3", std::nullopt},
        {3, "1e3", std::nullopt},
        {3, ".", std::nullopt},
        {4, "2024-02-03", february3},
        {4, "2024-02-30", std::nullopt},
        {4, "2024-2-3", std::nullopt},
        {4, " 2024-02-03", std::nullopt},
        {4, "2024-02-03 10:00", std::nullopt},
        {1, " as typed ", std::string(" as typed ")},
        {0, "12", std::string("12")},
        {5, "7", std::string("7")},
    };
    for (const auto& c : cases) {
        const auto value = ConvertPropertyText(static_cast<PropertyType>(c.Type), c.Text);
        EXPECT_EQ(value, c.Expected) << c.Type << " '" << c.Text << "'";
        // The kind is checked by itself, so the test does not depend on the equality of dates
        // covering it.
        if (value && c.Type == 4) {
            EXPECT_EQ(value->Get<core::DateTime>()->Kind(), core::DateTimeKind::Local);
        }
    }
}

}  // namespace
}  // namespace qzr::remote::workflow
