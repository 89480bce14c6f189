#include "api/commands/ApiCommand.h"

#include <gtest/gtest.h>

#include "api/commands/ApiResult.h"
#include "api/commands/CommandPolicy.h"
#include "api/commands/LogText.h"
#include "api/controller/ApiController.h"
#include "core/json/OrderedJson.h"
#include "math/conversions/CoordinateConversions.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::api {
namespace {

struct CheckCase {
    CommandType Command;
    std::vector<std::string> Texts;
    std::optional<std::string> Error;  // none: accepted
};

TEST(ApiCommandTest, ParametersAreCountedThenTypedWithTheExactMessages) {
    const std::vector<CheckCase> cases{
        {CommandType::Select, {}, std::nullopt},
        {CommandType::Select, {""}, "Expected a boolean (true, false), got: "},
        {CommandType::Select, {"TRUE"}, std::nullopt},
        {CommandType::SetCameraView,
         {"1", "2", "3", "4", "5"},
         "Not enough parameters for command SetCameraView. Expected 6 got 5."},
        {CommandType::ClearSelection,
         {"x"},
         "Too many parameters for command ClearSelection. Expected 0 got 1."},
        {CommandType::Color, {"#FF0000"}, std::nullopt},
        {CommandType::Color, {"FF0000"}, std::nullopt},
        {CommandType::Color, {"#F00"}, "Expected a color (#FF00FF, #FF00FF00), got: #F00"},
        {CommandType::QuitApplication, {"5000.0"}, std::nullopt},
        {CommandType::QuitApplication, {"5000.5"}, "Expected an integer (1234, 1234.0), got: 5000.5"},
        {CommandType::SorviClip, {" (1,234.5) "}, std::nullopt},
        {CommandType::SorviClip, {"abc"}, "Expected a number (1234, 1234.5678), got: abc"},
        {CommandType::LoadModel, {}, "Unknown command LoadModel"},
        {static_cast<CommandType>(93), {}, "Unknown command 93"},
        {CommandType::GetObjectsAttributes, {"a", "b", "c", "d"}, std::nullopt},
    };
    for (const CheckCase& c : cases) {
        const ParameterCheck check = ApiCommand::ValidateAndParseParameters(c.Command, c.Texts);
        EXPECT_EQ(check.Success, !c.Error) << CommandName(c.Command);
        EXPECT_EQ(check.ErrorMessage, c.Error) << CommandName(c.Command);
        EXPECT_EQ(check.Parameters.has_value(), !c.Error) << CommandName(c.Command);
    }
}

TEST(ApiCommandTest, ParsedValuesKeepTheirKinds) {
    auto check = ApiCommand::ValidateAndParseParameters(CommandType::QuitApplication, {"5000.0"});
    EXPECT_EQ(std::get<std::int64_t>(check.Parameters->at(0)), 5000);
    check = ApiCommand::ValidateAndParseParameters(CommandType::Color, {"%23FF0000"});
    EXPECT_FALSE(check.Success) << "the link decodes %23, the check does not";
    check = ApiCommand::ValidateAndParseParameters(CommandType::Color, {"#FF000080"});
    const auto color = std::get<math::types::Color>(check.Parameters->at(0));
    EXPECT_FLOAT_EQ(color.r, 1.0F);
    EXPECT_FLOAT_EQ(color.a, 128.0F / 255.0F);
}

TEST(ApiCommandTest, CommandsAreReadByNameInAnyCaseOrByValue) {
    EXPECT_EQ(ParseCommandType("fit"), CommandType::Fit);
    EXPECT_EQ(ParseCommandType(" FIT "), CommandType::Fit);
    EXPECT_EQ(ParseCommandType("9"), CommandType::Fit);
    EXPECT_EQ(ParseCommandType("93"), static_cast<CommandType>(93));
    EXPECT_EQ(ParseCommandType("Selekt"), std::nullopt);
    EXPECT_EQ(CommandName(CommandType::ExportPackageFile), "ExportPackageFile");
}

TEST(ApiCommandTest, AJsonMessageGivesABatchOfOneCommand) {
    const auto parse = ApiCommandBatch::TryParse(
        CommandSource::Tcp,
        R"({"Condition":"Name=P-101","Command":"Color","CommandParameters":["#00FF00"],"RequestId":17,)"
        R"("Target":10,"ConditionCombineMode":"or","AdditionalParameters":{"SorviPidDrawingFilter":["PID-1"]}})");
    ASSERT_TRUE(parse.Success) << parse.ErrorMessage.value_or("");
    const ApiCommandBatch& batch = *parse.Batch;
    EXPECT_EQ(batch.RequestId, 17);
    EXPECT_EQ(batch.Condition, "Name=P-101");
    EXPECT_EQ(batch.Mode, AttributeSource::SorviPid);
    EXPECT_EQ(batch.ConditionCombineMode, CombineOption::OR);
    EXPECT_EQ(batch.Source, CommandSource::Tcp);
    ASSERT_TRUE(batch.SorviPidDrawingFilter);
    EXPECT_TRUE(batch.SorviPidDrawingFilter->contains("pid-1"));
    ASSERT_EQ(batch.CommandQueue.size(), 1U);
    EXPECT_EQ(batch.CommandQueue.front()->Command, CommandType::Color);
    EXPECT_EQ(batch.CommandQueue.front()->Batch, parse.Batch.get());
}

TEST(ApiCommandTest, AMessageThatClaimsToComeFromALinkIsTreatedAsOne) {
    const auto parse = ApiCommandBatch::TryParse(CommandSource::Tcp,
                                                 R"({"Command":"Fit","Source":3,"CommandParameters":[]})");
    ASSERT_TRUE(parse.Success);
    EXPECT_EQ(parse.Batch->Source, CommandSource::Query);
    const auto other = ApiCommandBatch::TryParse(CommandSource::Tcp,
                                                 R"({"Command":"Fit","Source":1,"CommandParameters":[]})");
    EXPECT_EQ(other.Batch->Source, CommandSource::Tcp);
}

struct FailCase {
    std::string Message;
    std::string Error;
    std::int64_t FallbackRequestId;
};

TEST(ApiCommandTest, MessagesThatFailSayWhyAndKeepTheRequestIdOnceRead) {
    testing::ScopedLogCapture log;
    const std::vector<FailCase> cases{
        {R"({"RequestId":5})", "Can't parse API-Command: ", 5},
        {R"({"Command":"Selekt","RequestId":6})", "Can't parse API-Command: Selekt", 6},
        {R"({"Command":"Select","RequestId":42,"CommandParameters":["maybe"]})",
         "Expected a boolean (true, false), got: maybe", 42},
        {R"({"Command":"Select","RequestId":7,"ConditionCombineMode":"XOR"})",
         "Can't parse condition combine mode: XOR", 7},
        {"not json", "The command message is no valid JSON (the fault lies at byte 2)", -1},
        {"[1,2]", "The command message is no JSON object", -1},
        {R"({"Command":"Fit","RequestId":3,"Scale":1e999})",
         "The command message is no valid JSON (a number is out of range)", -1},
        {std::string("{\"Command\":\"Fit\",\"Model\":\"\xff\"}"),
         "The command message is no valid UTF-8 text", -1},
        {R"({"Command":"Fit","RequestId":9,"Model":12})",
         "The member \"Model\" holds a number where another kind of value belongs", 9},
    };
    for (const FailCase& c : cases) {
        const auto parse = ApiCommandBatch::TryParse(CommandSource::Tcp, c.Message);
        EXPECT_FALSE(parse.Success) << c.Message;
        EXPECT_EQ(parse.Batch, nullptr) << c.Message;
        EXPECT_EQ(parse.ErrorMessage, c.Error) << c.Message;
        EXPECT_EQ(parse.FallbackRequestId, c.FallbackRequestId) << c.Message;
    }
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Can't parse API-Message '"), static_cast<int>(cases.size()));
}

TEST(ApiCommandTest, AMessageWithoutParametersIsLoggedAndReadAsEmpty) {
    testing::ScopedLogCapture log;
    const auto parse = ApiCommandBatch::TryParse(CommandSource::Tcp, R"({"Command":"Unknown"})");
    ASSERT_TRUE(parse.Success);
    EXPECT_EQ(parse.Batch->CommandQueue.front()->Command, CommandType::Unknown);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "CommandParameters should never be empty. RawMessage: "), 1);
}

