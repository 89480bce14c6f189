#include "base/OptionalText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qzr::base {
namespace {

// What it holds after each way of setting it, read back as the std::optional it stands for. An empty text
// is a text, not an absence.
TEST(OptionalTextTest, HoldsWhatEachAssignmentGivesLikeAStdOptional) {
    struct Case {
        const char* what;
        OptionalText text;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"default", OptionalText(), std::nullopt},
        {"nullopt", OptionalText(std::nullopt), std::nullopt},
        {"empty optional", OptionalText(std::optional<std::string>()), std::nullopt},
        {"empty text", OptionalText(""), std::string()},
        {"literal", OptionalText("B1"), std::string("B1")},
        {"string", OptionalText(std::string("pipe/run 2")), std::string("pipe/run 2")},
        {"optional", OptionalText(std::optional<std::string>("V-101")), std::string("V-101")},
        {"long", OptionalText(std::string(300, 'x')), std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text.has_value(), c.expected.has_value());
        EXPECT_EQ(static_cast<bool>(c.text), c.expected.has_value());
        EXPECT_EQ(static_cast<std::optional<std::string>>(c.text), c.expected);
        EXPECT_EQ(c.text.value_or("none"), c.expected.value_or("none"));
        EXPECT_TRUE(c.text == c.expected);
        EXPECT_EQ(c.text == std::nullopt, !c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*c.text, *c.expected);
            EXPECT_EQ(c.text->size(), c.expected->size());
            EXPECT_EQ(c.text.value(), *c.expected);
            EXPECT_TRUE(c.text == *c.expected);
            EXPECT_FALSE(c.text == *c.expected + "!");
        } else {
            EXPECT_THROW((void)c.text.value(), std::bad_optional_access);
            EXPECT_FALSE(c.text == "");
        }
    }
}

// A copy owns its own text: changing or clearing either leaves the other as it was; a moved-to one takes
// the text; assigning nullopt or resetting clears.
TEST(OptionalTextTest, CopiesAreIndependentAndClearingForgetsTheText) {
    OptionalText name("E-201");
    OptionalText copy = name;
    *copy += "A";
    EXPECT_EQ(*name, "E-201");
    EXPECT_EQ(*copy, "E-201A");
    copy = name;
    EXPECT_TRUE(copy == name);
    name.reset();
    EXPECT_FALSE(name.has_value());
    EXPECT_EQ(*copy, "E-201");
    EXPECT_FALSE(copy == name);
    name = copy;
    copy = std::nullopt;
    EXPECT_EQ(*name, "E-201");
    EXPECT_FALSE(copy.has_value());
    OptionalText moved = std::move(name);
    EXPECT_EQ(*moved, "E-201");
    copy.emplace("P-7");
    EXPECT_EQ(copy.value(), "P-7");
    const OptionalText& self = copy;
    copy = self;
    EXPECT_EQ(*copy, "P-7");
    copy = OptionalText();
    EXPECT_TRUE(copy == OptionalText());
}

}  // namespace
}  // namespace qzr::base
