#include "core/jobs/InnerWait.h"

#include <gtest/gtest.h>

#include "core/jobs/ExecutionController.h"

namespace qzr::core {
namespace {

// An outer routine that steps an inner one by hand passes its wait on: while the inner one waits for a
// condition that does not hold, the executor has no work for the next frame and the outer one takes no
// step; a plain next-frame yield of the inner one is work again.
TEST(InnerWaitTest, ARoutineSteppingAnotherByHandLetsTheFramesRestWhileTheInnerOneWaits) {
    bool ready = false;
    int innerSteps = 0;
    int outerSteps = 0;
    auto inner = [&]() -> Routine {
        ++innerSteps;
        co_yield WaitUntil{[&ready] { return ready; }};
        ++innerSteps;
        co_yield nullptr;
        ++innerSteps;
    };
    auto outer = [&]() -> Routine {
        Routine load = inner();
        while (load.Step()) {
            ++outerSteps;
            co_yield InnerWait(load);
        }
    };
    ExecutionController executor;
    const RoutineHandle handle = ExecutionController::StartRoutine(outer());
    EXPECT_EQ(innerSteps, 1);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(executor.HasWorkForNextFrame());
        executor.Step();
        executor.EndOfFrame();
    }
    EXPECT_EQ(innerSteps, 1);
    EXPECT_EQ(outerSteps, 1);

    ready = true;
    EXPECT_TRUE(executor.HasWorkForNextFrame());
    executor.Step();
    EXPECT_EQ(innerSteps, 2);
    EXPECT_TRUE(executor.HasWorkForNextFrame());
    executor.Step();
    EXPECT_EQ(innerSteps, 3);
    EXPECT_FALSE(executor.IsRunning(handle));
}

}  // namespace
}  // namespace qzr::core