// No secret of a message, read or not, reaches the log or a result: addresses lose their user info and
// secret values, and a message of a command that carries credentials is logged by its size alone.
TEST(ApiCommandTest, NoSecretOfAMessageReachesTheLogOrAResult) {
    testing::ScopedLogCapture log;
    const std::vector<std::string> unreadable{
        R"({"Command":"ZidIraduSetAuth","RequestId":1,"CommandParameters":["https://plans","S3CRET"]})",
        R"({"Command":"Select","ConditionCombineMode":"XOR","Condition":"access_token=S3CRET&Tag=P-1"})",
        R"({"Command":"TavLogin","CommandParameters":["https://ann:S3CRET@auth"]})",
        R"({"Command" : "TavLogin","CommandParameters":["https://auth","S3CRET")",
        R"({"Command":"LoadFile","CommandParameters":["https://ann:S3CRET@host/a.csv?client_secret=S3CRET")",
        R"({"Command":"Fit","Model":{"Password": "S3CRET"}})",
    };
    for (const std::string& message : unreadable) {
        const auto parse = ApiCommandBatch::TryParse(CommandSource::Tcp, message);
        EXPECT_FALSE(parse.Success) << message;
        EXPECT_EQ(parse.ErrorMessage->find("S3CRET"), std::string::npos) << message;
    }
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Can't parse API-Message '"),
              static_cast<int>(unreadable.size()));
    // Read, and logged as the server logs it.
    const std::string load =
        R"({"Command":"LoadFile","CommandParameters":["https://ann:S3CRET@host/a.csv?access_token=S3CRET&v=2"]})";
    const auto parse = ApiCommandBatch::TryParse(CommandSource::Tcp, load);
    ASSERT_TRUE(parse.Success);
    EXPECT_EQ(MessageForLog(*parse.Batch, load),
              R"({"Command":"LoadFile","CommandParameters":["https://host/a.csv?access_token=***&v=2"]})");
    ASSERT_TRUE(ApiCommandBatch::TryParse(CommandSource::Tcp,
                                          R"({"Command":"Auth","Condition":"code=S3CRET&state=S3CRET"})")
                    .Success);
    EXPECT_EQ(log->Count(core::LogLevel::Error,
                         "CommandParameters should never be empty. RawMessage: (a message of"),
              1);
    const std::string result = ApiCommandDataHelper::BuildJsonResult(
        ErrorType::GeneralError,
        std::string("The address 'https://ann:S3CRET@host/x?key=S3CRET' cannot be loaded"), 3, nullptr);
    EXPECT_EQ(result.find("S3CRET"), std::string::npos) << result;
    EXPECT_NE(result.find("https://host/x?key=***"), std::string::npos) << result;
    EXPECT_FALSE(log->Contains("S3CRET"));
}

