#include "engine/ui/UiHelpers.h"

#include <gtest/gtest.h>

namespace qzr::engine {
namespace {

TEST(UiHelpersTest, CheckStatesAndBooleansConvertBothWays) {
    EXPECT_TRUE(Extensions::ToBool(Qt::Checked));
    EXPECT_FALSE(Extensions::ToBool(Qt::PartiallyChecked));
    EXPECT_FALSE(Extensions::ToBool(Qt::Unchecked));
    EXPECT_EQ(Extensions::ToCheckState(true), Qt::Checked);
    EXPECT_EQ(Extensions::ToCheckState(false), Qt::Unchecked);
}

}  // namespace
}  // namespace qzr::engine
