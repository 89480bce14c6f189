/*
 * Checks the lazily made table from two sides: one thread compares it step by step with a plain
 * vector of optionals, then several threads race to make it. The first test fixes its random seed,
 * so a failure can be repeated from the row count and step in its message. The second relies on
 * every thread writing rows of its own, as the table takes a lock only while it is made.
 */
#include "model/elements/LazyRows.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "math/types/Color32.h"

namespace qzr::model::elements {
namespace {

using math::types::Color32;

// Long random runs of sets and clears, read back against the plain table of optionals the rows stand
// for; clears before the first value make nothing.
TEST(LazyRowsTest, ReadsAsAPlainTableOfOptionalsThroughSetsAndClears) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        std::mt19937 random(static_cast<std::uint32_t>(count));
        LazyRows<Color32> rows(count);
        std::vector<std::optional<Color32>> plain(count);
        EXPECT_EQ(rows.size(), count);
        for (std::size_t row = 0; row < count; ++row) {
            rows.Set(row, std::nullopt);
        }
        EXPECT_FALSE(rows.Made()) << "clearing rows that hold nothing makes no table";
        for (int step = 0; step < 5000; ++step) {
            const std::size_t row = random() % count;
            std::optional<Color32> value;
            // About one step in three leaves the value empty, so rows are cleared as well as
            // overwritten.
            if (random() % 3 != 0) {
                value = Color32(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
            }
            rows.Set(row, value);
            plain[row] = value;
            // Comparing the full table at steps 0, 97, 194 and so on catches a write that lands in
            // a wrong row without paying for up to 1000 reads at each step.
            if (step % 97 == 0) {
                for (std::size_t at = 0; at < count; ++at) {
                    ASSERT_EQ(rows.Get(at), plain[at]) << count << " rows, step " << step << ", row " << at;
                }
            }
        }
        EXPECT_TRUE(rows.Made());
        for (std::size_t at = 0; at < count; ++at) {
            EXPECT_EQ(rows.Get(at), plain[at]) << at;
        }
    }
}

// Threads that each own rows set their first values at once: the table is made once and keeps every
// value.
TEST(LazyRowsTest, FirstValuesSetFromManyThreadsAtOnceAreAllKept) {
    constexpr std::size_t Threads = 8;
    constexpr std::size_t PerThread = 500;
    LazyRows<Color32> rows(Threads * PerThread);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < Threads; ++t) {
        threads.emplace_back([&rows, t] {
            for (std::size_t i = 0; i < PerThread; ++i) {
                // Thread 2 writes rows 1000 to 1499. The second colour byte wraps at 256, so i =
                // 300 gives 44, and the check below applies the same cast.
                rows.Set(t * PerThread + i,
                         Color32(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i), 1, 2));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t t = 0; t < Threads; ++t) {
        for (std::size_t i = 0; i < PerThread; ++i) {
            ASSERT_EQ(rows.Get(t * PerThread + i),
                      Color32(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i), 1, 2))
                << t << " " << i;
        }
    }
}

}  // namespace
}  // namespace qzr::model::elements
