#include "core/messages/Lifetime.h"

#include <gtest/gtest.h>

namespace qzr::core {
namespace {

TEST(LifetimeTest, TokensExpireWithTheirOwnerAndEmptyTokensCountAsAlive) {
    OwnerToken token;
    EXPECT_TRUE(OwnerAlive(token));
    {
        Lifetime owner;
        token = owner.Token();
        EXPECT_TRUE(OwnerAlive(token));
    }
    EXPECT_FALSE(OwnerAlive(token));

    Lifetime ended;
    OwnerToken t2 = ended.Token();
    ended.End();
    EXPECT_FALSE(OwnerAlive(t2));
    EXPECT_FALSE(OwnerAlive(ended.Token()));  // asked for after the end: expired, not "no owner"
}

}  // namespace
}  // namespace qzr::core
