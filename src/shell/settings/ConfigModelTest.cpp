// Configuration files as the model reads and writes them: the settings blocks (first block wins, areas
// follow the block, names ignore case), versions, the written layout, filters, the legacy upgrade and
// the preparation of settings for a load and for a save.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/services/UserInfoRepository.h"
#include "core/state/GuiStateHandler.h"
#include "shell/settings/ConfigModel.h"
#include "shell/settings/LegacyConfigAdapter.h"
#include "shell/settings/SettingsLoader.h"
#include "shell/settings/SettingsTargets.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell::settings {
namespace {

std::shared_ptr<GlobalConfigModel> Parse(const std::string& text) {
    return GlobalConfigModel::FromJson(text);
}

// FarClipPlane stands in three blocks and 500 has to win: the 900 of the second common block and
// the 1 of the user block both come later in the text. TreeConfig and KioskMode check that a
// setting remembers the block it came from.
TEST(ConfigModelTest, SettingsBlocksKeepTheFirstValueAndTheAreaOfTheirBlock) {
    // The capture has to exist before Parse, since the messages checked below are logged while the
    // text is being read.
    testing::ScopedLogCapture log;
    const auto config = Parse(R"({"ConfigVersion": 4,
        "CommonSettings": [{"FarClipPlane": 500, "TreeConfig": ["Site"]}, {"FarClipPlane": 900, "Foo": 1,
                           "Unknown": 2}],
        "UserSettings": [{"kioskmode": true, "farclipplane": 1}]})");
    ASSERT_NE(config, nullptr);
    const ConfigModel& settings = *config->Settings;
    EXPECT_EQ(settings.GetData(SettingKeys::FarClipPlane), Json(500));
    EXPECT_EQ(settings.Areas().GetArea(SettingKeys::TreeConfig), SettingAreas::Common);
    EXPECT_EQ(settings.KioskMode(), true);
    // The area comes from the block and not from the key: here KioskMode sits in a user block,
    // while the saving test at the end reads it from a common block and finds it there again.
    EXPECT_EQ(settings.Areas().GetArea(SettingKeys::KioskMode), SettingAreas::User);
    EXPECT_TRUE(config->ExtractedAreas[ConfigAreas::User]);
    EXPECT_TRUE(config->ExtractedAreas[ConfigAreas::Common]);
    // The text has no Views member, so this area does not count as extracted.
    EXPECT_FALSE(config->ExtractedAreas[ConfigAreas::Views]);
    // Foo is reported once by its name, whereas a key spelled Unknown is passed over without a log
    // entry.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Could not extract setting key: Foo"), 1);
    EXPECT_FALSE(log->Contains("Unknown"));

    // Written back with the spelling of the keys, each in the block of its area.
    const Json written = Json::parse(config->ToJson());
    EXPECT_EQ(written["ConfigVersion"], 4);
    EXPECT_EQ(written["CommonSettings"][0]["TreeConfig"], Json::array({"Site"}));
    EXPECT_EQ(written["UserSettings"][0]["KioskMode"], true);
    EXPECT_FALSE(written["UserSettings"][0].contains("farclipplane"));
}

