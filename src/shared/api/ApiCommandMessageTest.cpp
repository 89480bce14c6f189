#include "shared/api/ApiCommandMessage.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "shared/api/Constants.h"

namespace qzr::shared::ApiModel {
namespace {

TEST(ApiCommandMessageTest, ReadsMembersByExactNameWithTheirDefaults) {
    const auto message = InternalApiCommand::Parse(R"({
        "Condition": "Name=P-101", "Command": "Color", "CommandParameters": ["#00FF00"], "RequestId": 17,
        "model": "ignored: names are exact", "Unknown": 1, "Source": 3})");
    EXPECT_EQ(message.Condition, "Name=P-101");
    EXPECT_EQ(message.Command, "Color");
    EXPECT_EQ(message.CommandParameters, std::vector<std::string>{"#00FF00"});
    EXPECT_EQ(message.RequestId, 17);
    EXPECT_FALSE(message.Model.has_value());
    EXPECT_EQ(message.Target, ApiTarget::ThreeD);
    EXPECT_EQ(message.Source, CommandSource::Query);
    EXPECT_FALSE(message.AdditionalParameters.has_value());

    const auto empty = InternalApiCommand::Parse("{}");
    EXPECT_EQ(empty.RequestId, -1);
    EXPECT_FALSE(empty.CommandParameters.has_value());
    EXPECT_EQ(empty.Source, CommandSource::Unknown);
    EXPECT_EQ(InternalApiCommand::Parse(R"({"Command": 21, "Target": 10})").Command, "21");
    EXPECT_EQ(InternalApiCommand::Parse(R"({"Target": 10})").Target, ApiTarget::Sorvipid);

    EXPECT_THROW(InternalApiCommand::Parse("[1]"), base::FormatError);
    EXPECT_THROW(InternalApiCommand::Parse("{"), base::FormatError);
    EXPECT_THROW(InternalApiCommand::Parse(R"({"RequestId": "x"})"), base::FormatError);

    // Whole numbers must fit their field; a whole number written as a float is still one.
    EXPECT_EQ(InternalApiCommand::Parse(R"({"RequestId": 42.0, "Target": 10.0})").RequestId, 42);
    for (const char* text :
         {R"({"RequestId": 666666666666666666666666666661})", R"({"RequestId": 4294967296})",
          R"({"RequestId": -2147483649})", R"({"RequestId": 1.5})", R"({"Target": 1e300})",
          R"({"Source": 18446744073709551615})",
          R"({"AdditionalParameters": {"ProcessFile": {"Content": [1, 256]}}})",
          R"({"AdditionalParameters": {"ProcessFile": {"Content": [-1]}}})",
          R"({"AdditionalParameters": {"PlaceText": {"Alignment": 1e30}}})"}) {
        EXPECT_THROW(InternalApiCommand::Parse(text), base::FormatError) << text;
    }
}

TEST(ApiCommandMessageTest, StructuredParametersRoundTrip) {
    const auto message = InternalApiCommand::Parse(R"({"Command": "PlaceText", "AdditionalParameters": {
        "PlaceText": {"DrawingId": "D1", "Position": {"X": 1.5, "Y": 2, "Z": -3}, "Text": "Hi", "Alignment": 2,
                      "Color": {"R": 255, "G": 128, "B": 0, "Alpha": 255}, "Size": 0.25},
        "ImportCustomAttributeChangeSet": {"ChangeSet": {"Changes": [
            {"Id": 4, "SourceValue": "a", "CustomValue": "b", "User": "anna", "Timestamp": "2024-01-02 03:04:05",
             "IsSessionChange": true}]}, "ShowLoadScreen": true},
        "SetCustomAttributeConfiguration": {"GeneralDefinitions": [{"Name": "Status", "Mode": 1, "ReadOnly": true,
            "SourceDefinitions": [{"Id": 1, "SourceAttribute": "Name", "Filter": "Type=Pump", "DefaultValue": "-"}]}],
            "UpdateMode": 1},
        "SorviPidDrawingFilter": ["PID-001", "PID-002"],
        "ProcessFile": {"Content": [0, 1, 255], "ContentBase64": "AAH/"}}})");
    ASSERT_TRUE(message.AdditionalParameters.has_value());
    const auto& parameters = *message.AdditionalParameters;
    ASSERT_TRUE(parameters.PlaceText.has_value());
    EXPECT_EQ(parameters.PlaceText->Position, (Vector3{1.5, 2, -3}));
    EXPECT_EQ(parameters.PlaceText->Alignment, Alignment::Right);
    EXPECT_EQ(parameters.PlaceText->Color, (Color{255, 128, 0, 255}));
    const auto& line = parameters.ImportCustomAttributeChangeSet->ChangeSet.Changes.at(0);
    EXPECT_EQ(line, (ChangeSetLine{4, "a", "b", "anna", "2024-01-02 03:04:05", true}));
    const auto& definition = parameters.SetCustomAttributeConfiguration->GeneralDefinitions.at(0);
    EXPECT_EQ(definition.Mode, CustomAttributeMode::CodeList);
    EXPECT_EQ(definition.SourceDefinitions.at(0),
              (CustomAttributeSourceDefinition{1, "Name", "Type=Pump", "-"}));
    EXPECT_EQ(parameters.SetCustomAttributeConfiguration->UpdateMode, UpdateMode::Full);
    EXPECT_EQ(parameters.SorviPidDrawingFilter->size(), 2U);
    EXPECT_EQ(parameters.ProcessFile->Content, (std::vector<std::uint8_t>{0, 1, 255}));
    EXPECT_FALSE(parameters.DrawLine.has_value());

    // Written back in declaration order, absent members left out, and read again alike.
    const core::OrderedJson written = message;
    EXPECT_EQ(written.begin().key(), "Command");
    EXPECT_FALSE(written["AdditionalParameters"].contains("DrawLine"));
    const auto again = InternalApiCommand::Parse(written.dump());
    EXPECT_EQ(again.AdditionalParameters->ImportCustomAttributeChangeSet->ChangeSet,
              parameters.ImportCustomAttributeChangeSet->ChangeSet);
    const core::OrderedJson lineJson = line;
    EXPECT_EQ(
        lineJson.dump(),
        R"({"Id":4,"SourceValue":"a","CustomValue":"b","User":"anna","Timestamp":"2024-01-02 03:04:05",)"
        R"("IsSessionChange":true})");
}

