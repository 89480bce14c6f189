/*
 * Checks the hexadecimal colour texts in both directions, then the colour file parser that reads
 * such texts, then the text splitting of Utils. The colour readers run over one table of texts, so
 * the 8-bit and the float forms must agree on each of them.
 */
#include "shared/colors/ColorHelper.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/colors/TextColorFileParser.h"
#include "shared/text/Utils.h"

namespace qzr::shared {
namespace {

using math::types::Color;
using math::types::Color32;

// One text and what is expected of it; where `parses` is false, `color` holds the fallback.
struct HexCase {
    const char* text;
    bool parses;
    Color32 color;
};

TEST(ColorHelperTest, HexTextsOfSixOrEightDigitsAndEverythingElseIsOpaqueBlack) {
    const Color32 black(0, 0, 0, 255);
    const HexCase cases[] = {
        {"#FF0000", true, Color32(255, 0, 0, 255)},
        {"00ff7f", true, Color32(0, 255, 127, 255)},
        {"#11223344", true, Color32(0x11, 0x22, 0x33, 0x44)},
        {"aabbccdd", true, Color32(0xaa, 0xbb, 0xcc, 0xdd)},
        {"", false, black},
        {"#", false, black},
        {"#FFF", false, black},
        {"#FF00000", false, black},    // seven digits
        {"#FF0000000", false, black},  // nine digits
        {"##FF0000", false, black},
        {"#GG0000", false, black},
        {"#FF 000", false, black},
        {" #FF0000", false, black},
        {"#-F0000", false, black},
    };
    for (const auto& c : cases) {
        // Starts as a colour that no case expects, so a reader that left its output untouched on
        // failure would be caught.
        Color32 byteColor(1, 2, 3, 4);
        EXPECT_EQ(ColorHelper::TryGetColorFromHex(c.text, byteColor), c.parses) << c.text;
        EXPECT_TRUE(byteColor.r == c.color.r && byteColor.g == c.color.g && byteColor.b == c.color.b &&
                    byteColor.a == c.color.a)
            << c.text;
        const Color32 direct = ColorHelper::TryGetColorFromHex(c.text);
        EXPECT_EQ(direct.a, c.color.a) << c.text;
        Color floatColor;
        EXPECT_EQ(ColorHelper::TryGetColorFromHex(c.text, floatColor), c.parses);
        // The float values are expected to be those of the converted 8-bit colour, so the table
        // needs only one colour for each text.
        const Color expected(c.color);
        const Color got = ColorHelper::GetColorFromHex(c.text);
        EXPECT_FLOAT_EQ(got.r, expected.r) << c.text;
        EXPECT_FLOAT_EQ(got.a, expected.a) << c.text;
        EXPECT_FLOAT_EQ(floatColor.g, expected.g) << c.text;
    }
    // 0x80 is 128, so the alpha is about 0.502 and not exactly a half.
    EXPECT_FLOAT_EQ(ColorHelper::GetColorFromHex("#00000080").a, 128.0F / 255.0F);
}

TEST(ColorHelperTest, HexFromColourIsUpperCase) {
    EXPECT_EQ(ColorHelper::GetHexFromColor(Color32(255, 0, 0, 255)), "#FF0000");
    // The channel 10 shows that a value of one digit is padded to two, "0A".
    EXPECT_EQ(ColorHelper::GetHexFromColor(Color32(10, 171, 205, 7), true), "#0AABCD07");
    // Without alpha the 7 is left out, not blended into the other channels.
    EXPECT_EQ(ColorHelper::GetHexFromColor(Color32(10, 171, 205, 7), false), "#0AABCD");
}

TEST(TextColorFileParserTest, ReadsRulesAndCountsTheLinesItCannotRead) {
    const std::string content =
        "#FF0000|Name=P-*\r\n"
        "\n"
        "   \n"
        "#00FF00; Piping ; ;Steel|Task=Line\n"
        "#0000FF?Name=V-1\n"
        "#0000FF|a|b\n"          // three parts
        "no colour|Name=X\n"     // colour does not parse
        "#12345678;A|Name=Y=Z";  // the condition is kept as it is
    const auto result = TextColorFileParser(content).Parse();
    ASSERT_EQ(result.ColorDefinitions.size(), 4U);
    // The line with three parts and the one without a colour are counted; the empty line and the
    // one of blanks are passed over without a count.
    EXPECT_EQ(result.SkippedCount, 2);
    // The four rules share one group name, which is listed once.
    ASSERT_EQ(result.Groups.size(), 1U);
    EXPECT_EQ(result.Groups[0], "");
    EXPECT_EQ(result.ColorDefinitions[0], ColorDefinition(Color32(255, 0, 0, 255), {}, "Name=P-*", "", 0.0F));
    // Aspect names lose the blanks around them, and the blank entry between two semicolons is
    // dropped, so three entries leave two aspects.
    EXPECT_EQ(result.ColorDefinitions[1],
              ColorDefinition(Color32(0, 255, 0, 255), {"Piping", "Steel"}, "Task=Line", "", 0.0F));
    // A "?" parts the colour from the condition just as "|" does.
    EXPECT_EQ(result.ColorDefinitions[2].ConditionQuery, "Name=V-1");
    // The last pair of the eight digits is the alpha, and the aspect after the semicolon does not
    // disturb it.
    EXPECT_EQ(result.ColorDefinitions[3].Color.a, 0x78);
    EXPECT_EQ(result.ColorDefinitions[3].ConditionQuery, "Name=Y=Z");
    EXPECT_FALSE(result.ColorDefinitions[0] == result.ColorDefinitions[1]);
}

TEST(UtilsTest, SplitLinesDropsEmptyEntries) {
    // Both \r and \n end a line, alone or together, and the empty pieces between them are dropped.
    EXPECT_EQ(Utils::SplitLines("a\r\nb\n\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(Utils::SplitLines("").empty());
    EXPECT_TRUE(Utils::SplitLines("\r\n\n").empty());
    // Split, unlike SplitLines, keeps empty pieces, so an empty text gives one empty piece rather
    // than none.
    EXPECT_EQ(Utils::Split("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Utils::Split("", '|'), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace qzr::shared
