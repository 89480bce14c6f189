/*
 * Exercises the grouped storage from single groups up to several threads that create, drop and
 * compact at once. Most tests fill groups with rising runs of numbers from Sequence, so an item
 * that was moved wrongly or overwritten shows up as a break in the run. Groups and views are
 * released in a deliberate order, because a view holds the lock of the storage for reading and
 * keeps compaction waiting.
 */
#include "shared/collections/GroupedList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <span>
#include <thread>
#include <vector>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

// Returns `count` numbers rising by one from `start`: Sequence(10, 5) gives 10 to 14.
std::vector<int> Sequence(int start, int count) {
    std::vector<int> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), start);
    return values;
}

TEST(GroupedListTest, AGroupHoldsExactlyItsItemsAndRefusesAWrongCount) {
    GroupedList<int> list;
    const auto group = list.CreateGroup(Sequence(10, 5), 5);
    EXPECT_EQ(group->Count(), 5);
    EXPECT_EQ((*group)[0], 10);
    EXPECT_EQ((*group)[4], 14);
    EXPECT_THROW((*group)[5], base::ArgumentOutOfRangeError);
    EXPECT_THROW((*group)[-1], base::ArgumentOutOfRangeError);
    std::vector<int> seen(group->begin(), group->end());
    EXPECT_EQ(seen, Sequence(10, 5));

    // Caught by hand instead of with EXPECT_THROW because the message is checked too; FAIL()
    // catches the case where nothing is thrown.
    try {
        list.CreateGroup(Sequence(0, 3), 4);
        FAIL();
    } catch (const base::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Items does not contain enough elements");
    }
    try {
        list.CreateGroup(Sequence(0, 5), 4);
        FAIL();
    } catch (const base::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Items contains too many elements");
    }
    // A group without items is allowed and still gets a handle of its own.
    EXPECT_EQ(list.CreateGroup(std::vector<int>{}, 0)->Count(), 0);
}

TEST(GroupedListTest, AWrittenGroupHoldsWhatItsWriterPutInPlaceAndAFailingWriterMakesNone) {
    GroupedList<int> list;
    const auto group =
        list.WriteGroup(4, [](std::span<int> place) { std::iota(place.begin(), place.end(), 7); });
    EXPECT_EQ(std::vector<int>(group->begin(), group->end()), Sequence(7, 4));

    // The writer throws before the block's used count is raised, so the place it was given stays
    // free.
    EXPECT_THROW(list.WriteGroup(3, [](std::span<int>) { throw base::FormatError("bad"); }),
                 base::FormatError);
    // Still only the 4 items of the first group; the next group therefore starts at offset 4,
    // where the failed one would have been.
    EXPECT_EQ(list.UsedItems(), 4U);
    const auto next = list.CreateGroup(Sequence(20, 2), 2);
    EXPECT_EQ(std::vector<int>(next->begin(), next->end()), Sequence(20, 2));
    EXPECT_EQ(std::vector<int>(group->begin(), group->end()), Sequence(7, 4));
}

TEST(GroupedListTest, AReservedGroupIsWrittenLaterInPlaceWhileOtherGroupsAreRead) {
    GroupedList<int> list;
    const auto before = list.CreateGroup(Sequence(1, 3), 3);
    const auto reserved = list.ReserveGroup(4);
    // Placed behind the reserved group on purpose: the three groups take offsets 0 to 2, 3 to 6
    // and 7 to 8, so a late write that ran past its end would damage this one.
    const auto after = list.CreateGroup(Sequence(50, 2), 2);
    EXPECT_EQ(reserved->Count(), 4);
    {
        // A reader's view of another group does not hold the late writer up.
        const auto view = before->Synchronized();
        list.WriteLater(*reserved, [](std::span<int> place) { std::iota(place.begin(), place.end(), 30); });
        EXPECT_EQ(view[2], 3);
    }
    EXPECT_EQ(std::vector<int>(reserved->begin(), reserved->end()), Sequence(30, 4));
    EXPECT_EQ(std::vector<int>(after->begin(), after->end()), Sequence(50, 2));

    // Only a group of the same storage can be written so.
    GroupedList<int> other;
    // Has the right type but another storage, so it is the storage comparison that refuses it, not
    // the cast.
    const auto foreign = other.ReserveGroup(1);
    EXPECT_THROW(list.WriteLater(*foreign, [](std::span<int>) {}), base::ArgumentError);
}

