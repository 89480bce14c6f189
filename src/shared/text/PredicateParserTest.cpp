/*
 * Runs four text readers on fixed inputs and compares their results: conditions split into
 * attributes and commands, command texts reduced to a model and a condition, templates filled with
 * values, and link files read line by line. Several tests walk a table of cases and stream the
 * input into the failure message, so a broken row can be told from its neighbours. Expected values
 * that are optional keep "nothing given" apart from "given but empty". The tests share no state
 * and can run in any order.
 */
#include "shared/text/PredicateParser.h"

#include <gtest/gtest.h>

#include "shared/api/ApiCommandHelper.h"
#include "shared/text/AttributeValueConcatenator.h"
#include "shared/text/DocumentLinkParser.h"

namespace qzr::shared {
namespace {

using Pairs = std::vector<PredicateParser::Pair>;

TEST(PredicateParserTest, SplitsDecodesAndSeparatesCommandsFromAttributes) {
    // One text holds many edge cases: "&&" encloses an empty piece and "=x" has an empty key, and
    // neither gives a pair; "P-%31*" decodes to "P-1*"; "a=b=c" keeps just "a".
    const std::string query =
        " Name =P-%31*&&=x&Task&cmd!Select&CMD!Color=%23FF0000&Note=a=b=c&Sp%20ace=+%20 "
        "&CMD!=1&Bad=100%&%C3%BCber=%FF";
    // A key without "=" has no value at all (nullopt), unlike an empty one. Keys are trimmed but
    // values are not: "+%20 " gives a plus and two spaces. "100%" and "%FF" stay as written
    // because neither decodes to text.
    EXPECT_EQ(PredicateParser::ParseAttributes(query), (Pairs{{"Name", "P-1*"},
                                                              {"Task", std::nullopt},
                                                              {"Note", "a"},
                                                              {"Sp ace", "+  "},
                                                              {"Bad", "100%"},
                                                              {"über", "%FF"}}));
    // The command prefix counts in either case and is cut from the key, so "CMD!=1" leaves an
    // empty key with the value "1".
    EXPECT_EQ(PredicateParser::ParseCommands(query),
              (Pairs{{"Select", std::nullopt}, {"Color", "#FF0000"}, {"", "1"}}));
    EXPECT_TRUE(PredicateParser::ParseAttributes("").empty());
    EXPECT_TRUE(PredicateParser::ParseCommands("Name=1").empty());
    // A key that is blank only after trimming is kept (the piece's first part was not empty).
    EXPECT_EQ(PredicateParser::ParseAttributes(" =v"), (Pairs{{"", "v"}}));
}

TEST(ApiCommandHelperTest, StripsTheSchemeAndRepairsTheModelPath) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> expected;
    };
    // The rows cover blank input, one or more slashes after the scheme, and addresses damaged by
    // nesting: "https/server" gets its "://" back, while "fileserver/share" merely begins with
    // "file" and becomes a network share.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"  ", std::nullopt},
        {"qzrapi://", std::nullopt},
        {"QZRAPI:   ", std::nullopt},
        {"no scheme/x?y", "no scheme/x?y"},
        {"qzrapi://?Name=P-1", "?Name=P-1"},
        {"qzrapi:/?Name=P-1", "?Name=P-1"},
        {"qzrapi:\\?Name=P-1", "?Name=P-1"},
        {"qzrapi://C:/Models/PlantA?Name=P-101&CMD!Select", "C:/Models/PlantA?Name=P-101&CMD!Select"},
        {"QzrApi://https/server/models/plantA?CMD!Fit", "https://server/models/plantA?CMD!Fit"},
        {"qzrapi://http/server/m", "http://server/m"},
        {"qzrapi://http:/server/m", "http://server/m"},
        {"qzrapi://https://server/m", "https://server/m"},
        {"qzrapi://fileserver/share/plantA", "\\\\fileserver\\share\\plantA"},
        {"qzrapi://file:/server\\share", "file://server/share"},
        {"qzrapi://file://C:\\Models\\A?x", "file:///C:/Models/A?x"},
        {"qzrapi:///home/anna/models", "/home/anna/models"},
        {"qzrapi://\\\\server\\share", "\\\\server\\share"},
    };
    for (const auto& c : cases) {
        // Both sides are optionals, so a result of "" would fail a row that expects nothing.
        EXPECT_EQ(ApiCommandHelper::StripAPIProtocol(c.text), c.expected) << c.text.value_or("<none>");
    }
    EXPECT_EQ(ApiCommandHelper::FixInvalidPaths("C:/Models/plantA"), "C:/Models/plantA");
}

