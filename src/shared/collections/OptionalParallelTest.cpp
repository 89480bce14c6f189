/*
 * Checks both ways through the loop: in order with the switch off, and on threads with each index
 * run once and an error passed on. The switch is process-wide state, so the threaded test holds it
 * on through a guard object, and the first test counts on finding it off.
 */
#include "shared/collections/OptionalParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace qzr::shared {
namespace {

struct ThreadsSwitch {
    explicit ThreadsSwitch(bool on) { OptionalParallel::SetEnableThreads(on); }
    // Runs even when a fatal assertion leaves the test early. It sets false rather than restoring
    // an earlier value.
    ~ThreadsSwitch() { OptionalParallel::SetEnableThreads(false); }
};

TEST(OptionalParallelTest, RunsInOrderUntilThreadsAreOn) {
    EXPECT_FALSE(OptionalParallel::EnableThreads());
    std::vector<int> order;
    OptionalParallel::For(3, 8, [&](int i) { order.push_back(i); });
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 6, 7}));
    OptionalParallel::For(5, 5, [&](int) { FAIL(); });
}

TEST(OptionalParallelTest, InParallelEveryIndexRunsOnceAndAnErrorReachesTheCaller) {
    const ThreadsSwitch on(true);
    std::vector<std::atomic<int>> runs(1000);
    OptionalParallel::For(0, 1000, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
    for (const auto& count : runs) {
        ASSERT_EQ(count.load(), 1);
    }
    std::atomic<int> done{0};
    EXPECT_THROW(OptionalParallel::For(0, 100,
                                       [&](int i) {
                                           // Counted before the throw, so index 50 is among the
                                           // 100 expected below.
                                           ++done;
                                           if (i == 50) {
                                               throw std::runtime_error("body failed");
                                           }
                                       }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 100);
}

}  // namespace
}  // namespace qzr::shared
