/*
 * Checks the exact text of generated links, the warnings about unknown attributes and the size and
 * colours of a QR image. Two tests also send a link back through the helper that strips the scheme
 * and splits the query, and then through the controller's parser, so that writer and reader are
 * held to the same format.
 */
#include "api/links/LinkGenerator.h"

#include <gtest/gtest.h>

#include "api/controller/ApiController.h"
#include "api/links/QrCode.h"
#include "shared/api/ApiCommandHelper.h"

namespace qzr::api {
namespace {

// The preset switches Fit on before Select, yet Select comes first, as its row does.
TEST(LinkGeneratorTest, TheExampleSelectsAndFitsEquipment) {
    LinkGenerator generator;
    generator.PrepareExample();
    EXPECT_EQ(generator.GenerateLink("C:/Models/PlantA"),
              "qzrapi://C:/Models/PlantA?Task=Equipment&Name=E-*&CMD!Select&CMD!Fit");
}

TEST(LinkGeneratorTest, RowsThatSayNothingAreLeftOut) {
    LinkGenerator generator;
    generator.IncludeModelPath = false;
    generator.Commands().EnableCondition(CommandType::Select);
    EXPECT_EQ(generator.GenerateLink("/m"), "qzrapi://?CMD!Select");
    // Clear also turns IncludeModelPath back on, so "/m" now appears, and it switches Select off.
    generator.Clear();
    generator.Attributes().AddCondition({"Name", " P-101 "});
    // A name without a pattern gives no part, so no stray "&" follows the first row.
    generator.Attributes().AddCondition({"Type", ""});
    EXPECT_EQ(generator.GenerateLink("/m"), "qzrapi:///m?Name=P-101");
}

TEST(LinkGeneratorTest, OnlyNamesTheModelAndTheLinkReaderDoNotKnowAreWarnedOf) {
    AttributeQueryBuilder builder;
    std::optional<std::vector<std::string>> keys = std::vector<std::string>{"TAG"};
    // Captured by reference, so the changes to `keys` below reach the builder at its next check.
    builder.AttributeKeys = [&keys] { return keys; };
    // The fourth row has no name and is not checked; the fifth has a name but no pattern, so it is
    // warned of without being in the query.
    builder.Conditions = {{"uid", "x"}, {"QZRSELECTED", "true"}, {" Tag ", "P-1"}, {"", "y"}, {"Colour", ""}};
    // The check runs with every query; the unknown attribute still counts (it is only empty here).
    EXPECT_EQ(builder.GetQueryString(), "uid=x&QZRSELECTED=true&Tag=P-1");
    EXPECT_EQ(builder.InvalidAttributesText, "Warning: Attributes not found in model: [Colour] ");
    EXPECT_FALSE(builder.Conditions[0].AttributeNameNotFound);
    EXPECT_FALSE(builder.Conditions[3].AttributeNameNotFound);
    EXPECT_TRUE(builder.Conditions[4].AttributeNameNotFound);
    // The list is now empty but present: " Tag " becomes unknown too, while "uid" and
    // "QZRSELECTED" stay known without the model.
    keys->clear();
    builder.Validate();
    EXPECT_EQ(builder.InvalidAttributesText, "Warning: Attributes not found in model: [Tag] [Colour] ");
    keys.reset();
    builder.Validate();
    EXPECT_EQ(builder.InvalidAttributesText, "") << "without a model nothing is checked";
    EXPECT_FALSE(builder.Conditions[4].AttributeNameNotFound);
}

TEST(LinkGeneratorTest, SpecialCharactersInRowsSurviveTheLink) {
    LinkGenerator generator;
    generator.IncludeModelPath = false;
    generator.Attributes().AddCondition({"Tag & Name", "A=B#1?50%"});
    generator.Commands().EnableCondition(CommandType::Highlight);
    const std::string link = generator.GenerateLink("");
    const auto rest = shared::ApiCommandHelper::StripAPIProtocol(link);
    const auto split = shared::ApiCommandHelper::ParseQuery(rest);
    const auto batch = ApiController::ParseCommandBatch(*split.Condition, CommandSource::Query);
    ASSERT_EQ(batch->CommandQueue.size(), 1U);
    EXPECT_EQ(batch->CommandQueue.front()->Command, CommandType::Highlight);
    // The parsed condition still holds the escapes. Had "=", "#" or "?" been written plainly, the
    // link could have been split in the wrong place.
    EXPECT_NE(batch->Condition->find("Tag%20%26%20Name=A%3DB%231%3F50%25"), std::string::npos)
        << *batch->Condition;
}

TEST(LinkGeneratorTest, TheCurrentSelectionNamesItsObjectsAndTheView) {
    LinkGenerator generator;
    const auto uid = core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto warning =
        generator.PrepareCurrentSelection({uid}, std::vector<double>{1.5, -2, 3, 0, -20, 90});
    EXPECT_FALSE(warning);
    const std::string link = generator.GenerateLink("/models/A");
    EXPECT_EQ(link,
              "qzrapi:///models/A?Uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Combine=OR&CMD!Select"
              "&CMD!SetCameraView=1.5!-2!3!0!-20!90");
    // Read back as the viewer reads it: the same commands, with the view's numbers.
    const auto split = shared::ApiCommandHelper::ParseQuery(shared::ApiCommandHelper::StripAPIProtocol(link));
    EXPECT_EQ(split.Model, "/models/A");
    const auto batch = ApiController::ParseCommandBatch(*split.Condition, CommandSource::Query);
    // Three commands for the three "CMD!" parts: Fit was switched on by the preset but gave way to
    // the view.
    ASSERT_EQ(batch->CommandQueue.size(), 3U);
    EXPECT_EQ(batch->ConditionCombineMode, CombineOption::OR);
    // The camera command is last in the link, and index 4 is its fifth number, read back as a
    // double.
    EXPECT_EQ(std::get<double>(batch->CommandQueue.back()->Parameters.at(4)), -20.0);
}

TEST(LinkGeneratorTest, NoSelectionOrTooLargeASelectionIsSaid) {
    LinkGenerator generator;
    EXPECT_EQ(generator.PrepareCurrentSelection({}, std::nullopt), "No elements were selected.");
    // Eleven is one above MaxSelection. Only the count matters, so default identifiers will do.
    EXPECT_EQ(generator.PrepareCurrentSelection(std::vector<core::Guid>(11), std::nullopt),
              "Only a selection of up to 10 elements is supported. Please configure a query yourself.");
    EXPECT_TRUE(generator.Attributes().Conditions.empty());
}

TEST(LinkGeneratorTest, AQrCodeHasOnePixelPerModuleAndItsQuietZone) {
    const auto code = QrCode::Encode("qzrapi://?Name=P-101&CMD!Select");
    ASSERT_TRUE(code);
    // Version 1 has 21 modules and version 2 has 25; each leaves 1 when divided by 4.
    EXPECT_EQ(code->Modules % 4, 1) << "a QR code has 17 + 4 v modules";
    const shared::Image image = code->ToImage();
    // Four modules of quiet zone on either side make 8.
    EXPECT_EQ(image.width, code->Modules + 8);
    EXPECT_EQ(image.rgba[0], 255) << "the quiet zone is white";
    // Pixel (4, 4) is the first inside the quiet zone, at four bytes per pixel: for a width of 33
    // the offset is (4 * 33 + 4) * 4 = 544.
    const std::size_t firstModule = (4 * static_cast<std::size_t>(image.width) + 4) * 4;
    EXPECT_EQ(image.rgba[firstModule], 0) << "a finder pattern starts at the top left";
    // The largest QR code holds fewer than 3000 bytes, so this text has no code.
    EXPECT_FALSE(QrCode::Encode(std::string(8000, 'x')));
}

}  // namespace
}  // namespace qzr::api