TEST(GroupedListTest, ASynchronizedViewFailsOnceReleased) {
    GroupedList<int> list;
    const auto group = list.CreateGroup(Sequence(0, 3), 3);
    auto view = group->Synchronized();
    EXPECT_EQ(view.Count(), 3);
    EXPECT_EQ(view[2], 2);
    // Gives the lock back before the view itself goes out of scope; from here on each access
    // through the view has to throw.
    view.Release();
    try {
        (void)view[0];
        FAIL();
    } catch (const base::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Synchronization lock is already released");
    }
    EXPECT_THROW((void)view.Count(), base::InvalidOperationError);

    const auto& empty = DummySynchronizeableList<int>::Instance();
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(empty->Synchronized().Count(), 0);
    // The same object is handed out on both calls.
    EXPECT_EQ(empty.get(), DummySynchronizeableList<int>::Instance().get());
}

TEST(GroupedListTest, ReleasedGroupsAreCompactedAndTheOthersKeepTheirItems) {
    GroupedList<int> list;
    const int size = static_cast<int>(GroupedList<int>::MinimumBlockSize);
    // Three groups filling one block; dropping the middle one (45 %) crosses the 0.4 share.
    auto first = list.CreateGroup(Sequence(0, size / 4), static_cast<std::size_t>(size / 4));
    // The size is 471859 items, above the limit of 0.4 * 1048576, about 419430, so dropping this
    // group alone is enough to make the block due for compaction.
    auto middle =
        list.CreateGroup(Sequence(1'000'000'000, size * 45 / 100), static_cast<std::size_t>(size * 45 / 100));
    auto last = list.CreateGroup(Sequence(2'000'000'000, 1000), 1000);
    EXPECT_EQ(list.BlockCount(), 1U);
    middle.reset();
    // Dropping the group only marks its items as released, so all 735003 still count as used until
    // a compaction runs.
    EXPECT_EQ(list.UsedItems(), static_cast<std::size_t>(size / 4 + size * 45 / 100 + 1000));

    // A reader holds a stable view of the last group while compaction waits for it.
    auto view = last->Synchronized();
    std::atomic<bool> compacted{false};
    // Compaction needs the lock for writing, and the view above was taken before this thread
    // starts, so it cannot finish until the view is released.
    std::thread writer([&] {
        list.Compact();
        compacted = true;
    });
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(view[i], 2'000'000'000 + i);
    }
    EXPECT_FALSE(compacted.load());
    // Has to come before the join: the writer waits for this view, and joining first would wait
    // forever.
    view.Release();
    writer.join();

    EXPECT_EQ(list.UsedItems(), static_cast<std::size_t>(size / 4 + 1000));
    // The last group has moved from offset 734003 to 262144, yet its handle still finds the items,
    // because compaction updates the offset that the handle reads.
    EXPECT_EQ((*last)[999], 2'000'000'999);
    EXPECT_EQ((*first)[size / 4 - 1], size / 4 - 1);
    // A group larger than a block gets a block of its own size.
    auto huge = list.CreateGroup(Sequence(0, size + 1), static_cast<std::size_t>(size + 1));
    EXPECT_EQ(list.BlockCount(), 2U);
    EXPECT_EQ((*huge)[size], size);
}

TEST(GroupedListTest, ReadersSeeStableItemsWhileOtherThreadsCreateDropAndCompact) {
    GroupedList<int> list;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    auto worker = [&](int seed) {
        std::vector<std::shared_ptr<ISynchronizeableList<int>>> kept;
        for (int round = 0; round < 150; ++round) {
            // Gives sizes from 1 to 20000, different from round to round but the same on each run.
            // A size is never 0, so reading view[0] below is valid.
            const int size = 1 + (seed * 7919 + round * 104729) % 20000;
            // Steps of 100000 per round are larger than any group, and threads lie 100 million
            // apart, so no two groups share a value. A view that mixed items of two groups would
            // break the rising run.
            const int base = seed * 100'000'000 + round * 100'000;
            kept.push_back(list.CreateGroup(Sequence(base, size), static_cast<std::size_t>(size)));
            if (round % 3 == 0) {
                // Comes after the push, so there is always an element to erase. Of the 150 groups
                // a thread makes, 50 are dropped this way and 100 stay until it ends.
                kept.erase(kept.begin());  // released while others read
            }
            for (const auto& group : kept) {
                // Lives only for one pass of the loop. It has to be gone before the next
                // CreateGroup, which takes the same lock for writing and would otherwise wait for
                // its own thread.
                auto view = group->Synchronized();
                const int first = view[0];
                for (int i = 0; i < view.Count(); ++i) {
                    if (view[i] != first + i) {
                        ++bad;
                    }
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t) {
        threads.emplace_back(worker, t);
    }
    // Compacts without pause, so that blocks are compacted or removed between the reads of the
    // workers and not only when a group is created.
    std::thread compactor([&] {
        while (!stop) {
            list.Compact();
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    // Set only after the workers have been joined, so compaction goes on for as long as they run;
    // without it the compactor would never end and its join would hang.
    stop = true;
    compactor.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace qzr::shared
