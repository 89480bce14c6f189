/*
 * Checks the command line parser, the screenshot formats and the two path checks. The parser tests
 * pass argument lists and compare the resulting options or the full error text, so a changed
 * wording fails them too. The path tests work on real files in a temporary folder that the fixture
 * makes for each test and removes afterwards.
 */
#include "app/RunOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;
using shared::Texture::ImageFileFormat;

// Taking a vector lets the tests write braced lists; it outlives the call, as the span over it
// requires.
RunOptions Parse(std::vector<std::string> arguments) {
    return ParseRunOptions(arguments);
}

TEST(RunOptionsTest, ReadsTheProgramsOwnOptionsInBothForms) {
    // The same options are given once as separate arguments and once with "=", and one loop
    // expects equal results. "--width" is not an option of the parser's own table, so it also
    // shows that the start-up reader gets both forms.
    const RunOptions a = Parse(
        {"--offscreen", "--screenshot", "shot.png", "--frames", "7", "--width", "96", "--language", "de"});
    const RunOptions b =
        Parse({"--offscreen", "--screenshot=shot.png", "--frames=7", "--width=96", "--language=de"});
    for (const RunOptions& options : {a, b}) {
        EXPECT_TRUE(options.offscreen);
        EXPECT_EQ(options.screenshot, "shot.png");
        EXPECT_EQ(options.screenshotFormat, ImageFileFormat::Png);
        EXPECT_EQ(options.frames, 7);
        EXPECT_EQ(options.commandLine.Width, 96);
        EXPECT_EQ(options.language, "de");
    }
    EXPECT_EQ(Parse({"--offscreen"}).language, std::nullopt);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--help"}).help);
    // The unknown flag causes no error.
    EXPECT_TRUE(Parse({"--version", "--launcher-flag"}).version);
    // A value that starts with "-" is given after "=".
    EXPECT_EQ(Parse({"--offscreen", "--screenshot=-odd.png"}).screenshot, "-odd.png");
}

TEST(RunOptionsTest, ScreenshotFormatFollowsTheExtension) {
    EXPECT_EQ(ScreenshotFormatOf("a/shot.png"), ImageFileFormat::Png);
    EXPECT_EQ(ScreenshotFormatOf("SHOT.PNG"), ImageFileFormat::Png);
    EXPECT_EQ(ScreenshotFormatOf("shot.jpg"), ImageFileFormat::Jpeg);
    EXPECT_EQ(ScreenshotFormatOf("shot.Jpeg"), ImageFileFormat::Jpeg);
    EXPECT_EQ(ScreenshotFormatOf("shot.gif"), ImageFileFormat::Unknown);
    EXPECT_EQ(ScreenshotFormatOf("shot"), ImageFileFormat::Unknown);
    // A bare "png" has no dot and so no extension, although the letters match.
    EXPECT_EQ(ScreenshotFormatOf("png"), ImageFileFormat::Unknown);
}

TEST(RunOptionsTest, UnusableCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The cases follow the places where parsing can fail. "-3" passes as a value because a digit
    // follows the dash, and only then fails as a frame count. "100001" has six digits, so it
    // passes the length limit and fails the range. In the last two cases the parser takes out its
    // own options first, which leaves "--logFile" and "--model" without a value, so the message
    // comes from the start-up reader.
    const std::vector<Case> cases = {
        {{"--offscreen", "--screenshot"}, "'--screenshot' needs a value"},
        {{"--offscreen", "--screenshot", "--frames", "2"},
         "'--screenshot' needs a value, not the option '--frames' (write --screenshot=VALUE for a value that "
         "starts with '-')"},
        {{"--offscreen", "--screenshot", "-model", "m"},
         "'--screenshot' needs a value, not the option '-model' (write --screenshot=VALUE for a value that "
         "starts with '-')"},
        {{"--offscreen", "--screenshot", "shot.gif"},
         "'--screenshot' writes PNG (.png) or JPEG (.jpg, .jpeg) files, not 'shot.gif'"},
        {{"--screenshot", "shot.png"}, "'--screenshot' needs '--offscreen'"},
        {{"--frames", "0"}, "'--frames' needs a whole number from 1 to 100000, not '0'"},
        {{"--frames", "-3"}, "'--frames' needs a whole number from 1 to 100000, not '-3'"},
        {{"--frames=1e3"}, "'--frames' needs a whole number from 1 to 100000, not '1e3'"},
        {{"--frames", "100001"}, "'--frames' needs a whole number from 1 to 100000, not '100001'"},
        {{"--offscreen=yes"}, "'--offscreen' takes no value"},
        {{"--logFile", "--offscreen"}, "Option 'logFile' needs a value."},
        {{"--model", "--screenshot=x.png", "--offscreen"}, "Option 'model' needs a value."},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.arguments);
            // Reached only when parsing throws nothing; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const base::Error& error) {
            // The expected side is a std::string, so the text is compared and not the pointers.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// Gives each test a folder of its own, named after the test, so that tests of this fixture do not
// meet in the same files.
class RunOptionsFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() /
                ("qzr-run-options-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, which could otherwise make a
        // missing path exist.
        fs::remove_all(_root);
        fs::create_directories(_root);
    }
    void TearDown() override { fs::remove_all(_root); }
    std::string Path(const std::string& relative) const { return (_root / relative).string(); }
    // Creates the parent folders as well, so a single call sets up a nested package.
    void Touch(const std::string& relative) const {
        fs::create_directories(fs::path(Path(relative)).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a check looks at it.
        std::ofstream(Path(relative)) << "x";
    }
    fs::path _root;
};

TEST_F(RunOptionsFilesTest, LogFileNeedsAnExistingFolderAndCreatesNone) {
    // A plain file that the test below uses as if it were a folder.
    Touch("plain");
    EXPECT_FALSE(LogFileProblem(Path("viewer.log")));
    // A bare name has no parent folder and stands for the current one.
    EXPECT_FALSE(LogFileProblem("viewer.log"));
    EXPECT_EQ(LogFileProblem(Path("missing/dir/viewer.log")),
              "the folder of the log file '" + Path("missing/dir/viewer.log") + "' does not exist");
    EXPECT_EQ(LogFileProblem(Path("plain/viewer.log")),
              "the log file '" + Path("plain/viewer.log") + "' is not inside a folder");
    // Asking about a log file in missing folders must not have created them.
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(RunOptionsFilesTest, ModelMustBeAPackageFolder) {
    // One byte is enough, as the check asks only whether this file exists, not what it holds.
    Touch("plant/Data/projectInfo.bytes");
    Touch("empty/readme.txt");
    Touch("file.bytes");
    EXPECT_FALSE(ModelPackageProblem(Path("plant")));
    EXPECT_FALSE(ModelPackageProblem(Path("plant/")));
    // The whole text names no folder, so it is cut at "?" and the folder before it is checked.
    EXPECT_FALSE(ModelPackageProblem(Path("plant/") + "?uid=abc&CMD!Fit"));  // a start-up link
    EXPECT_FALSE(ModelPackageProblem("https://host/plants/unit7/"));         // the loader reads it
    EXPECT_EQ(ModelPackageProblem(Path("nowhere")),
              "the model package '" + Path("nowhere") + "' does not exist");
    EXPECT_EQ(ModelPackageProblem(Path("file.bytes")),
              "the model package '" + Path("file.bytes") + "' is not a folder");
    // The folder exists and holds a file, but not the one that marks a package.
    EXPECT_EQ(ModelPackageProblem(Path("empty")),
              "'" + Path("empty") + "' is not a model package: it has no Data/projectInfo.bytes");
}

}  // namespace
}  // namespace qzr::app
