// The user's configuration file as the settings panel writes it: one setting changes and everything
// else the file holds stays; damaged, oversized and unwritable files lose nothing and are shown.

#include "shell/settings/UserConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/services/InstanceLocator.h"
#include "platform/access/IMessageBoxService.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/FileFaults.h"

namespace qzr::shell::settings {
namespace {

namespace fs = std::filesystem;
using testing::ReadTextFile;
using testing::WriteTextFile;

// The question's callback is dropped, so code that waited for an answer would never go on. Error
// texts are kept in the order they were shown, which lets a test count them and look into each.
class RecordingBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    std::vector<std::string> Errors;
};

// Walks one level of the folder and counts its entries. The tests expect 1 after a write or a
// refusal: a temporary file or a copy set aside would make it 2.
std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class UserConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // A random number in the name keeps test processes that run at the same time out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("qzr-userconfig-" + std::to_string(rd()));
        fs::create_directories(dir);
        file = dir / UserConfiguration::FileName;
        // Must come before the first Record, which would otherwise write into the real settings
        // folder of whoever runs the tests.
        UserConfiguration::SetFile(file);
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(boxes, false);
    }
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(boxes.get());
        // With no path set, File() gives its default again, so later tests don't inherit a folder
        // that is about to be removed.
        UserConfiguration::SetFile(std::nullopt);
        fs::remove_all(dir);
    }
    fs::path dir;
    fs::path file;
    std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();
    testing::ScopedLogCapture log;
};

// Views, the current view, comments, other devices' blocks, keys of other versions: all stay.
constexpr const char* kFullDocument = R"({"ConfigVersion": 4,
    "FutureMember": {"kept": [1, 2]},
    "CurrentViewSettings": [{"Name": "Default View", "Camera": {"Position": {"x": 1, "y": 2, "z": 3},
        "Rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}}],
    "Views": [{"Name": "Pump room", "FieldOfView": 40}],
    "Tags": [{"GameObjectId": "0f8fad5b-d9cb-469f-a165-70867728950e", "Text": "Valve", "FontSize": 3,
        "FontColor": "#ff000080", "Position": {"x": 0, "y": 1, "z": 0}}],
    "CommonSettings": [{"Filters": [{"DeviceName": "another machine"}], "RenderQualityLevel": "Low"},
                       {"FarClipPlane": 500}],
    "UserSettings": [{"Filters": [{"DeviceName": "another machine"}], "KioskMode": true},
                     {"kioskmode": false, "SettingOfANewerVersion": 7}]})";

TEST_F(UserConfigurationTest, RecordingASettingChangesOnlyThatSetting) {
    WriteTextFile(file, kFullDocument);
    ASSERT_TRUE(UserConfiguration::Record(SettingKeys::KioskMode, Json(true)));
    ASSERT_TRUE(UserConfiguration::Record(SettingKeys::RenderQualityLevel, Json("High")));

    // The expectation is the original document with two edits, so a lost or altered member
    // anywhere else fails the comparison. Both sides are parsed, so white space doesn't count.
    Json expected = Json::parse(kFullDocument);
    // Into the block that gives the value here, under the spelling it has there.
    expected["UserSettings"][1]["kioskmode"] = true;
    // Named nowhere that applies here: into the first block of its area that applies everywhere.
    expected["UserSettings"][1]["RenderQualityLevel"] = "High";
    EXPECT_EQ(Json::parse(ReadTextFile(file)), expected);
    EXPECT_TRUE(boxes->Errors.empty()) << ::testing::PrintToString(boxes->Errors);
    EXPECT_EQ(FilesIn(dir), 1u);

    const auto model = GlobalConfigModel::FromJson(ReadTextFile(file));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Settings->KioskMode(), true);
    // The "Low" in CommonSettings stands in a block filtered to another machine, so it must not
    // win here over the "High" just written.
    EXPECT_EQ(model->Settings->RenderQualityLevel(), "High");
    EXPECT_EQ(model->Views().size(), 1u);
    EXPECT_EQ(model->Comments.size(), 1u);
}

