/*
 * Checks the pool's limit, its start order, its handling of failing items and the timed wait for
 * ended items. Items report to an event log or wait on latches, so the tests control when a slot
 * becomes free.
 */
#include "core/jobs/CustomThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

TEST(CustomThreadPoolTest, LimitDependsOnCoresAndDeviceClass) {
    struct Case {
        int cores;
        bool handheld;
        int limit;
    };
    // The cases cover rounding up on a handheld (7 cores give 4), the floor of 2, and 0 cores,
    // where cores - 1 is negative.
    for (const Case& c : {Case{2, false, 2}, Case{8, false, 7}, Case{8, true, 4}, Case{3, true, 2},
                          Case{1, false, 2}, Case{0, false, 2}, Case{16, true, 8}, Case{7, true, 4}}) {
        EXPECT_EQ(CustomThreadPool::ComputeThreadLimit(c.cores, c.handheld), c.limit)
            << c.cores << " cores, handheld " << c.handheld;
    }
}

// Records what the items do, in order, and lets the test wait for a given number of events.
class EventLog {
public:
    void Add(std::string event) {
        std::lock_guard lock(_mutex);
        _events.push_back(std::move(event));
        _changed.notify_all();
    }
    std::vector<std::string> WaitFor(std::size_t count) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _events.size() >= count; });
        // Returned as a copy made under the lock, since items may go on adding events while the
        // test looks at it.
        return _events;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _events;
};

TEST(CustomThreadPoolTest, AtTheLimitFurtherItemsWaitAndStartInQueueOrderAsSlotsFree) {
    testing::ScopedLogCapture log;
    EventLog events;
    // std::latch can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<std::latch>> release;
    for (int i = 0; i < 4; ++i) {
        release.push_back(std::make_unique<std::latch>(1));
    }
    {
        // The inner scope ends the pool, and with it the items that use events and release, before
        // those locals go.
        CustomThreadPool pool(2);
        EXPECT_EQ(log->Count(LogLevel::Info, "ThreadPool limit 2"), 1);
        for (int i = 0; i < 4; ++i) {
            pool.EnqueueWorkItem([&, i] {
                events.Add("start" + std::to_string(i));
                release[i]->wait();
                events.Add("end" + std::to_string(i));
            });
        }
        std::vector<std::string> two = events.WaitFor(2);
        // Items 0 and 1 run on different threads and may report in either order, hence the sort.
        std::sort(two.begin(), two.end());
        EXPECT_EQ(two, (std::vector<std::string>{"start0", "start1"}));

        release[1]->count_down();
        std::vector<std::string> after = events.WaitFor(4);
        // Item 1 records its end before its thread gives the slot back, and only then can item 2
        // start, so this order is fixed.
        EXPECT_EQ(after[2], "end1");
        EXPECT_EQ(after[3], "start2");

        release[0]->count_down();
        after = events.WaitFor(6);
        EXPECT_EQ(after[4], "end0");
        EXPECT_EQ(after[5], "start3");
        release[2]->count_down();
        release[3]->count_down();
        events.WaitFor(8);
    }
}

TEST(CustomThreadPoolTest, FailingItemIsLoggedAsPlainMessageAndThePoolGoesOn) {
    testing::ScopedLogCapture log;
    std::latch done(1);
    {
        CustomThreadPool pool(1);
        pool.EnqueueWorkItem([] { throw std::runtime_error("item failed"); });
        pool.EnqueueWorkItem([&] { done.count_down(); });
        // With one slot, the second item starts after the first has been logged and has freed the
        // slot, so the message is there once this wait is over.
        done.wait();
    }
    EXPECT_EQ(log->Count(LogLevel::Info, "item failed"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "item failed"), 0);
}

TEST(CustomThreadPoolTest, SingleSlotRunsItemsOneAfterAnotherInQueueOrder) {
    EventLog events;
    CustomThreadPool pool(1);
    for (int i = 0; i < 20; ++i) {
        pool.EnqueueWorkItem([&, i] {
            events.Add("start" + std::to_string(i));
            events.Add("end" + std::to_string(i));
        });
    }
    std::vector<std::string> all = events.WaitFor(40);
    for (int i = 0; i < 20; ++i) {
        // Each item adds two events, so item 3 is at 6 and 7; a pair split by another item would
        // mean that two ran at once.
        EXPECT_EQ(all[2 * i], "start" + std::to_string(i));
        EXPECT_EQ(all[2 * i + 1], "end" + std::to_string(i));
    }
}

TEST(CustomThreadPoolTest, AWaitForEndedItemsReturnsWhenOneEndsAndElseAtItsTimeout) {
    CustomThreadPool pool(2);
    std::latch release(1);
    const std::uint64_t before = pool.EndedItems();
    pool.EnqueueWorkItem([&] { release.wait(); });
    // Nothing ends while the item waits: the wait gives up after its time.
    pool.WaitForItemsEndedBeyond(before, std::chrono::milliseconds(20));
    EXPECT_EQ(pool.EndedItems(), before);

    release.count_down();
    // Five minutes is only an upper bound; the wait ends when the count exceeds before.
    pool.WaitForItemsEndedBeyond(before, std::chrono::minutes(5));
    EXPECT_EQ(pool.EndedItems(), before + 1);
    // An item that ended before the wait began counts too: the wait returns at once.
    pool.WaitForItemsEndedBeyond(before, std::chrono::minutes(5));
    EXPECT_EQ(pool.EndedItems(), before + 1);
}

}  // namespace
}  // namespace qzr::core