struct LinkCase {
    std::string Query;
    std::string Condition;
    std::vector<CommandType> Commands;
};

TEST(ApiCommandTest, LinkQueriesBecomeBatches) {
    testing::ScopedLogCapture log;
    const std::vector<LinkCase> cases{
        {"CMD!Select", "CMD!Select", {CommandType::Select}},
        {"P-101", "Name=P-101", {CommandType::Select, CommandType::Fit, CommandType::SearchFallback}},
        {"Name=P-101", "Name=P-101", {CommandType::Select, CommandType::Fit, CommandType::SearchFallback}},
        {"CMD!fit&CMD!FIT&CMD!9",
         "CMD!fit&CMD!FIT&CMD!9",
         {CommandType::Fit, CommandType::Fit, CommandType::Fit}},
        // An empty value is no parameter.
        {"CMD!Select=&CMD!Fit", "CMD!Select=&CMD!Fit", {CommandType::Select, CommandType::Fit}},
        // A command whose parameters fail is left out; the rest of the link runs.
        {"CMD!Select=maybe&CMD!Fit", "CMD!Select=maybe&CMD!Fit", {CommandType::Fit}},
        {"CMD!93&CMD!Fit", "CMD!93&CMD!Fit", {CommandType::Fit}},
        {"", "", {}},
    };
    for (const LinkCase& c : cases) {
        const auto batch = ApiController::ParseCommandBatch(c.Query, CommandSource::Query);
        EXPECT_EQ(batch->Condition, c.Condition) << c.Query;
        std::vector<CommandType> commands;
        for (const auto& command : batch->CommandQueue) {
            commands.push_back(command->Command);
        }
        EXPECT_EQ(commands, c.Commands) << c.Query;
        EXPECT_EQ(batch->Source, CommandSource::Query);
    }
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Error reading API command from query: Unknown command 93"),
              1);
}