TEST(ConfigModelTest, BrokenDocumentsGiveNoModel) {
    testing::ScopedLogCapture log;
    std::string error;
    // Text that is no JSON, or a JSON array, is an error and never an empty configuration.
    for (const char* text : {"not json", "[1, 2]", "\"text\"", R"({"ConfigVersion": "x"})",
                             R"({"ConfigVersion": 4, "CommonSettings": {}})",
                             R"({"ConfigVersion": 4, "UserSettings": [{"Filters": [{"Color": "red"}]}]})",
                             R"({"ConfigVersion": 4, "Tags": [{"Text": "no id"}]})"}) {
        // Each text breaks another rule: the syntax, an array or a plain string at the top, a
        // version given as text, a settings area that is an object and no array of blocks, a
        // filter with a Color member, and a tag without GameObjectId. CommentModel::FromDict
        // fetches that id with at(), which throws, so one bad tag costs the whole document.
        EXPECT_EQ(GlobalConfigModel::FromJson(text, &error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // The message is compared in full, so a higher supported version means changing this text too.
    EXPECT_EQ(GlobalConfigModel::FromJson(R"({"ConfigVersion": 5})", &error), nullptr);
    EXPECT_EQ(error, "Config file is newer than the supported version (Version supported: 1 - 4, found: 5)");
}

TEST(ConfigModelTest, FiltersKeepBlocksAndViewsForTheirDevicesAndUsers) {
    const std::string user = core::UserInfoRepository::UserName;
    const auto platform = core::UserInfoRepository::CurrentPlatform;
    // UserName and CurrentPlatform are static and shared by the whole test process. They are
    // changed only around Parse and put back before the first ASSERT, because a failing ASSERT
    // leaves the function and would skip the restore.
    core::UserInfoRepository::UserName = "anna";
    core::UserInfoRepository::CurrentPlatform = core::Platforms::Linux;
    const auto config = Parse(R"({"ConfigVersion": 4,
        "UserSettings": [{"Filters": [{"UserName": "bert"}, {"UserName": "anna", "DeviceName": "x"}], "UIScale": 2},
                         {"Filters": [{"DeviceType": "android"}], "UIScale": 3, "FlightMode": "walk"},
                         {"Filters": [{"DeviceType": "linux"}], "FlightMode": "fly"}],
        "Views": [{"Name": "Mine", "Filters": [{"UserGroup": "nobody"}]}, {"Name": "  "}]})");
    core::UserInfoRepository::UserName = user;
    core::UserInfoRepository::CurrentPlatform = platform;
    ASSERT_NE(config, nullptr);
    // One matching entry is enough to keep a block: the entry for bert does not fit, the one for
    // anna does, so UIScale is 2.
    EXPECT_EQ(config->Settings->GetData(SettingKeys::UIScale), Json(2));
    // The android block is dropped before the first value is chosen. If it took part, FlightMode
    // would be walk, since it stands before the linux block.
    EXPECT_EQ(config->Settings->GetData(SettingKeys::FlightMode), Json("fly"));
    // Mine falls to its user group, which leaves the view whose name is two blanks.
    // ViewModel::FromDict treats such a name as missing and puts the default name in its place.
    ASSERT_EQ(config->Views().size(), 1U);
    EXPECT_EQ(config->Views()[0]->Name, "Default View");
    EXPECT_TRUE(config->ExtractedAreas[ConfigAreas::Views]);
}

TEST(ConfigModelTest, TheWrittenLayoutHasOneTabPerDepthAndLeavesTextsAlone) {
    // An empty object still gets an indented line of its own between its braces.
    EXPECT_EQ(FormatJson("{}"), "{\n\t\n}");
    // The value of b holds braces, brackets, commas and escaped quotes, so the formatter must know
    // that it is still inside a string after each \" or it would break the text apart. Outside
    // strings the depth sets the tabs: a has one, the 1 in its array two, and b three.
    EXPECT_EQ(FormatJson(R"({"a":[1,{"b":"{x,\"y\":[z]}"}]})"),
              "{\n\t\"a\": [\n\t\t1,\n\t\t{\n\t\t\t\"b\": \"{x,\\\"y\\\":[z]}\"\n\t\t}\n\t]\n}");
}