// Every parameter record with every member, read and written again: the same members under the same names
// in the same order.
TEST(ApiCommandMessageTest, EveryParameterRecordIsWrittenAsItWasReadMemberForMember) {
    const std::string text =
        R"({"DrawLine":{"DrawingId":"L","Vertices":[{"X":1.0,"Y":2.0,"Z":3.0}],"Width":0.5,)"
        R"("Color":{"R":1,"G":2,"B":3,"Alpha":4},"VisibilityBitmask":6,"ScalePerBit":0.25},)"
        R"("PlaceText":{"DrawingId":"T","Position":{"X":1.0,"Y":0.0,"Z":0.0},)"
        R"("EulerRotation":{"X":0.0,"Y":90.0,"Z":0.0},"Text":"Hi","Alignment":1,)"
        R"("Color":{"R":9,"G":8,"B":7,"Alpha":255},"Size":2.0},)"
        R"("PlaceObj":{"DrawingId":"O","Instances":[{"Position":{"X":1.0,"Y":1.0,"Z":1.0},)"
        R"("Rotation":{"X":0.0,"Y":0.0,"Z":45.0},"Scale":{"X":2.0,"Y":2.0,"Z":2.0}}],)"
        R"("ObjLocalPath":"/tmp/a.obj","SuppressLoadingScreen":true},)"
        R"("PlacePoi":{"DrawingId":"P","Name":"Valve","Position":{"X":4.0,"Y":5.0,"Z":6.0},)"
        R"("Links":[{"Name":"Manual","Url":"https://example.org/m.pdf"}]},)"
        R"("ImportCustomAttributeChangeSet":{"ChangeSet":{"Changes":[{"Id":4,"SourceValue":"a",)"
        R"("CustomValue":"b","User":"anna","Timestamp":"2024-01-02 03:04:05","IsSessionChange":false}]},)"
        R"("ShowLoadScreen":true},)"
        R"("SetCustomAttributeConfiguration":{"GeneralDefinitions":[{"Name":"Status","Mode":2,)"
        R"("Parameter1":"p1","Parameter2":"p2","Parameter3":"p3","ReadOnly":true,"SourceDefinitions":)"
        R"([{"Id":1,"SourceAttribute":"Name","Filter":"Type=Pump","DefaultValue":"-"}]}],"UpdateMode":1},)"
        R"("SorviPidDrawingFilter":["PID-001"],"ExportCustomAttributes":{"ExportAllAttributes":true},)"
        R"("GetMessageCallback":{"Message":"Go on?","TitleType":2,"CustomTitle":"t","ButtonType":3,)"
        R"("CustomTextButton1":"a","CustomTextButton2":"b","CustomTextButton3":"c"},)"
        R"("ProcessFile":{"Content":[0,1,255],"ContentBase64":"AAH/"}})";
    const auto parameters = core::OrderedJson::parse(text).get<ParameterBase>();
    const core::OrderedJson written = parameters;
    EXPECT_EQ(written.dump(), text);
}

TEST(ApiCommandMessageTest, AChangesetAndItsLinesAreObjects) {
    for (const char* text : {"[1, 2, 3]", R"("Changes")", R"({"Changes": [[1, 2]]})", R"({"Changes": [1]})",
                             R"({"Changes": [{"Id": 1}, ["Id", 2]]})"}) {
        EXPECT_THROW(core::OrderedJson::parse(text).get<ChangeSet>(), base::FormatError) << text;
    }
    EXPECT_EQ(core::OrderedJson::parse(R"({"Changes": [{"Id": 1}]})").get<ChangeSet>().Changes.size(), 1U);
}

TEST(ApiCommandMessageTest, MessagesNameTheMemberAndNeverQuoteTheJsonLibrary) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"Command": "Select", "AdditionalParameters": {"ImportCustomAttributeChangeSet": {"ChangeSet":
            {"Changes": [{"Id": 1, "User": true}]}}}})",
         "The member \"User\" holds a boolean where another kind of value belongs"},
        {R"({"Model": ["Plant"]})", "The member \"Model\" holds a array where another kind of value belongs"},
        {R"({"RequestId": 1e400})", "The command message holds a number out of range"},
        {R"({"Command": "Sel)", "The command message is no valid JSON (the fault lies at byte 17)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            InternalApiCommand::Parse(text);
            ADD_FAILURE() << text;
        } catch (const base::FormatError& e) {
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
    }
}

TEST(ApiCommandMessageTest, Constants) {
    EXPECT_EQ(std::string(Constants::ProtocolIdentifier.begin(), Constants::ProtocolIdentifier.end()),
              "QZRAPI1\n");
    EXPECT_EQ(Constants::ChangeSetTimeStampFormat, "yyyy-MM-dd HH:mm:ss");
}

}  // namespace
}  // namespace qzr::shared::ApiModel
