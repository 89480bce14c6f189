#include "core/services/Globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/CommandLineHelper.h"

namespace qzr::core {
namespace {

class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { Globals::Reset(); }
    void TearDown() override { Globals::Reset(); }

    static void Apply(std::vector<std::string> arguments) {
        Globals::ApplyCommandLine(CommandLineHelper(arguments));
    }
};

TEST_F(GlobalsTest, StartsWithTheDefaults) {
    EXPECT_EQ(Globals::ApiTcpPort, 40123);
    EXPECT_EQ(Globals::LoadedProjectPath, "");
    EXPECT_FALSE(Globals::CommandLineInitiated);
    EXPECT_FALSE(Globals::IsEmbeddedWindow);
    EXPECT_FALSE(Globals::QzrInstanceId);
    EXPECT_FALSE(Globals::BaseDirectory);
    EXPECT_EQ(Globals::UiCultureInformation().NumberDecimalSeparator, ".");
    EXPECT_EQ(Globals::UiCultureInformation().NumberGroupSeparator, ",");
}

TEST_F(GlobalsTest, TakesOverTheCommandLine) {
    Apply({"--apitcpport", "5000", "--parentHWND", "1234", "--baseDirectory", "  /opt/launcher \t",
           "--instanceId", " abc ", "--width", "800", "--height", "600", "--force-device-index", "2",
           "--model", "ignored here"});
    EXPECT_EQ(Globals::ApiTcpPort, 5000);
    EXPECT_TRUE(Globals::IsEmbeddedWindow);
    EXPECT_EQ(Globals::BaseDirectory, "/opt/launcher");
    EXPECT_EQ(Globals::QzrInstanceId, "abc");
    EXPECT_EQ(Globals::StartupWindowWidth, 800);
    EXPECT_EQ(Globals::StartupWindowHeight, 600);
    EXPECT_EQ(Globals::ForceDeviceIndex, 2);
    EXPECT_EQ(Globals::LoadedProjectPath, "");
}

TEST_F(GlobalsTest, BlankOrAbsentOptionsChangeNothing) {
    Globals::QzrInstanceId = "earlier";
    Apply({"--parentHWND", "  ", "--baseDirectory", " ", "--instanceId", "\t"});
    EXPECT_FALSE(Globals::IsEmbeddedWindow);
    EXPECT_FALSE(Globals::BaseDirectory);
    EXPECT_EQ(Globals::QzrInstanceId, "earlier");
    EXPECT_EQ(Globals::ApiTcpPort, 40123);
    EXPECT_EQ(Globals::StartupWindowWidth, 0);
    EXPECT_EQ(Globals::ForceDeviceIndex, 0);
}

}  // namespace
}  // namespace qzr::core