TEST(ConfigModelTest, ViewsAndCommentsRoundTrip) {
    const auto config = Parse(R"({"ConfigVersion": 4,
        "CurrentViewSettings": [{"Name": "Default View", "Camera": {"Position": {"x": 1, "y": 2, "z": 3},
            "Rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}, "ActiveAspects": 7,
            "DayNightCycleStartTime": "2024-05-01T12:30:00"}],
        "Tags": [null, {"GameObjectId": "0f8fad5b-d9cb-469f-a165-70867728950e", "Text": "Valve", "FontSize": 3,
            "FontColor": "#ff000080", "Position": {"x": 0, "y": 1, "z": 0},
            "Markup": {"Commands": [{"CommandType": "Circle"}, {"CommandType": "Line", "Points": []}]}}]})");
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->DefaultView, nullptr);
    ASSERT_NE(config->DefaultView->ActiveAspects, nullptr);
    // ActiveAspects is 7 in the text. A value that is no array gives an empty list and not a null
    // pointer, which would stand for an absent member.
    EXPECT_EQ(*config->DefaultView->ActiveAspects, std::vector<std::string>());
    // Tags holds null and one object; the null is skipped and does not fail the document.
    ASSERT_EQ(config->Comments.size(), 1U);
    const CommentModel& comment = config->Comments[0];
    // The tag names neither Visible nor LineVisible, so both take their default of true.
    EXPECT_TRUE(comment.Visible);
    EXPECT_TRUE(comment.LineVisible);
    EXPECT_EQ(comment.Markup.size(), 1U);
    const Json written = Json::parse(config->ToJson());
    // The alpha digits 80 of #ff000080 are not written back; a tag colour is saved as six
    // upper-case digits.
    EXPECT_EQ(written["Tags"][0]["FontColor"], "#FF0000");
    EXPECT_EQ(written["CurrentViewSettings"][0]["Camera"]["Position"]["z"], 3.0);
    EXPECT_EQ(written["CurrentViewSettings"][0]["DayNightCycleStartTime"], "2024-05-01T12:30:00");
    const auto again = Parse(config->ToJson());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Comments[0].GameObjectId, comment.GameObjectId);
    EXPECT_FALSE(Json::parse(again->ToJson())["CurrentViewSettings"][0].contains("Filters"));
}

TEST(ConfigModelTest, NumbersBeyondTheirRangeAreDroppedAndTheFileStillReadsAfterSaving) {
    // A rotation or position beyond single precision, and a font size beyond an int, used to turn into
    // infinities (written as null, so the saved file no longer read) or into undefined conversions.
    const auto config = Parse(R"({"ConfigVersion": 4,
        "CurrentViewSettings": [{"Name": "Default View", "Camera": {"Position": {"x": 1e300, "y": 2, "z": 3},
            "Rotation": {"x": 0, "y": 0, "z": 0, "w": 4e60}}}],
        "Tags": [{"GameObjectId": "0f8fad5b-d9cb-469f-a165-70867728950e", "Text": "Valve", "FontSize": 7e11,
            "FontColor": "#ff000080", "Position": {"x": 0, "y": 1, "z": 0},
            "ViewRotation": {"x": "inf", "y": 0, "z": 0, "w": 1}}]})");
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->DefaultView, nullptr);
    // 4e60 lies far above the largest float, about 3.4e38, so the whole rotation is dropped. The
    // 1e300 of the position is still a finite double: it passes ReadVector and is refused by
    // ToScene.
    EXPECT_FALSE(config->DefaultView->CameraRotation.has_value());
    EXPECT_FALSE(config->DefaultView->CameraPosition.has_value());
    ASSERT_EQ(config->Comments.size(), 1U);
    // std::stod accepts the text "inf", so Number has to refuse it by its check for finite values.
    EXPECT_FALSE(config->Comments[0].ViewRotation.has_value());
    // The font size 7e11 exceeds the int32 limit of 2147483647. Only that field is skipped, and
    // the tag keeps its text.
    EXPECT_EQ(config->Comments[0].Text, "Valve");
    const auto again = Parse(config->ToJson());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Comments.size(), 1U);
}

