// Where the commands may write: inside the allowed folders only, also when links lead elsewhere, and the
// names of the pictures saved.

#include "api/controller/SavePath.h"

#include <gtest/gtest.h>

#include "api/controller/FailureOf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/controller/ApplicationCommands.h"

namespace qzr::api {
namespace {

namespace fs = std::filesystem;

// Builds a real folder tree for each test, since the check resolves links on disk: an allowed
// folder, one outside it, and links that lead from the first to the second.
class SavePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test runs that go on at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("qzr_save_path_" + std::to_string(::getpid()));
        fs::create_directories(root / "allowed" / "sub");
        fs::create_directories(root / "outside");
        fs::create_symlink(root / "outside", root / "allowed" / "escape");
        // The target is never created, so the link dangles. A check that followed it would find
        // nothing there and accept the path.
        fs::create_symlink(root / "outside" / "target.png", root / "allowed" / "link.png");
        fs::create_directories(root / "allowed" / "folder.png");
        // The check returns resolved paths, so the expected ones must be resolved too, in case the
        // temporary folder is itself reached through a link. This needs the folder to exist and
        // therefore comes last.
        root = fs::canonical(root);
    }
    // Removes the links themselves and does not follow them.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// The rows cover each cause of refusal, and the whole message is compared, so the order of the
// checks matters: "/allowedness/shot.png" is refused for its missing folder before the allowed
// folders are compared.
TEST_F(SavePathTest, OnlyPlainFilesInsideTheAllowedFoldersMayBeWritten) {
    const std::vector<fs::path> folders{root / "allowed"};
    const std::string a = (root / "allowed").string();
    const std::string refused = " may not be written: ";
    const std::vector<std::pair<std::string, std::string>> rows{
        {a + "/shot.png", ""},
        {a + "/sub/shot.png", ""},
        {a + "/../outside/shot.png", "the path holds a \"..\" or \".\" step"},
        {a + "/./shot.png", "the path holds a \"..\" or \".\" step"},
        {"shot.png", "the path is not absolute"},
        {"", "no path is given"},
        {a + "/escape/shot.png", "it lies outside the folders the commands may write to"},
        {(root / "outside" / "shot.png").string(), "it lies outside the folders the commands may write to"},
        {(root / "allowedness" / "shot.png").string(), "its folder does not exist"},
        {a + "/missing/shot.png", "its folder does not exist"},
        {a + "/link.png", "it is there and is no plain file"},
        {a + "/folder.png", "it is there and is no plain file"},
        {"/", "the path names no file"},
    };
    for (const auto& [path, cause] : rows) {
        const std::string failure = testsupport::FailureOf([&] { SavePath::Check(path, folders); });
        // An empty cause marks a path that must be accepted, for which no failure text is
        // expected.
        EXPECT_EQ(failure, cause.empty() ? "" : "The file " + path + refused + cause) << path;
    }
    EXPECT_EQ(SavePath::Check(a + "/sub/shot.png", folders), root / "allowed" / "sub" / "shot.png");
    EXPECT_NE(testsupport::FailureOf([&] { SavePath::Check(a + "/shot.png", {}); }), "")
        << "no folders: nothing may be written";

    // Written and replaced as a plain file; never through a link that appeared since the check.
    const fs::path file = SavePath::Check(a + "/shot.png", folders);
    SavePath::Write(file, {1, 2, 3});
    SavePath::Write(file, {4, 5});
    // Three bytes were written first and two after them; a size of 2 shows that the old content
    // was cut off and not just overwritten at its start.
    EXPECT_EQ(fs::file_size(file), 2U);
    fs::create_symlink(root / "outside" / "late.png", root / "allowed" / "late.png");
    // Calls the writing directly, without the check, so that only the refusal to open a link can
    // stop it.
    EXPECT_NE(testsupport::FailureOf([&] { SavePath::Write(root / "allowed" / "late.png", {1}); }), "");
    // The failure alone is not enough: the link's target must not have been created either.
    EXPECT_FALSE(fs::exists(root / "outside" / "late.png"));
}

// A given format replaces the extension or adds one, so "shot.jpeg" with Png is saved as
// "shot.png". Without a format the extension decides, and only "png" and "jpg" in small letters
// pass in these rows; "jpeg", "PNG" and no extension fail.
TEST(SavedPicturePathTest, TheFormatNamesTheExtensionOrTheExtensionTheFormat) {
    using Format = model::render::ScreenshotParameters::ImageFormat;
    struct Row {
        std::string path;
        std::optional<Format> format;
        std::string saved;  // empty: "invalid image format"
        // Compared only in rows that succeed; in the failing ones it has no effect.
        Format used;
    };
    const std::vector<Row> rows{
        {"/p/shot.jpeg", Format::Png, "/p/shot.png", Format::Png},
        {"/p/shot.jpeg", std::nullopt, "", Format::Jpg},
        {"/p/shot.png", std::nullopt, "/p/shot.png", Format::Png},
        {"/p/shot.jpg", std::nullopt, "/p/shot.jpg", Format::Jpg},
        {"/p/shot.PNG", std::nullopt, "", Format::Jpg},
        {"/p/shot", std::nullopt, "", Format::Jpg},
        {"/p/shot", Format::Jpg, "/p/shot.jpg", Format::Jpg},
    };
    for (const Row& row : rows) {
        // New for each row, because the call may fill in the format and would otherwise pass it on
        // to the next row.
        model::render::ScreenshotParameters parameters;
        parameters.Format = row.format;
        std::string saved;
        const std::string failure = testsupport::FailureOf(
            [&] { saved = ApplicationCommands::SavedPicturePath(row.path, parameters); });
        if (row.saved.empty()) {
            EXPECT_EQ(failure, "invalid image format") << row.path;
        } else {
            EXPECT_EQ(saved, row.saved) << row.path;
            // For rows without a format this shows that the one derived from the extension was
            // stored in the parameters.
            EXPECT_EQ(parameters.Format, row.used) << row.path;
        }
    }
}

TEST(ExpandEnvironmentVariablesTest, SetNamesAreReplacedAndTheRestStays) {
    ::setenv("QZR_SAVE_TEST", "/home/someone", 1);
    ::unsetenv("QZR_SAVE_UNSET");
    // In "a%%b" the name between the signs is empty, so the first "%" is kept; the second then
    // finds no partner and the rest is copied as it is.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"%QZR_SAVE_TEST%/Pictures/a.png", "/home/someone/Pictures/a.png"},
        {"%QZR_SAVE_UNSET%/a.png", "%QZR_SAVE_UNSET%/a.png"},
        {"100%/%QZR_SAVE_TEST%", "100%//home/someone"},
        {"a%%b", "a%%b"},
        {"%", "%"},
    };
    for (const auto& [path, expanded] : rows) {
        EXPECT_EQ(SavePath::ExpandEnvironmentVariables(path), expanded) << path;
    }
}

}  // namespace
}  // namespace qzr::api
