#include "core/collections/CollectionUpdater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzr::core {
namespace {

TEST(CollectionUpdaterTest, RunsBeginAtOnceAndEndWhenGone) {
    std::vector<std::string> calls;
    {
        CollectionUpdater updater([&] { calls.emplace_back("begin"); }, [&] { calls.emplace_back("end"); });
        calls.emplace_back("work");
    }
    {
        CollectionUpdater without(nullptr, [&] { calls.emplace_back("end2"); });
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "work", "end", "end2"}));
}

}  // namespace
}  // namespace qzr::core