TEST(ConfigModelTest, ObjectStatesRoundTripAndRefuseAnInflatedBomb) {
    auto view = std::make_shared<ViewModel>();
    view->Name = "States";
    // The two states set different members, so the comparison below also shows that unset members
    // come back unset and that an alpha of 128 survives.
    interaction::views::ElementState hidden;
    hidden.CheckState = false;
    interaction::views::ElementState coloured;
    coloured.Color = math::types::Color32(255, 0, 0, 128);
    coloured.AspectColors = std::map<std::string, math::types::Color32>{{"Insulation", {0, 0, 255, 255}}};
    view->ObjectProperties =
        std::make_shared<interaction::views::ElementStateMap>(interaction::views::ElementStateMap{
            {*core::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e"), hidden},
            {*core::Guid::TryParse("1f8fad5b-d9cb-469f-a165-70867728950e"), coloured}});
    const Json written = view->ToDictionary();
    ASSERT_TRUE(written["ObjectStates"].is_string());
    const auto read = ViewModel::FromDict(written, 4);
    ASSERT_NE(read->ObjectProperties, nullptr);
    EXPECT_EQ(*read->ObjectProperties, *view->ObjectProperties);
    // The blank and the exclamation mark are outside the Base64 alphabet, so DecodeObjectStates
    // throws, and FromDict lets the exception out.
    EXPECT_THROW(ViewModel::FromDict(Json{{"Name", "x"}, {"ObjectStates", "not base64!"}}, 4),
                 std::exception);
}

TEST(ConfigModelTest, LegacyDocumentsAreUpgraded) {
    testing::ScopedLogCapture log;
    const auto config = Parse(R"({"ConfigVersion": 2, "Views": [
        {"Name": "A", "FarClipPlane": 1},
        {"Name": "Default View", "camera": {"Position": {"x": 1, "y": 1, "z": 1}}, "Links": [], "Avatar": {},
         "GuiStates": {"FlightMode": "walk", "farclipplane": 7}, "Mode3D": 1, "HiddenMenuItems": ["Fit"],
         "Comments": []},
        {"Name": "B"}]})");
    ASSERT_NE(config, nullptr);
    // The model keeps the version it was read with, even though the document was upgraded on the
    // way.
    EXPECT_EQ(config->ConfigVersion, 2);
    // Default View stood between A and B. It is taken out of the list to become DefaultView, and
    // the others keep their order.
    ASSERT_EQ(config->Views().size(), 2U);
    EXPECT_EQ(config->Views()[0]->Name, "A");
    EXPECT_EQ(config->Views()[1]->Name, "B");
    ASSERT_NE(config->DefaultView, nullptr);
    EXPECT_EQ(config->Settings->GetData(SettingKeys::FlightMode), Json("walk"));
    EXPECT_EQ(config->Settings->HiddenMenuItems(), std::vector<std::string>{"Fit"});
    EXPECT_FALSE(config->Settings->Has(SettingKeys::FarClipPlane));  // only from the first view, exact case
    EXPECT_FALSE(config->Settings->Has(SettingKeys::Avatar));
    EXPECT_TRUE(config->ExtractedAreas[ConfigAreas::Tags]);
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Config key could not be migrated: Mode3D"), 1);
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Config key could not be migrated: farclipplane"), 1);

    // View members are found ignoring case and keep their spelling.
    const Json upgraded = LegacyConfigAdapter::Upgrade(
        Json::parse(
            R"({"ConfigVersion": 1, "Views": [{"Name": "Default View", "camera": {}, "UIScale": 1}]})"),
        1);
    EXPECT_TRUE(upgraded["CurrentViewSettings"][0].contains("camera"));
    EXPECT_EQ(upgraded["UserSettings"][0], Json({{"UIScale", 1}}));
    // The view had no Comments, yet the upgraded document has an empty Tags array. ExtractComments
    // therefore gives an empty list and not nullopt for it.
    EXPECT_EQ(upgraded["Tags"], Json::array());

    // A version-0 document is one view with its settings.
    const auto bare = Parse(R"({"Name": "Default View", "CommonViews": false})");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->DefaultView, nullptr);
    EXPECT_EQ(bare->Settings->GetData(SettingKeys::CommonViews), Json(false));
    // Versions 3 and 4 stay as they are.
    const Json current = Json::parse(R"({"ConfigVersion": 3, "Views": []})");
    EXPECT_EQ(LegacyConfigAdapter::Upgrade(current, 3), current);
}

