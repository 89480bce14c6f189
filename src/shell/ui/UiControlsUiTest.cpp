/*
 * Checks that a check state counts as true only when fully checked, so a half-checked box reads as
 * false.
 */
#include "shell/ui/UiControls.h"

#include <gtest/gtest.h>

namespace qzr::shell {
namespace {

TEST(UiControlsTest, CheckStatesAndBooleansConvertBothWays) {
    EXPECT_TRUE(ToBool(Qt::Checked));
    EXPECT_FALSE(ToBool(Qt::PartiallyChecked));
    EXPECT_FALSE(ToBool(Qt::Unchecked));
    EXPECT_EQ(ToCheckState(true), Qt::Checked);
    EXPECT_EQ(ToCheckState(false), Qt::Unchecked);
}

}  // namespace
}  // namespace qzr::shell
