#include "shared/containers/Metadata.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/text/Value.h"
#include "shared/containers/ContainerFileTypes.h"

namespace qzr::shared {
namespace {

TEST(MetadataTest, JsonFormKeepsMemberOrderAndValueForms) {
    Metadata info;
    info.Identifier = core::Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    info.FeatureType = FeatureTypes::View;
    info.MajorVersion = 1;
    info.ViewerVersion = "2.3";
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
    const auto info = Metadata::FromJson(nlohmann::ordered_json::parse(
        R"({"FeatureType":"sorvipidsketch","CreatedDate":"2026-01-02 03:04:05","Name":"P&ID","Extra":1})"));
    EXPECT_EQ(info.FeatureType, FeatureTypes::SorvipidSketch);
    EXPECT_EQ(info.CreatedDate, core::DateTime(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(info.CreatedDate.Kind(), core::DateTimeKind::Utc);
    EXPECT_EQ(info.Name, "P&ID");
    EXPECT_EQ(info.MajorVersion, 0);
    // A number outside the enumeration is kept, so that the loader can name it.
    EXPECT_EQ(Metadata::FromJson(nlohmann::ordered_json::parse(R"({"FeatureType":99})")).FeatureType,
              static_cast<FeatureTypes>(99));

    for (const char* bad :
         {R"([])", R"({"MajorVersion":"1"})", R"({"Identifier":"xyz"})", R"({"FeatureType":"NoSuchType"})",
          R"({"CreatedDate":"yesterday"})", R"({"MinorVersion":5000000000})"}) {
        EXPECT_THROW(Metadata::FromJson(nlohmann::ordered_json::parse(bad)), base::FormatError) << bad;
    }
}

TEST(FeatureTypesTest, NamesAreShownAndBoxedValuesUseThem) {
    EXPECT_EQ(ToString(FeatureTypes::Unknown), "Unknown");
    EXPECT_EQ(ToString(FeatureTypes::SorviPidLegendPositions), "SorviPidLegendPositions");
    EXPECT_EQ(ToString(FeatureTypes::IsolationPlan), "IsolationPlan");
    EXPECT_EQ(static_cast<int>(FeatureTypes::IsolationPlan), 24);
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
    EXPECT_THROW(types[FeatureTypes::MeasurementSnapshot], base::KeyNotFoundError);
    EXPECT_THROW(types[FeatureTypes::Unknown], base::KeyNotFoundError);

    EXPECT_TRUE(types.IsMatch(".QZRSK", FeatureTypes::Sketch));
    EXPECT_TRUE(types.IsMatch("qzrsk", FeatureTypes::Sketch));
    EXPECT_FALSE(types.IsMatch("..qzrsk", FeatureTypes::Sketch));
    EXPECT_FALSE(types.IsMatch(".qzrsk", FeatureTypes::Files));
    EXPECT_FALSE(types.IsMatch("", FeatureTypes::MeasurementSnapshot));
}

}  // namespace
}  // namespace qzr::shared
