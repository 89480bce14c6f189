// Slices of a range worked on at once: every item in exactly one slice, neighbours together, and a
// slice's failure raised to the caller once every slice has ended.
#include "shared/collections/Slices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace qzr::shared {
namespace {

TEST(SlicesTest, EveryItemFallsInOneSliceOfNeighboursAndSmallRangesStayWhole) {
    struct Row {
        std::size_t Count;
        std::size_t MinimumPerSlice;
    };
    // With four slices, 1001 items give a step of (1001 + 3) / 4 = 251: three slices of 251 and a
    // last one of 248. Zero items still give one slice, with an empty range.
    for (const Row row : {Row{0, 10}, Row{5, 10}, Row{10, 10}, Row{1001, 10}, Row{100000, 1}}) {
        const Slices slices(row.Count, row.MinimumPerSlice);
        EXPECT_GE(slices.Count(), 1U);
        // The integer division gives at most 1 here, as in 10 / 10, whatever the machine. Above
        // that the number of slices depends on the hardware threads, so only the lower bound is
        // checked.
        if (row.Count < 2 * row.MinimumPerSlice) {
            EXPECT_EQ(slices.Count(), 1U) << row.Count;
        }
        // Atomic, so that ranges that overlapped by mistake would show as a count of 2 and not as
        // a data race.
        std::vector<std::atomic<int>> seen(row.Count);
        std::vector<std::pair<std::size_t, std::size_t>> ranges(slices.Count());
        slices.Run([&](std::size_t slice, std::size_t from, std::size_t to) {
            // Each slice writes only its own element, so this needs no lock.
            ranges[slice] = {from, to};
            for (std::size_t i = from; i < to; ++i) {
                ++seen[i];
            }
        });
        for (std::size_t i = 0; i < row.Count; ++i) {
            EXPECT_EQ(seen[i], 1) << "item " << i << " of " << row.Count;
        }
        for (std::size_t slice = 1; slice < ranges.size(); ++slice) {
            EXPECT_EQ(ranges[slice].first, ranges[slice - 1].second);
        }
    }
}

TEST(SlicesTest, AFailingSliceIsRaisedAfterEverySliceHasEnded) {
    const Slices slices(1000, 1);
    std::atomic<std::size_t> ended = 0;
    EXPECT_THROW(slices.Run([&](std::size_t slice, std::size_t, std::size_t) {
        // The last slice fails: on a helper thread, or on the calling thread when there is only
        // one slice. It counts itself before throwing, so the total can still match.
        if (slice + 1 == slices.Count()) {
            ++ended;
            throw std::runtime_error("full");
        }
        ++ended;
    }),
                 std::runtime_error);
    EXPECT_EQ(ended, slices.Count());
}

}  // namespace
}  // namespace qzr::shared
