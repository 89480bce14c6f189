/*
 * Compares what Initialize stores with the same system calls made by the test, and checks which
 * reported host names count as no name.
 */
#include "core/services/UserInfoRepository.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace qzr::core {
namespace {

TEST(UserInfoRepositoryTest, TellsTheRealPlatformAndUserAndNoGroups) {
    // A value put in beforehand shows that Initialize empties the list rather than leaving it as
    // it was.
    UserInfoRepository::UserNetGroups = {"left over"};
    UserInfoRepository::Initialize();
    EXPECT_EQ(UserInfoRepository::CurrentPlatform, Platforms::Linux);
    EXPECT_STREQ(PlatformName(UserInfoRepository::CurrentPlatform), "Linux");
    EXPECT_EQ(UserInfoRepository::UserName, ::getpwuid(::geteuid())->pw_name);
    EXPECT_TRUE(UserInfoRepository::UserNetGroups.empty());
    // Uses the same size and zero fill as Initialize, so a long host name is cut at the same place
    // in both.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(UserInfoRepository::DeviceName.value_or(""), host);
}

TEST(UserInfoRepositoryTest, ADeviceWithoutANameHasNone) {
    EXPECT_EQ(UserInfoRepository::DeviceNameFrom("n/a"), std::nullopt);
    EXPECT_EQ(UserInfoRepository::DeviceNameFrom(""), std::nullopt);
    EXPECT_EQ(UserInfoRepository::DeviceNameFrom("plant-pc"), "plant-pc");
}

}  // namespace
}  // namespace qzr::core