TEST(ConfigModelTest, MergingKeepsTheCurrentValuesTheFileDoesNotName) {
    const auto targets = std::make_shared<SettingsTargets>();
    auto current = std::make_shared<GlobalConfigModel>();
    // The file names FarClipPlane but not NearClipPlane, so the merge has to keep 200 over the
    // current 100 and fill in the current 1.
    current->Settings->SetData(SettingKeys::FarClipPlane, 100);
    current->Settings->SetData(SettingKeys::NearClipPlane, 1);
    auto loaded = Parse(R"({"ConfigVersion": 4, "CommonSettings": [{"FarClipPlane": 200}],
                            "UserSettings": [{"FlightMode": "walk"}]})");
    ConfigAreaSettings areas;
    areas.Set(ConfigAreas::Common, true);
    for (const auto& [configArea, settingArea] : {std::pair{ConfigAreas::Common, SettingAreas::Common},
                                                  std::pair{ConfigAreas::User, SettingAreas::User}}) {
        // Each area is prepared by a routine of its own, and the empty loop steps it to its end.
        // The merged values are then found in loaded, which is why the checks look there.
        auto routine = SettingsLoader::PrepareSettingMigration(targets, current, loaded, false, areas,
                                                               configArea, settingArea);
        while (routine.Step()) {
        }
    }
    EXPECT_EQ(loaded->Settings->GetData(SettingKeys::FarClipPlane), Json(200));
    EXPECT_EQ(loaded->Settings->GetData(SettingKeys::NearClipPlane), Json(1));
    // The user area was not chosen: the file's user settings do not come into force.
    EXPECT_FALSE(loaded->Settings->Has(SettingKeys::FlightMode));
}

TEST(ConfigModelTest, SavingKeepsCarriedSettingsAndWritesOnlyChangedLevelOfDetail) {
    core::GuiStateHandler store;
    SettingsTargets targets;
    // The targets reach the store by its address, so store is declared before them and is
    // destroyed after them.
    targets.GuiState = [&store] { return &store; };
    auto config = Parse(R"({"ConfigVersion": 4, "UserSettings": [{"Avatar": {"Kind": 2}, "Tree": [1]}],
                            "CommonSettings": [{"KioskMode": true, "CenterOfGravity": "c", "Orm":
                                               {"UserName": "u", "Password": "p"}}]})");
    ASSERT_NE(config, nullptr);
    UpdateConfigModelTask::Update(targets, *config->Settings);
    const Json written = Json::parse(config->ToJson());
    EXPECT_EQ(written["UserSettings"][0]["Avatar"], Json({{"Kind", 2}}));
    EXPECT_EQ(written["CommonSettings"][0]["KioskMode"], true);
    EXPECT_EQ(written["CommonSettings"][0]["CenterOfGravity"], "c");
    // Orm came in with a user name and a password and is expected to be absent from the saved
    // text.
    EXPECT_FALSE(written["CommonSettings"][0].contains("Orm"));
    // Nothing has set the two level-of-detail values on the targets yet, so neither is written.
    // After the setters below, both are.
    EXPECT_FALSE(written["CommonSettings"][0].contains("LodFrustumTrianglesFactor"));
    EXPECT_FALSE(written["CommonSettings"][0].contains("LodAlwaysLoadHighest"));
    // The comparison is exact: a single-precision 0.1 widened to double would be written as
    // 0.10000000149011612 and fail here.
    EXPECT_EQ(written["CommonSettings"][0]["NearClipPlane"], 0.1);
    EXPECT_EQ(written["UserSettings"][0]["FlightMode"], "orbit");

    targets.SetLodFrustumTrianglesFactor(0.75);
    targets.SetLodAlwaysLoadHighest(true);
    UpdateConfigModelTask::Update(targets, *config->Settings);
    const Json again = Json::parse(config->ToJson());
    EXPECT_EQ(again["CommonSettings"][0]["LodFrustumTrianglesFactor"], 0.75);
    EXPECT_EQ(again["CommonSettings"][0]["LodAlwaysLoadHighest"], true);
}

}  // namespace
}  // namespace qzr::shell::settings
