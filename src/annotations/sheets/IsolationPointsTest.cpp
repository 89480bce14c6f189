// The isolation-point table and key: the MD5 key of element, point type and method, the colour names,
// the table written and read back (quoting, line ends, byte-order mark, broken rows), and the settings
// entry of the credentials.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "annotations/sheets/IsolationPoints.h"
#include "base/Errors.h"

namespace qzr::annotations {
namespace {

using math::types::Color;

TEST(IsolationPointsTest, TheKeyIsTheMd5OfElementTypeAndMethodWithEveryWideCharacterAsQuestionMark) {
    const struct {
        const char* Spid;
        const char* Type;
        const char* Method;
        const char* Key;
    } cases[] = {
        {"0123456789ABCDEF0123456789ABCDEF", "Lock", "Valve closed", "b7226ebc5491cf1a9752116b463a4b29"},
        // "Ä" and "€" (two and three bytes in UTF-8) are one "?" each.
        {"0123456789ABCDEF0123456789ABCDEF", "\xC3\x84",
         "\xE2\x82\xAC"
         "b",
         "3709233717499a4adfca9f8f11df7413"},
        {"", "", "", "0a28f18abcc09423321d0e54ba5694d3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsolationPointHelper::BuildKey(c.Spid, c.Type, c.Method), c.Key) << c.Type;
    }
    EXPECT_EQ(IsolationPointHelper::BuildKey({{"Point_Type", "Lock"}, {"Other", "x"}}), "Lock;");
    EXPECT_EQ(IsolationPointHelper::BuildKey({{"Point_Method", "Tag"}}), ";Tag");
}

// A new point takes the element's values of the attributes that point attributes read through
// Parameter1 (names of the element's attributes in any case); code lists and attributes without one or
// with one the element lacks give nothing.
TEST(IsolationPointsTest, ANewPointTakesTheElementsValuesThatItsAttributesReadThroughParameter1) {
    using attributes::CustomAttributeDataType;
    const auto definition = [](const char* name, CustomAttributeDataType mode, const char* parameter) {
        attributes::CustomAttributeDefinition d;
        d.Name = name;
        d.Mode = mode;
        d.Parameter1 = parameter;
        return d;
    };
    const std::vector<attributes::CustomAttributeDefinition> definitions = {
        definition("Tag", CustomAttributeDataType::FreeText, "ITEMTAG"),
        definition("Point_Type", CustomAttributeDataType::CodeList, "ITEMTAG"),
        definition("Point_Method", CustomAttributeDataType::FreeText, ""),
        definition("Area", CustomAttributeDataType::FreeText, "area"),
        definition("Unit", CustomAttributeDataType::FreeText, "UNIT"),
        definition("Note", CustomAttributeDataType::FreeText, "NOTE"),
    };
    model::AttributeTable element;
    element.insert_or_assign("ITEMTAG", std::optional<std::string>("V-101"));
    element.insert_or_assign("AREA", std::optional<std::string>("North"));
    element.insert_or_assign("NOTE", std::optional<std::string>());
    EXPECT_EQ(IsolationPointHelper::ItemtagValues(definitions, element),
              (std::map<std::string, std::string>{{"Area", "North"}, {"Note", ""}, {"Tag", "V-101"}}));
    EXPECT_TRUE(IsolationPointHelper::ItemtagValues(definitions, model::AttributeTable{}).empty());
}

TEST(IsolationPointsTest, OnlyExactRedGreenAndBlueHaveNamesAndOtherNamesReadAsBlack) {
    EXPECT_EQ(IsolationPointHelper::GetNameFromColor(Color(1, 0, 0, 1)), "red");
    EXPECT_EQ(IsolationPointHelper::GetNameFromColor(Color(0, 1, 0, 1)), "green");
    EXPECT_EQ(IsolationPointHelper::GetNameFromColor(Color(0, 0, 1, 1)), "blue");
    EXPECT_EQ(IsolationPointHelper::GetNameFromColor(Color(1, 0, 0, 0.5F)), "");
    EXPECT_EQ(IsolationPointHelper::GetNameFromColor(Color(0, 0, 0, 1)), "");
    EXPECT_EQ(IsolationPointHelper::GetColorFromName("Red"), Color(1, 0, 0, 1));
    EXPECT_EQ(IsolationPointHelper::GetColorFromName("BLUE"), Color(0, 0, 1, 1));
    EXPECT_EQ(IsolationPointHelper::GetColorFromName("Yellow"), Color(0, 0, 0, 1));
    EXPECT_EQ(IsolationPointHelper().Extension(), "orm");
    EXPECT_EQ(IsolationPointHelper().StateFileName(), "ip.orm");
}

TEST(IsolationPointsTest, TheTableIsWrittenWithItsHeaderAndReadBackWithQuotedFieldsIntact) {
    const core::Guid point = core::Guid::Parse("0a1b2c3d-0000-4000-8000-00000000000a");
    const core::Guid valve = core::Guid::Parse("ffeeddcc-1111-4222-8333-444455556666");
    const std::string table = IsolationPointHelper::WriteTable(
        {"Point_Method", "Point_Type"}, {{point, "V-12; closed", valve, {"Blind \"A\"", "Lock"}, "red", true},
                                         {point, "plain", valve, {"", "Tag"}, "", false}});
    EXPECT_EQ(table,
              "UID;Text;SP_ID;Point_Method;Point_Type;Color;SketchItem\n"
              "0A1B2C3D00004000800000000000000A;\"V-12; closed\";FFEEDDCC111142228333444455556666;"
              "\"Blind \"\"A\"\"\";Lock;red;true\n"
              "0A1B2C3D00004000800000000000000A;plain;FFEEDDCC111142228333444455556666;;Tag;;false\n");

    const IsolationPointTable read = IsolationPointHelper::ReadTable(table);
    ASSERT_EQ(read.Columns.size(), 7U);
    ASSERT_EQ(read.Rows.size(), 2U);
    EXPECT_EQ(read.Rows[0].first, "0");
    EXPECT_EQ(read.Rows[1].first, "1");
    const IsolationPointRow& first = read.Rows[0].second;
    EXPECT_EQ(first.count("UID"), 0U) << "the first column is not read";
    EXPECT_EQ(first.at("Text"), "V-12; closed");
    EXPECT_EQ(first.at("Point_Method"), "Blind \"A\"");
    EXPECT_EQ(first.at("SketchItem"), "true");
    EXPECT_EQ(read.Rows[1].second.at("Point_Method"), "");
}

TEST(IsolationPointsTest, ReadingTakesEveryLineEndAndAByteOrderMarkAndSkipsBrokenRows) {
    const std::string text =
        "\xEF\xBB\xBFUID;Text;SP_ID;Color\r\n"
        "a;one;0123456789abcdef0123456789abcdef;Red\r"
        "\r"
        "b;two;X\n"
        "c;three;0123456789ABCDEF0123456789ABCDEF;\n";
    const IsolationPointTable read = IsolationPointHelper::ReadTable(text);
    EXPECT_EQ(read.Columns, (std::vector<std::string>{"UID", "Text", "SP_ID", "Color"}));
    ASSERT_EQ(read.Rows.size(), 4U);
    EXPECT_EQ(read.Rows[0].second.at("Color"), "Red");
    EXPECT_TRUE(read.Rows[1].second.empty()) << "an empty line is a row without fields";
    EXPECT_TRUE(read.Rows[2].second.empty()) << "a row of the wrong length names no point";
    EXPECT_EQ(read.Rows[3].second.at("Text"), "three");
    EXPECT_EQ(IsolationPointHelper::ReadTable("UID;Text;SP_ID\n").Rows.size(), 0U);
    EXPECT_THROW(IsolationPointHelper::ReadTable("UID;Text;Text\n"), base::FormatError);
    // A row with a SP_ID that is no uid finds no point.
    EXPECT_EQ(IsolationPointHelper::GetId({{"SP_ID", "not-a-uid"}}), nullptr);
}

TEST(IsolationPointsTest, TheCredentialsEntryTakesTextsOnly) {
    EXPECT_FALSE(OrmConfiguration::FromDict(nullptr).has_value());
    const auto json = nlohmann::ordered_json::parse(R"({"UserName": "planner", "Password": 7})");
    const auto read = OrmConfiguration::FromDict(&json);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->UserName, "planner");
    EXPECT_FALSE(read->Password.has_value());
    const auto list = nlohmann::ordered_json::parse("[1]");
    EXPECT_FALSE(OrmConfiguration::FromDict(&list).has_value());
}

}  // namespace
}  // namespace qzr::annotations