TEST(ApiCommandTest, LinkOptionsSetTheBatchAndStayCommands) {
    const auto batch = ApiController::ParseCommandBatch(
        "CMD!Target=SorviPid&CMD!SorviPidDrawingFilter=PID-001!PID%2D002&Name=V-12&CMD!Combine=OR&CMD!Color=%"
        "23FF0000",
        CommandSource::Query);
    EXPECT_EQ(batch->Mode, AttributeSource::SorviPid);
    EXPECT_EQ(batch->ConditionCombineMode, CombineOption::OR);
    ASSERT_TRUE(batch->SorviPidDrawingFilter);
    EXPECT_TRUE(batch->SorviPidDrawingFilter->contains("pid-002"));
    ASSERT_EQ(batch->CommandQueue.size(), 4U);
    const auto color = std::get<math::types::Color>(batch->CommandQueue.back()->Parameters.at(0));
    EXPECT_FLOAT_EQ(color.r, 1.0F);
}

TEST(ApiCommandTest, AMisspeltCommandOrCombineModeFailsTheWholeLink) {
    EXPECT_THROW(ApiController::ParseCommandBatch("Name=P-1&CMD!Selekt", CommandSource::Query),
                 QueryParseError);
    EXPECT_THROW(ApiController::ParseCommandBatch("CMD!Combine=XOR&CMD!Select", CommandSource::Query),
                 QueryParseError);
    EXPECT_THROW(ApiController::ParseCommandBatch("CMD!Combine&CMD!Select", CommandSource::Query),
                 QueryParseError);
}

TEST(ApiCommandTest, ResultsAreIndentedJsonWithTheirMembersInOrder) {
    EXPECT_EQ(ApiCommandDataHelper::BuildJsonResult(ErrorType::QueryEmptyError, std::nullopt, 4, nullptr),
              "{\n\t\"ErrorCode\": 6,\n\t\"ErrorMessage\": null,\n\t\"RequestId\": 4\n}");
    core::OrderedJson data = core::OrderedJson::object();
    data["A"] = 1;
    const auto json = core::OrderedJson::parse(
        ApiCommandDataHelper::BuildJsonResult(ErrorType::Success, std::string("OK"), -1, &data));
    EXPECT_EQ(json.dump(), R"({"ErrorCode":0,"ErrorMessage":"OK","RequestId":-1,"ResultData":{"A":1}})");
}

