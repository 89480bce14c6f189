/*
 * Checks the command-line parser through its public interface: typed values, accepted spellings,
 * exact error texts, unknown arguments, removal of an option, and the two listings. Most tests
 * build an object through Parse and compare its fields, while the error tests expect the
 * constructor to throw and compare the whole message. Several expectations depend on the order of
 * the option table, so moving its rows can break them.
 */
#include "core/services/CommandLineHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

// Takes the vector by value so that the span given to the constructor refers to a live, named
// object. The result may outlive it because the fields hold strings and numbers of their own.
CommandLineHelper Parse(std::vector<std::string> arguments) {
    return CommandLineHelper(arguments);
}

// Uses the outermost values of the number types, -32768, 32767 and 65535, and 0 for the device
// index, to show that the limits themselves are accepted.
TEST(CommandLineHelperTest, ReadsEveryOptionWithItsType) {
    const CommandLineHelper line = Parse({
        "--model",
        "D:/Plants/Unit 7/?uid=abc&CMD!Fit",
        "--apitcpport",
        "65535",
        "--baseDirectory",
        " C:/Launcher ",
        "--parentHWND",
        "0x1A2B",
        "--instanceId",
        "i-42",
        "--width",
        "-32768",
        "--height",
        "32767",
        "--force-device-index",
        "0",
        "--logFile",
        "/tmp/viewer.log",
        "--force-driver-type-warp",
        "--force-d3d11",
        "--silent-crashes",
    });
    // Comparing an optional with a plain value is false when the optional is empty, so each of
    // these checks also proves that the option was stored.
    EXPECT_EQ(line.ModelPath, "D:/Plants/Unit 7/?uid=abc&CMD!Fit");
    EXPECT_EQ(line.ApiTcpPort, 65535);
    EXPECT_EQ(line.BaseDirectory, " C:/Launcher ");  // kept as given; the reader trims
    EXPECT_EQ(line.ParentHwnd, "0x1A2B");
    EXPECT_EQ(line.QzrInstanceId, "i-42");
    EXPECT_EQ(line.Width, -32768);
    EXPECT_EQ(line.Height, 32767);
    // 0 is a real value here and must stay distinct from an absent option.
    EXPECT_EQ(line.ForceDeviceIndex, 0);
    EXPECT_EQ(line.LogFile, "/tmp/viewer.log");
    EXPECT_TRUE(line.ForceDriverTypeWarp);
    EXPECT_TRUE(line.ForceD3D11);
    EXPECT_TRUE(line.SilentCrashes);
    EXPECT_TRUE(line.UnknownArguments.empty());
}

// An empty argument list is valid input and gives the same state as default construction.
TEST(CommandLineHelperTest, AbsentOptionsStayUnset) {
    const CommandLineHelper line = Parse({});
    EXPECT_FALSE(line.ModelPath || line.ApiTcpPort || line.BaseDirectory || line.ParentHwnd ||
                 line.QzrInstanceId || line.Width || line.Height || line.ForceDeviceIndex || line.LogFile);
    EXPECT_FALSE(line.ForceDriverTypeWarp || line.ForceD3D11 || line.SilentCrashes);
    EXPECT_TRUE(line.GivenOptions().empty());
}

// The five spellings must give the same number. For " +640 " the parser trims the spaces, takes
// the sign and then reads 640.
TEST(CommandLineHelperTest, AcceptsEachOptionForm) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--width", "640"},
             {"--width=640"},
             {"-width", "640"},
             {"-width=640"},
             {"--width", " +640 "},  // the invariant number rules allow white space and a sign
         }) {
        EXPECT_EQ(Parse(arguments).Width, 640) << arguments[0];
    }
    // Everything after the first "=" is the value, and a value may be empty text.
    EXPECT_EQ(Parse({"--model=a=b"}).ModelPath, "a=b");
    // The field holds an empty string rather than nullopt; an optional without a value would not
    // compare equal to "".
    EXPECT_EQ(Parse({"--model="}).ModelPath, "");
    // A value may start with "-" unless it is one of our options.
    EXPECT_EQ(Parse({"--width", "-5"}).Width, -5);
    // "-x" is taken as the value because the table has no option "x"; adding one with that name
    // would turn this into a missing value.
    EXPECT_EQ(Parse({"--model", "-x"}).ModelPath, "-x");
    // The minus sign alone does not make a number invalid for an unsigned type: the value is 0,
    // which is in range.
    EXPECT_EQ(Parse({"--apitcpport", "-0"}).ApiTcpPort, 0);
    // A value that reads as an option is given with "=".
    EXPECT_EQ(Parse({"--logFile=--odd.log"}).LogFile, "--odd.log");
}

