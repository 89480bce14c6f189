/*
 * Pins down the text that Metadata writes, what it accepts and refuses when reading, how
 * FeatureTypes values are shown, and which file extension belongs to a feature type. The Metadata
 * cases use ToJson and FromJson as a pair, so a change to one form has to be matched in the other.
 * The expected JSON is the form of info.json inside saved files, so member names, order and number
 * forms are part of the file format. No case relies on what another has set.
 */
#include "shared/containers/Metadata.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Value.h"
#include "shared/containers/ContainerFileTypes.h"

namespace qzr::shared {
namespace {

TEST(MetadataTest, JsonFormKeepsMemberOrderAndValueForms) {
    Metadata info;
    // Parsed from upper case on purpose: the expected text below is lower case, so the letters of
    // the input are not carried through.
    info.Identifier = core::Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    info.FeatureType = FeatureTypes::View;
    info.MajorVersion = 1;
    info.ViewerVersion = "2.3";
    // No fraction is given, yet the date is written with seven fractional digits and a Z.
    info.CreatedDate = core::DateTime(2026, 1, 2, 3, 4, 5, core::DateTimeKind::Utc);
    EXPECT_EQ(
        info.ToJson().dump(),
        R"({"Identifier":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
        R"("VersionIdentifier":"00000000-0000-0000-0000-000000000000","Name":null,"FeatureType":12,)"
        R"("MajorVersion":1,"MinorVersion":0,"ViewerVersion":"2.3","CreatedDate":"2026-01-02T03:04:05.0000000Z"})");
    EXPECT_EQ(info.ToString(),
              "View v1.0 id: 0f8fad5b-d9cb-469f-a165-70867728950e/v00000000-0000-0000-0000-000000000000");
}

TEST(MetadataTest, ReadsTolerantlyButRefusesMembersOfTheWrongKind) {
    // The type name is all lower case and the date has a space in place of the T; both must be
    // read.
    const auto info = Metadata::FromJson(core::OrderedJson::parse(
        R"({"FeatureType":"sorvipidsketch","CreatedDate":"2026-01-02 03:04:05","Name":"P&ID","Extra":1})"));
    EXPECT_EQ(info.FeatureType, FeatureTypes::SorvipidSketch);
    EXPECT_EQ(info.CreatedDate, core::DateTime(2026, 1, 2, 3, 4, 5));
    // Checked apart from the value, since the comparison above holds although its right side was
    // made without a kind.
    EXPECT_EQ(info.CreatedDate.Kind(), core::DateTimeKind::Utc);
    EXPECT_EQ(info.Name, "P&ID");
    EXPECT_EQ(info.MajorVersion, 0);
    // A number outside the enumeration is kept, so that the loader can name it.
    EXPECT_EQ(Metadata::FromJson(core::OrderedJson::parse(R"({"FeatureType":99})")).FeatureType,
              static_cast<FeatureTypes>(99));

    // Each text is valid JSON, so the error has to come from FromJson and not from the parser.
    // 5000000000 is a whole number but above 2147483647, the largest a 32-bit version can hold.
    for (const char* bad :
         {R"([])", R"({"MajorVersion":"1"})", R"({"Identifier":"xyz"})", R"({"FeatureType":"NoSuchType"})",
          R"({"CreatedDate":"yesterday"})", R"({"MinorVersion":5000000000})"}) {
        EXPECT_THROW(Metadata::FromJson(core::OrderedJson::parse(bad)), base::FormatError) << bad;
    }
}

// Run also under a time zone other than UTC (see the test entries of this program).
TEST(MetadataTest, DatesOfEveryKindReadBackAsTheSameInstant) {
    const core::DateTime plain(2026, 7, 2, 3, 4, 5);  // no zone
    const core::DateTime utc(2026, 7, 2, 3, 4, 5, core::DateTimeKind::Utc);
    const core::DateTime local(2026, 7, 2, 3, 4, 5, core::DateTimeKind::Local);
    for (const core::DateTime& date : {plain, utc, local}) {
        Metadata info;
        info.CreatedDate = date;
        const Metadata back = Metadata::FromJson(info.ToJson());
        // A date without a zone is read as UTC with the same clock time, so it is compared as it
        // stands; the other two are first brought to UTC.
        EXPECT_EQ(back.CreatedDate.ToUniversalTime(),
                  date.Kind() == core::DateTimeKind::Unspecified ? date : date.ToUniversalTime())
            << date.ToString("o");
        // Saved again, the date does not move.
        EXPECT_EQ(Metadata::FromJson(back.ToJson()).CreatedDate, back.CreatedDate);
    }
}

TEST(MetadataTest, WholeNumbersWrittenAsFloatsAreRead) {
    const auto info = Metadata::FromJson(
        core::OrderedJson::parse(R"({"MajorVersion":1.0,"MinorVersion":2,"FeatureType":12.0})"));
    EXPECT_EQ(info.MajorVersion, 1);
    EXPECT_EQ(info.MinorVersion, 2);
    EXPECT_EQ(info.FeatureType, FeatureTypes::View);
    // 1.5 has a fraction, while 3e10 and -1e300 are out of 32-bit range. The range must be checked
    // before any cast, because converting a floating-point value that does not fit an integer type
    // is undefined in C++.
    for (const char* bad :
         {R"({"MajorVersion":1.5})", R"({"MajorVersion":3e10})", R"({"MinorVersion":-1e300})"}) {
        EXPECT_THROW(Metadata::FromJson(core::OrderedJson::parse(bad)), base::FormatError) << bad;
    }
}

TEST(FeatureTypesTest, NamesAreShownAndBoxedValuesUseThem) {
    EXPECT_EQ(ToString(FeatureTypes::Unknown), "Unknown");
    EXPECT_EQ(ToString(FeatureTypes::SorviPidLegendPositions), "SorviPidLegendPositions");
    EXPECT_EQ(ToString(FeatureTypes::IsolationPlan), "IsolationPlan");
    EXPECT_EQ(static_cast<int>(FeatureTypes::IsolationPlan), 24);
    // 25 has no name, so its digits are shown.
    EXPECT_EQ(ToString(static_cast<FeatureTypes>(25)), "25");
    EXPECT_EQ(core::Value(FeatureTypes::Drawing).ToString(), "Drawing");
}

TEST(ContainerFileTypesTest, ExtensionsByFeatureType) {
    const auto& types = ContainerFileTypes::Shared();
    const std::pair<FeatureTypes, const char*> cases[] = {
        {FeatureTypes::Files, "qzrf"},
        {FeatureTypes::SorvipidSketch, "qzrip"},
        {FeatureTypes::MarkupContainer, "qzrmk"},
        {FeatureTypes::Sketch, "qzrsk"},
        {FeatureTypes::Spraying, "qzrsp"},
        {FeatureTypes::AnimationConfiguration, "qzrac"},
        {FeatureTypes::AnimationDefinition, "qzrad"},
        {FeatureTypes::Orm, "orm"},
        {FeatureTypes::TwoDToThreeD, "qzrtt"},
    };
    for (const auto& [type, extension] : cases) {
        EXPECT_EQ(types[type], extension);
    }
    // Looking up a type that has no extension throws; IsMatch below answers false for the same
    // type.
    EXPECT_THROW(types[FeatureTypes::MeasurementSnapshot], base::KeyNotFoundError);
    EXPECT_THROW(types[FeatureTypes::Unknown], base::KeyNotFoundError);

    // Case is ignored and a single leading dot is optional; a second dot makes the extension a
    // different one.
    EXPECT_TRUE(types.IsMatch(".QZRSK", FeatureTypes::Sketch));
    EXPECT_TRUE(types.IsMatch("qzrsk", FeatureTypes::Sketch));
    EXPECT_FALSE(types.IsMatch("..qzrsk", FeatureTypes::Sketch));
    EXPECT_FALSE(types.IsMatch(".qzrsk", FeatureTypes::Files));
    EXPECT_FALSE(types.IsMatch("", FeatureTypes::MeasurementSnapshot));
}

}  // namespace
}  // namespace qzr::shared