struct ScreenshotCase {
    CommandType Command;
    std::vector<std::string> Texts;
    std::optional<std::int32_t> Width;
    std::optional<std::int32_t> Height;
    std::optional<float> VerticalFov;
    std::optional<model::render::ScreenshotParameters::ImageFormat> Format;
    std::optional<bool> HideUi;
    std::optional<bool> ModelInBestQuality;
};

TEST(ApiCommandTest, ScreenshotParametersTakeWhatIsGivenAndWithinBounds) {
    using Format = model::render::ScreenshotParameters::ImageFormat;
    const std::vector<ScreenshotCase> cases{
        {CommandType::TakeScreenshot, {}, {}, {}, {}, {}, {}, {}},
        {CommandType::TakeAndSaveScreenshot, {"C:/shot.png", "0", "1080"}, {}, 1080, {}, {}, {}, {}},
        {CommandType::TakeScreenshot,
         {"800", "600", "45.5", "PNG", "true"},
         800,
         600,
         45.5F,
         Format::Png,
         true,
         {}},
        {CommandType::TakeScreenshot, {"-3", "1", "0", "jpg"}, {}, 1, {}, Format::Jpg, {}, {}},
        {CommandType::TakeScreenshot, {"1", "1", "-10", " "}, 1, 1, {}, {}, {}, {}},
        {CommandType::TakeScreenshot, {"4294967296", "2", "1"}, {}, 2, 1.0F, {}, {}, {}},
        {CommandType::TakeAndSaveScreenshot,
         {"/tmp/a", "10", "20", "30", "", "false", "true", "true", "true"},
         10,
         20,
         30.0F,
         {},
         false,
         true},
    };
    for (const ScreenshotCase& c : cases) {
        const ParameterCheck check = ApiCommand::ValidateAndParseParameters(c.Command, c.Texts);
        ASSERT_TRUE(check.Success) << check.ErrorMessage.value_or("");
        const auto parameters = ApiCommandDataHelper::ParseScreenshotParameters(
            *check.Parameters, c.Command == CommandType::TakeAndSaveScreenshot);
        const std::string name = c.Texts.empty() ? "(none)" : c.Texts.back();
        EXPECT_EQ(parameters.Width, c.Width) << name;
        EXPECT_EQ(parameters.Height, c.Height) << name;
        EXPECT_EQ(parameters.VerticalFov, c.VerticalFov) << name;
        EXPECT_EQ(parameters.Format, c.Format) << name;
        EXPECT_EQ(parameters.HideUi, c.HideUi) << name;
        EXPECT_EQ(parameters.ModelInBestQuality, c.ModelInBestQuality) << name;
        EXPECT_FALSE(parameters.Target.has_value()) << name;
        EXPECT_FALSE(parameters.CompressionQuality.has_value()) << name;
    }
    const auto full = ApiCommandDataHelper::ParseScreenshotParameters(
        *ApiCommand::ValidateAndParseParameters(CommandType::TakeScreenshot,
                                                {"1", "1", "1", "png", "true", "false", "true", "false"})
             .Parameters,
        false);
    EXPECT_EQ(full.EnableAntiAliasing, false);
    EXPECT_EQ(full.EnableTransparentBackground, true);
    EXPECT_EQ(full.ActualWidth(), 1);
    EXPECT_EQ(model::render::ScreenshotParameters{}.ActualHeight(), 1061);
}

TEST(ApiCommandTest, AnUnknownScreenshotFormatFails) {
    for (const char* format : {"bmp", "jp g", ".png", "jpeg"}) {
        const auto check =
            ApiCommand::ValidateAndParseParameters(CommandType::TakeScreenshot, {"1", "1", "1", format});
        ASSERT_TRUE(check.Success);
        try {
            ApiCommandDataHelper::ParseScreenshotParameters(*check.Parameters, false);
            ADD_FAILURE() << format << " was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid image format") << format;
        }
    }
}

