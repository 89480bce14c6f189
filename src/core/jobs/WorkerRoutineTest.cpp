#include "core/jobs/WorkerRoutine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace qzr::core {
namespace {

// Work that runs until it is told to stop: the routine stopped while it runs tells it, then waits for it.
TEST(WorkerRoutineTest, AStoppedRoutineCancelsItsWorkAndWaitsForIt) {
    const auto stop = std::make_shared<CancellationToken>();
    std::atomic<bool> started = false;
    std::atomic<bool> ended = false;
    Routine routine = OnWorker(
        [&] {
            started = true;
            while (!stop->Cancel) {
                std::this_thread::yield();
            }
            ended = true;
        },
        stop);
    ASSERT_TRUE(routine.Step());
    while (!started) {
        std::this_thread::yield();
    }
    routine = Routine();
    EXPECT_TRUE(stop->Cancel);
    EXPECT_TRUE(ended);
}

// Work that ends on its own is not cancelled.
TEST(WorkerRoutineTest, WorkThatEndsIsNotCancelled) {
    const auto stop = std::make_shared<CancellationToken>();
    int result = 0;
    RunToCompletion(OnWorker([&] { result = 7; }, stop));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(stop->Cancel);
}

}  // namespace
}  // namespace qzr::core