// The messages are compared in full, so rewording one in the parser, or changing a field's number
// type and with it the printed range, means changing the text here.
TEST(CommandLineHelperTest, BadValuesAreErrors) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Covers each way a number can fail: one past either limit, a foreign character, no digits at
    // all, and a text far too long for any integer type, which must fail rather than wrap into
    // range.
    const std::vector<Case> formatErrors = {
        {{"--apitcpport", "65536"}, "Option 'apitcpport' needs a whole number from 0 to 65535, got '65536'."},
        {{"--apitcpport", "-1"}, "Option 'apitcpport' needs a whole number from 0 to 65535, got '-1'."},
        {{"--apitcpport", "80a"}, "Option 'apitcpport' needs a whole number from 0 to 65535, got '80a'."},
        {{"--width", "32768"}, "Option 'width' needs a whole number from -32768 to 32767, got '32768'."},
        {{"--height", "-32769"}, "Option 'height' needs a whole number from -32768 to 32767, got '-32769'."},
        {{"--height", "1.5"}, "Option 'height' needs a whole number from -32768 to 32767, got '1.5'."},
        {{"--width="}, "Option 'width' needs a whole number from -32768 to 32767, got ''."},
        {{"--width", "+"}, "Option 'width' needs a whole number from -32768 to 32767, got '+'."},
        {{"--width", "99999999999999999999999"},
         "Option 'width' needs a whole number from -32768 to 32767, got '99999999999999999999999'."},
        {{"--force-device-index", "0x1"},
         "Option 'force-device-index' needs a whole number from 0 to 65535, got '0x1'."},
    };
    for (const Case& c : formatErrors) {
        try {
            // The constructor must throw here. If it does not, the next line records a failure and
            // the loop goes on with the remaining cases; an exception of a type not caught below
            // ends the test as failed.
            Parse(c.arguments);
            ADD_FAILURE() << "no error for " << c.arguments[0];
        } catch (const base::FormatError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // These fail before any number is parsed. In "--width --height 5" the option "--height" cannot
    // serve as a value, so the error names "width".
    const std::vector<Case> argumentErrors = {
        {{"--model"}, "Option 'model' needs a value."},
        {{"--width", "--height", "5"}, "Option 'width' needs a value."},
        {{"--logFile", "-model", "m"}, "Option 'logFile' needs a value."},
        {{"--logFile", "--frames", "2"}, "Option 'logFile' needs a value."},  // not ours, still an option
        {{"--silent-crashes=true"}, "Option 'silent-crashes' takes no value."},
        {{"--width", "1", "-width=2"}, "Option 'width' is given more than once."},
        {{"--force-d3d11", "--force-d3d11"}, "Option 'force-d3d11' is given more than once."},
    };
    for (const Case& c : argumentErrors) {
        try {
            Parse(c.arguments);
            ADD_FAILURE() << "no error for " << c.arguments[0];
        } catch (const base::ArgumentError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// "--Model" differs in case and is unknown, so "x" is not its value but a second unknown argument.
// "--height 10" between them is still read, which shows that unknown arguments do not stop the
// parsing.
TEST(CommandLineHelperTest, UnknownArgumentsAreKeptAndIgnored) {
    const CommandLineHelper line =
        Parse({"stray", "--Model", "x", "--height", "10", "---width", "-", "--", "-screen-fullscreen", "0"});
    EXPECT_FALSE(line.ModelPath);  // names are matched exactly
    EXPECT_EQ(line.Height, 10);
    EXPECT_FALSE(line.Width);
    // Unknown arguments keep their order and their dashes, exactly as given.
    EXPECT_EQ(line.UnknownArguments, (std::vector<std::string>{"stray", "--Model", "x", "---width", "-", "--",
                                                               "-screen-fullscreen", "0"}));
}

// Removes "model" from each list. The third case would make the constructor throw for a missing
// value, yet here it just loses "--model".
TEST(CommandLineHelperTest, AnOptionIsLeftOutWithItsValueInEachForm) {
    using List = std::vector<std::string>;
    struct Case {
        List arguments;
        List kept;
    };
    const Case cases[] = {
        {{"--model", "/plants/a", "--width", "800"}, {"--width", "800"}},
        {{"--width", "800", "-model=/plants/a"}, {"--width", "800"}},
        {{"--model", "--width", "800"}, {"--width", "800"}},  // a value that reads as an option stays
        {{"--Model", "x", "stray"}, {"--Model", "x", "stray"}},
        {{"--width=800"}, {"--width=800"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLineHelper::WithoutOption(c.arguments, "model"), c.kept);
    }
}

// The options are given in a different order from the expected one, and "--height=7" comes back as
// the separate texts "height" and "7".
TEST(CommandLineHelperTest, ListsGivenOptionsInTableOrder) {
    const CommandLineHelper line =
        Parse({"--silent-crashes", "--height=7", "--model", "m", "--apitcpport", "80"});
    EXPECT_EQ(line.GivenOptions(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"model", "m"}, {"apitcpport", "80"}, {"height", "7"}, {"silent-crashes", "true"}}));
}

TEST(CommandLineHelperTest, HelpDescribesEveryOption) {
    const std::vector<CommandLineHelper::OptionHelp> help = CommandLineHelper::Help();
    ASSERT_FALSE(help.empty());
    for (const CommandLineHelper::OptionHelp& option : help) {
        EXPECT_FALSE(option.meaning.empty()) << option.name;
        // A single "-" is used on purpose: with "--" IsOption is true for any name, whereas with
        // "-" the name has to be found in the table.
        EXPECT_TRUE(CommandLineHelper::IsOption("-" + std::string(option.name))) << option.name;
    }
    // Tied to the first and last rows of the table: "model" has to stay first and a switch last.
    EXPECT_EQ(help.front().name, "model");
    EXPECT_EQ(help.front().value, "PATH");
    EXPECT_EQ(help.back().value, "");  // a switch
}

}  // namespace
}  // namespace qzr::core