class FixedTranslation final : public math::IGeometryTranslationProvider {
public:
    std::optional<math::Vector3D> GeometryTranslation() const override {
        return math::Vector3D(100, 200, 300);
    }
};

TEST(ApiCommandTest, ThreeNumbersAreAnEngineeringPointAndItsScenePosition) {
    const auto check = ApiCommand::ValidateAndParseParameters(CommandType::SetCameraView,
                                                              {"1.5", "-2", "3e2", "0", "0", "0"});
    const auto& p = *check.Parameters;
    const math::Vector3D point = ApiCommandDataHelper::ParseVector3D(p[0], p[1], p[2]);
    EXPECT_EQ(point.X, 1.5);
    EXPECT_EQ(point.Y, -2.0);
    EXPECT_EQ(point.Z, 300.0);
    const auto translation = std::make_shared<FixedTranslation>();
    math::Extensions::SetGeometryTranslationProvider(translation);
    const math::types::Vector3 scene = ApiCommandDataHelper::ParseVector3(p[0], p[1], p[2]);
    math::Extensions::SetGeometryTranslationProvider(nullptr);
    // Y and Z change places, then the model's translation is added.
    EXPECT_FLOAT_EQ(scene.x, 101.5F);
    EXPECT_FLOAT_EQ(scene.y, 500.0F);
    EXPECT_FLOAT_EQ(scene.z, 298.0F);
    EXPECT_THROW(ApiCommandDataHelper::ParseVector3D(std::string("1"), p[1], p[2]), std::invalid_argument);
}

TEST(ApiCommandTest, PointsAndBoundsInResultsAreInEngineeringCoordinates) {
    EXPECT_EQ(ApiCommandDataHelper::TransformToSerializableStructure(math::Vector3D(1.5, -2, 3)).dump(),
              R"({"X":1.5,"Y":-2.0,"Z":3.0})");
    const auto translation = std::make_shared<FixedTranslation>();
    math::Extensions::SetGeometryTranslationProvider(translation);
    const auto point =
        ApiCommandDataHelper::TransformToSerializableStructure(math::types::Vector3(101.5F, 500, 298));
    const auto bounds = ApiCommandDataHelper::TransformToSerializableStructure(
        math::types::Bounds(math::types::Vector3(100, 210, 300), math::types::Vector3(2, 4, 6)));
    math::Extensions::SetGeometryTranslationProvider(nullptr);
    EXPECT_EQ(point.dump(), R"({"X":1.5,"Y":-2.0,"Z":300.0})");
    EXPECT_EQ(
        bounds.dump(),
        R"({"Min":{"X":-1.0,"Y":-3.0,"Z":8.0},"Center":{"X":0.0,"Y":0.0,"Z":10.0},"Max":{"X":1.0,"Y":3.0,"Z":12.0}})");
}

TEST(ApiCommandTest, LinksMayOnlyLookWhileThePortMayDoMore) {
    EXPECT_TRUE(CommandPolicy::IsAllowed(CommandType::Select, CommandSource::Query));
    EXPECT_TRUE(CommandPolicy::IsAllowed(CommandType::SetCameraView, CommandSource::Query));
    for (const CommandType command :
         {CommandType::TakeAndSaveScreenshot, CommandType::ExportPackageFile, CommandType::LoadFile,
          CommandType::SetAuthConfig, CommandType::ClearAuthConfig, CommandType::QuitApplication,
          CommandType::ZidIraduSetAuth, CommandType::TavLogin, CommandType::LoadConfigFile}) {
        EXPECT_FALSE(CommandPolicy::IsAllowed(command, CommandSource::Query)) << CommandName(command);
        EXPECT_TRUE(CommandPolicy::IsAllowed(command, CommandSource::Tcp)) << CommandName(command);
    }
}

}  // namespace
}  // namespace qzr::api