TEST(ApiCommandHelperTest, ParseQuerySplitsAtTheFirstQuestionMark) {
    const auto none = ApiCommandHelper::ParseQuery(std::nullopt);
    EXPECT_FALSE(none.Model.has_value());
    EXPECT_FALSE(none.Condition.has_value());
    // Without a "?" the condition is present but empty; it is absent just when there was no text
    // to parse.
    const auto plain = ApiCommandHelper::ParseQuery("C:/m");
    EXPECT_EQ(plain.Model, "C:/m");
    EXPECT_EQ(plain.Condition, "");
    // Later question marks belong to the condition: "a=1?b" stays whole.
    const auto both = ApiCommandHelper::ParseQuery("C:/m?a=1?b");
    EXPECT_EQ(both.Model, "C:/m");
    EXPECT_EQ(both.Condition, "a=1?b");
    EXPECT_EQ(ApiCommandHelper::ParseQuery("?x").Model, "");
}

TEST(AttributeValueConcatenatorTest, PlaceholdersLiteralsAndWholeTextNames) {
    const std::unordered_map<std::string, std::string> values{
        {"Name", "P-101"}, {"Type", "Pump"}, {"All", "x"}};
    struct Case {
        const char* definition;
        bool whole;
        const char* expected;
    };
    // Percent signs pair from left to right. In "%Name% is 50%" the third has no partner and stays
    // literal, and "All" is a name or plain text depending on the flag alone.
    const Case cases[] = {
        {"%Name% (%Type%)", false, "P-101 (Pump)"},
        {"%Name%%Type%", false, "P-101Pump"},
        {"Tag: %Missing%!", false, "Tag: !"},
        {"All", true, "x"},
        {"All", false, "All"},
        {"100% sure", true, ""},  // one "%" names nothing: the whole text is the (missing) name
        {"100% sure", false, "100% sure"},
        {"%Name% is 50%", false, "P-101 is 50%"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            AttributeValueConcatenator::ParseAttributeDefinition(c.definition, c.whole).GetValue(values),
            c.expected)
            << c.definition;
    }
    // The "-" stands between the second and third "%", outside both pairs, so it is literal and
    // not a name.
    EXPECT_EQ(AttributeValueConcatenator::ParseAttributeDefinition("%A%-%B%", false).Names(),
              (std::vector<std::string>{"A", "B"}));
}

TEST(DocumentLinkParserTest, TwoToFourPiecesMakeALinkAndOtherLinesAnError) {
    const auto result = DocumentLinkParser::ParseLinks(
        "http://docs/a.pdf?Name=P-1\r\n"
        "\r\n"
        "http://docs/b.pdf|Name=P-2|Manual\n"
        "http://docs/c.pdf||Name=P-3|Sheet|#00FF00\n"
        "http://docs/d.pdf|Name=P-4|Sheet|not a colour\n"
        "only-one-piece\n"
        "a|b|c|d|e\n");
    // The blank line is not counted: four links and two errors make six.
    EXPECT_EQ(result.AllLinesCount, 6);
    // An assertion that stops the test here, since the checks below index up to Links[3].
    ASSERT_EQ(result.Links.size(), 4U);
    // This line has no "|", so its "?" parts address from query, and the name falls back to the
    // address.
    EXPECT_EQ(result.Links[0].Url, "http://docs/a.pdf");
    EXPECT_EQ(result.Links[0].Query, "Name=P-1");
    EXPECT_EQ(result.Links[0].Name, "http://docs/a.pdf");
    EXPECT_EQ(result.Links[1].Name, "Manual");
    // "||" adds an empty piece that does not count towards the limit of four, whereas "a|b|c|d|e"
    // has five filled pieces and is an error.
    ASSERT_TRUE(result.Links[2].Color.has_value());
    EXPECT_EQ(result.Links[2].Color->g, 255);
    // An unreadable colour costs the link its colour, not its place in the list.
    EXPECT_FALSE(result.Links[3].Color.has_value());
    EXPECT_EQ(result.Errors, (std::vector<std::string>{"Line 'only-one-piece' is not in a valid format.",
                                                       "Line 'a|b|c|d|e' is not in a valid format."}));

    // Bytes that are no text are named by their line, never quoted back.
    const auto binary =
        DocumentLinkParser::ParseLinks(std::string("a|b\n\x89PNG\x1a\x00\xff|x\n\xc3(|y\n", 19));
    // The explicit length 19 keeps the zero byte in the second line and all that follows it; a
    // plain C string would end there.
    EXPECT_EQ(binary.Links.size(), 1U);
    EXPECT_EQ(binary.Errors, (std::vector<std::string>{"Line 2 is no text: the file may be damaged.",
                                                       "Line 3 is no text: the file may be damaged."}));
}

}  // namespace
}  // namespace qzr::shared