TEST_F(UserConfigurationTest, ANewFileHoldsTheSetting) {
    // Nothing wrote the file beforehand: Record has to begin it.
    ASSERT_TRUE(UserConfiguration::Record(SettingKeys::HiddenMenuItems, Json::array({"Measure"})));
    const auto model = GlobalConfigModel::FromJson(ReadTextFile(file));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Settings->HiddenMenuItems(), std::vector<std::string>{"Measure"});
}

TEST_F(UserConfigurationTest, DamagedFilesAreKeptAsideUnderNamesOfTheirOwnAndTheUserIsTold) {
    WriteTextFile(file, "{\"ConfigVersion\": 4, \"Views\": [cut");
    ASSERT_TRUE(UserConfiguration::Record(SettingKeys::KioskMode, Json(true)));
    // This overwrites the good file that the first Record left, so a second damaged text needs a
    // name while the first one is still there.
    WriteTextFile(file, "second damage");
    ASSERT_TRUE(UserConfiguration::Record(SettingKeys::KioskMode, Json(false)));

    EXPECT_EQ(ReadTextFile(dir / "userConfig.qzr.unreadable"), "{\"ConfigVersion\": 4, \"Views\": [cut");
    EXPECT_EQ(ReadTextFile(dir / "userConfig.qzr.unreadable-2"), "second damage");
    ASSERT_EQ(boxes->Errors.size(), 2u);
    // The path also matches the start of the name set aside, as that name only appends to it. The
    // check below is the stricter one, because it asks for the "-2" name.
    EXPECT_NE(boxes->Errors[0].find(file.string()), std::string::npos) << boxes->Errors[0];
    EXPECT_NE(boxes->Errors[1].find((dir / "userConfig.qzr.unreadable-2").string()), std::string::npos)
        << boxes->Errors[1];
    const auto model = GlobalConfigModel::FromJson(ReadTextFile(file));
    ASSERT_NE(model, nullptr);
    // False is the value of the second Record, so the file was begun anew after the second damage
    // too.
    EXPECT_EQ(model->Settings->KioskMode(), false);
}

TEST_F(UserConfigurationTest, AFileTooLargeIsLeftAloneAndTheUserIsTold) {
    // Larger than any configuration file, without taking the disk's room: the end is a hole.
    WriteTextFile(file, R"({"ConfigVersion": 4, "Views": []})");
    // 65u << 20 is 65 * 1048576 = 68157440 bytes. The text at the start stays a valid
    // configuration, so the refusal has to come from the size.
    fs::resize_file(file, 65u << 20);
    const auto size = fs::file_size(file);
    EXPECT_FALSE(UserConfiguration::Record(SettingKeys::KioskMode, Json(true)));
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(FilesIn(dir), 1u);
    ASSERT_EQ(boxes->Errors.size(), 1u);
    EXPECT_NE(boxes->Errors[0].find(file.string()), std::string::npos);
}

TEST_F(UserConfigurationTest, AFailedWriteKeepsTheFileLeavesNothingBesideAndIsShownWithItsCause) {
    WriteTextFile(file, kFullDocument);
    // Starts as true, so only a false returned by Record can satisfy the check. The limit ends
    // with the inner block, before the results are read and reported.
    bool stored = true;
    {
        // A file size limit below the new content stands in for a full disk.
        testing::ScopedFileSizeLimit limit(64);
        stored = UserConfiguration::Record(SettingKeys::KioskMode, Json(true));
    }

    EXPECT_FALSE(stored);
    // Compared as text, not as parsed JSON: a failed write may not even reformat the file.
    EXPECT_EQ(ReadTextFile(file), kFullDocument);
    EXPECT_EQ(FilesIn(dir), 1u);
    ASSERT_EQ(boxes->Errors.size(), 1u);
    EXPECT_NE(boxes->Errors[0].find(file.string()), std::string::npos) << boxes->Errors[0];
    // This is the system's own wording for a write beyond the size limit, so the message must
    // carry the cause and not just the path.
    EXPECT_NE(boxes->Errors[0].find("File too large"), std::string::npos) << boxes->Errors[0];
}

}  // namespace
}  // namespace qzr::shell::settings
