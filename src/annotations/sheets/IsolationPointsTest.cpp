// The isolation-point table and key: the MD5 key of element, point type and method, the colour names,
// the table written and read back (quoting, line ends, byte-order mark, broken rows), the sketch state of an
// earlier file, and the settings entry of the credentials.

#include <gtest/gtest.h>

#include "annotations/sheets/IsolationPoints.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "pid/sketch/SketchPersistence.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/CapturingLogger.h"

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
    // A quote never closed is a character: the rows after it are read, and the warning names its line.
    {
        qzr::testing::ScopedLogCapture log;
        const IsolationPointTable unclosed = IsolationPointHelper::ReadTable(
            "UID;Text;SP_ID\r\n"
            "a;\"multi\r\nline\";0123456789abcdef0123456789abcdef\r\n"
            "b;\"open;0123456789abcdef0123456789abcdef\r\n"
            "c;three;0123456789abcdef0123456789abcdef\r\n");
        ASSERT_EQ(unclosed.Rows.size(), 3U);
        EXPECT_EQ(unclosed.Rows[0].second.at("Text"), "multi\r\nline");
        EXPECT_EQ(unclosed.Rows[1].second.at("Text"), "\"open");
        EXPECT_EQ(unclosed.Rows[2].second.at("Text"), "three");
        EXPECT_EQ(log->Count(core::LogLevel::Warning, "Line 4 of the isolation-point table opens a quote"),
                  1);
    }
    // A row with a SP_ID that is no uid finds no point.
    EXPECT_EQ(IsolationPointHelper().GetId({{"SP_ID", "not-a-uid"}}), nullptr);
}

TEST(IsolationPointsTest, AWideTableIsCheckedForTwiceNamedColumnsInTimeLinearInItsWidth) {
    // Every pair of columns was once compared: 100 000 columns took 27 s, growing with the square of the
    // width, so these would take minutes.
    constexpr int columns = 400000;
    std::string header = "UID";
    std::string row = "a";
    for (int i = 1; i < columns; ++i) {
        header += ";C" + std::to_string(i);
        row += ";" + std::to_string(i);
    }
    const IsolationPointTable read = IsolationPointHelper::ReadTable(header + "\n" + row + "\n");
    ASSERT_EQ(read.Columns.size(), static_cast<std::size_t>(columns));
    ASSERT_EQ(read.Rows.size(), 1U);
    EXPECT_EQ(read.Rows[0].second.at("C399999"), "399999");
    // The message names the first column that is named again, as before.
    try {
        IsolationPointHelper::ReadTable(header + ";C9;C5\n");
        FAIL() << "twice named columns were taken";
    } catch (const base::FormatError& error) {
        EXPECT_STREQ(error.what(), "The isolation-point table names the column C5 twice");
    }
}

// An isolation-point file of the earlier form loads into the sheets' isolation points: each drawing goes to
// its sheet's isolation-point configuration whatever identifier it was written with, and its points of the
// earlier form become comments of the sketch form.
TEST(IsolationPointsTest, AnEarlierFilesStateGoesToEachSheetsIsolationPointsInTheSketchForm) {
    shared::SerializationContainer state;
    shared::Metadata stateInfo;
    stateInfo.FeatureType = shared::FeatureTypes::SorvipidSketch;
    stateInfo.MajorVersion = 1;
    state.Info = stateInfo;
    state.Content = R"({"Drawings": [{"Folder": "Area 1", "DrawingName": "PID-100.svg",
        "Identifier": "5d0c3a5e-1f7b-4a8e-9c1d-2b3e4f5a6b7c", "Items": [
        {"Type": "Comment", "ObjectId": "0b8f1c2e-3d4a-4b5c-8d6e-7f8091a2b3c4", "Text": "IP-1",
         "RelatedObjectUid": "11111111-2222-3333-4444-555555555555",
         "StartPosition": {"x": 10, "y": 20, "z": 0}, "EndPosition": {"x": 40, "y": 60, "z": 0},
         "IsIsolationPoint": true}]}]})";
    std::vector<std::uint8_t> stateBytes;
    state.Serialize(stateBytes);
    shared::SerializationContainer orm;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Orm;
    info.MajorVersion = 1;
    orm.Info = info;
    orm.FileDependencies["ip.orm"] = stateBytes;
    const std::string table = "UID;Text;SP_ID\na;IP-1;11111111222233334444555555555555\n";
    orm.FileDependencies["ip.csv"] = std::vector<std::uint8_t>(table.begin(), table.end());

    IsolationPointTable read;
    const auto prepared = IsolationPointHelper().PrepareState(orm, read);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(read.Rows.size(), 1U);
    const auto models = pid::sketch::ReadContent(prepared->Content.value_or("{}"));
    ASSERT_EQ(models.size(), 1U);
    EXPECT_EQ(models[0].Identifier, SvgCommentManager::IsolationPointsIdentifier("area 1\\PID-100.SVG"));
    ASSERT_TRUE(models[0].Items && models[0].Items->size() == 1U);
    const auto* point = dynamic_cast<const pid::sketch::CommentDescriptor*>(models[0].Items->front().get());
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->IsIsolationPoint);
    EXPECT_EQ(point->Text, "IP-1");
    EXPECT_EQ(point->Position, math::types::Vector2(40, 60)) << "the text's place";
    EXPECT_EQ(point->StartPosition, math::types::Vector2(10, 20)) << "the line's end at the element";
    EXPECT_TRUE(point->Visible);

    // Without its sketch state a file loads nothing.
    orm.FileDependencies.erase("ip.orm");
    EXPECT_EQ(IsolationPointHelper().PrepareState(orm, read), nullptr);
}

TEST(IsolationPointsTest, TheCredentialsEntryTakesTextsOnly) {
    EXPECT_FALSE(OrmConfiguration::FromDict(nullptr).has_value());
    const auto json = core::OrderedJson::parse(R"({"UserName": "planner", "Password": 7})");
    const auto read = OrmConfiguration::FromDict(&json);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->UserName, "planner");
    EXPECT_FALSE(read->Password.has_value());
    const auto list = core::OrderedJson::parse("[1]");
    EXPECT_FALSE(OrmConfiguration::FromDict(&list).has_value());
}

}  // namespace
}  // namespace qzr::annotations
