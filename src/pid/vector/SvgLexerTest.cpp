#include "pid/vector/SvgLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzr::pid::Lintava::svg {
namespace {

TEST(SvgLexerTest, StyleItemsAreSearchedForTheirFirstWordBeforeAColon) {
    struct Case {
        const char* item;
        bool matches;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"fill:#ff0000", true, "fill", "#ff0000"},
        {"  stroke-width : 2px", true, "stroke-width", "2px"},
        // The value runs to the end of its line, blanks before it left out.
        {"font-family:  Arial Narrow\nrest", true, "font-family", "Arial Narrow"},
        // A colon with no word before it is passed over for the next one.
        {": x; y:1", true, "y", "1"},
        {"-inkscape-font-specification:'Arial, Bold'", true, "-inkscape-font-specification", "'Arial, Bold'"},
        {"no colon here", false, "", ""},
        {"   :  ", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string key;
        std::string value;
        EXPECT_EQ(MatchKeyValue(c.item, key, value), c.matches) << c.item;
        if (c.matches) {
            EXPECT_EQ(key, c.key) << c.item;
            EXPECT_EQ(value, c.value) << c.item;
        }
    }
}

TEST(SvgLexerTest, ColourChannelsAreTheFirstThreeRunsOfDigits) {
    struct Case {
        const char* text;
        bool matches;
        double values[3];
    };
    const Case cases[] = {
        {"rgb(255, 128, 0)", true, {255, 128, 0}},
        {"rgb(1,2,3,4)", true, {1, 2, 3}},
        // A single run is shared out so that every channel gets a digit.
        {"123", true, {1, 2, 3}},
        {"1234", true, {12, 3, 4}},
        // Runs beyond any channel's range are capped rather than overflowing.
        {"99999999999999 1 2", true, {1e9, 1, 2}},
        {"rgb(1, 2)", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        double values[3] = {-1, -1, -1};
        EXPECT_EQ(MatchThreeNumbers(c.text, values), c.matches) << c.text;
        if (c.matches) {
            EXPECT_EQ(values[0], c.values[0]) << c.text;
            EXPECT_EQ(values[1], c.values[1]) << c.text;
            EXPECT_EQ(values[2], c.values[2]) << c.text;
        }
    }
}

TEST(SvgLexerTest, ListsSplitIntoTheirNonEmptyParts) {
    EXPECT_EQ(Split("0 0  400\t300\n", " \t\n\r"), (std::vector<std::string_view>{"0", "0", "400", "300"}));
    EXPECT_EQ(Split(";;a:1;b:2;", ";"), (std::vector<std::string_view>{"a:1", "b:2"}));
    EXPECT_TRUE(Split("   ", " ").empty());
    std::vector<std::string_view> parts;
    EachPart("matrix(1 0 0 1 0 0)) translate(5)", ')', [&](std::string_view part) {
        parts.push_back(part);
        return true;
    });
    EXPECT_EQ(parts, (std::vector<std::string_view>{"matrix(1 0 0 1 0 0", " translate(5"}));
}

TEST(SvgLexerTest, CharactersAreWholeUtf8SequencesAndBrokenOnesByteByByte) {
    EXPECT_EQ(CodePoints("a\xC3\xBC\xE2\x82\xAC"),
              (std::vector<std::string>{"a", "\xC3\xBC", "\xE2\x82\xAC"}));
    // A sequence cut short at the end keeps what there is; a stray continuation byte stands alone.
    EXPECT_EQ(CodePoints("\x80x\xE2\x82"), (std::vector<std::string>{"\x80", "x", "\xE2\x82"}));
}

}  // namespace
}  // namespace qzr::pid::Lintava::svg
