/*
 * Drives routines by hand with Step or through RunToCompletion and compares the traces they leave.
 * The helper coroutines push words as they run, so a trace shows which code ran in which step.
 * Nesting, errors, the order of destruction and blocking waits are covered this way. A trace must
 * outlive the routines that write to it, since they hold references.
 */
#include "core/jobs/Routine.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"

namespace qzr::core {
namespace {

using Trace = std::vector<std::string>;

// Yields between steps but not after the last, so three steps take two yields and the routine ends
// within the third.
Routine Inner(Trace& t, int steps) {
    for (int i = 1; i <= steps; ++i) {
        t.push_back("inner" + std::to_string(i));
        if (i < steps) {
            co_yield nullptr;
        }
    }
}

Routine Outer(Trace& t, int innerSteps) {
    t.push_back("outer1");
    co_yield Inner(t, innerSteps);
    t.push_back("outer2");
    co_yield nullptr;
    t.push_back("outer3");
}

// Steps the routine until it ends and returns what each step did.
std::vector<Trace> StepAll(Routine& r, Trace& t) {
    std::vector<Trace> steps;
    bool more = true;
    while (more) {
        t.clear();
        more = r.Step();
        steps.push_back(t);
    }
    return steps;
}

TEST(RoutineTest, DoesNotStartBeforeItsFirstStep) {
    Trace t;
    Routine r = Outer(t, 1);
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(r.Done());
}

// Step 1 enters both routines; step 2 runs inner2; step 3 ends the inner one and goes on to outer2
// in the same step; step 4 runs outer3 and returns false.
TEST(RoutineTest, NestedRoutineRunsToItsEndOneStepAtATimeBeforeTheOuterResumes) {
    Trace t;
    Routine r = Outer(t, 3);
    EXPECT_EQ(StepAll(r, t),
              (std::vector<Trace>{{"outer1", "inner1"}, {"inner2"}, {"inner3", "outer2"}, {"outer3"}}));
    EXPECT_TRUE(r.Done());
    EXPECT_FALSE(r.Step());
}

TEST(RoutineTest, NestedRoutineWithoutYieldsCostsNoExtraStep) {
    Trace t;
    Routine r = Outer(t, 1);
    EXPECT_EQ(StepAll(r, t), (std::vector<Trace>{{"outer1", "inner1", "outer2"}, {"outer3"}}));
}

Routine Deep(Trace& t, int depth) {
    t.push_back("enter" + std::to_string(depth));
    if (depth > 0) {
        co_yield Deep(t, depth - 1);
    } else {
        co_yield WaitForSeconds{2.5};
    }
    t.push_back("leave" + std::to_string(depth));
}

TEST(RoutineTest, PendingIsTheInnermostWaitAndOwnYieldTheRoutinesOwn) {
    Trace t;
    Routine r = Deep(t, 2);
    ASSERT_TRUE(r.Step());
    EXPECT_EQ(t, (Trace{"enter2", "enter1", "enter0"}));
    EXPECT_EQ(r.Pending().Kind, YieldKind::Seconds);
    EXPECT_DOUBLE_EQ(r.Pending().Seconds, 2.5);
    EXPECT_EQ(r.OwnYield(), YieldKind::Nested);
    // Step does not check the time itself, that is left to the driver, so this call ends the three
    // frames at once, from leave0 to leave2.
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(t.back(), "leave2");
}

Routine Failing(int stepsBefore) {
    for (int i = 0; i < stepsBefore; ++i) {
        co_yield nullptr;
    }
    throw std::runtime_error("step failed");
}

Routine CatchingOuter(Trace& t) {
    try {
        co_yield Failing(1);
    } catch (const std::runtime_error& e) {
        t.push_back(std::string("caught ") + e.what());
    }
    // Placed after the handler because C++ does not allow co_yield inside a catch block.
    co_yield nullptr;
    t.push_back("after");
}

// The first step stops at the single yield in Failing; the second makes it throw, and the outer
// routine catches the error and yields again within that step.
TEST(RoutineTest, ErrorOfANestedRoutineIsRaisedAtTheOuterYield) {
    Trace t;
    Routine r = CatchingOuter(t);
    EXPECT_TRUE(r.Step());
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(t, (Trace{"caught step failed"}));
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(t.back(), "after");
}

Routine PlainOuter(Trace& t) {
    co_yield Failing(0);
    t.push_back("never");
}

// Failing(0) throws in its first step, which is part of the outer routine's first step, so one
// call carries the error through both.
TEST(RoutineTest, UncaughtErrorEndsTheRoutineAndReachesTheDriver) {
    Trace t;
    Routine r = PlainOuter(t);
    EXPECT_THROW(r.Step(), std::runtime_error);
    EXPECT_TRUE(r.Done());
    EXPECT_FALSE(r.Step());
    EXPECT_TRUE(t.empty());
}

Routine Holding(std::shared_ptr<int> resource, Trace& t) {
    co_yield Inner(t, 5);
    ++*resource;
}

TEST(RoutineTest, DestroyingASuspendedRoutineReleasesItsAndItsNestedLocals) {
    auto resource = std::make_shared<int>(0);
    Trace t;
    {
        Routine r = Holding(resource, t);
        r.Step();
        // One reference is the test's, the other the parameter kept in the coroutine frame.
        EXPECT_EQ(resource.use_count(), 2);
    }
    EXPECT_EQ(resource.use_count(), 1);
    // Still 0, since destroying the frame does not run the code after the yield.
    EXPECT_EQ(*resource, 0);
}

// Records its name when it goes.
struct Goes {
    Trace& T;
    const char* Name;
    ~Goes() { T.push_back(Name); }
};

Routine InnerHolding(Trace& t) {
    const Goes inner{t, "inner local"};
    co_yield nullptr;
}

Routine OuterHolding(Trace& t) {
    const Goes outer{t, "outer local"};
    co_yield InnerHolding(t);
}

// A nested routine may wait for work that writes to the outer routine's locals (a worker job awaited
// with OnWorker): destroying the outer routine while it waits ends the nested one first.
TEST(RoutineTest, DestroyingARoutineEndsItsNestedRoutineBeforeItsOwnLocals) {
    Trace t;
    {
        Routine r = OuterHolding(t);
        ASSERT_TRUE(r.Step());
    }
    EXPECT_EQ(t, (Trace{"inner local", "outer local"}));
    t.clear();
    Routine replaced = OuterHolding(t);
    ASSERT_TRUE(replaced.Step());
    // Move assignment destroys the old frame by the same path as the destructor, so the order must
    // match.
    replaced = Routine();
    EXPECT_EQ(t, (Trace{"inner local", "outer local"}));
}

Routine EveryWait(Trace& t, AsyncJob& job, std::future<int>& future) {
    co_yield nullptr;
    co_yield WaitForEndOfFrame{};
    co_yield WaitForSeconds{1000.0};
    co_yield job;
    t.push_back("job done");
    co_yield future;
    t.push_back("future " + std::to_string(future.get()));
    co_yield WaitUntil{[] { return true; }};
    co_yield Inner(t, 2);
}

// The job cannot end before the other thread opens the latch, and the future has no value before
// then either; the wait of 1000 seconds passes at once.
TEST(RoutineTest, RunToCompletionPassesFrameWaitsAndBlocksOnWorkerWork) {
    std::latch release(1);
    auto job = std::make_shared<VoidAsyncJob>([&] { release.wait(); });
    std::promise<int> promise;
    std::future<int> future = promise.get_future();
    Trace t;
    job->Start();
    std::thread worker([&] {
        release.count_down();
        promise.set_value(42);
    });
    RunToCompletion(EveryWait(t, *job, future));
    worker.join();
    EXPECT_EQ(t, (Trace{"job done", "future 42", "inner1", "inner2"}));
}

Routine WaitingOnAFrameCondition(bool& flag) {
    co_yield WaitUntil{[&] { return flag; }};
}

TEST(RoutineTest, RunToCompletionRefusesToWaitForAConditionOnlyLaterFramesCanMeet) {
    bool flag = false;
    EXPECT_THROW(RunToCompletion(WaitingOnAFrameCondition(flag)), base::InvalidOperationError);
    // With the flag set the wait is ready when first asked, so the missing Block does not matter.
    flag = true;
    EXPECT_NO_THROW(RunToCompletion(WaitingOnAFrameCondition(flag)));
}

TEST(RoutineTest, AsRoutineWaitsForTheFutureAndRaisesItsError) {
    std::promise<void> ok;
    Routine r = AsRoutine(ok.get_future());
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(r.Pending().Kind, YieldKind::Until);
    EXPECT_FALSE(r.Pending().IsReady());
    ok.set_value();
    EXPECT_TRUE(r.Pending().IsReady());
    EXPECT_FALSE(r.Step());

    std::promise<void> failing;
    Routine f = AsRoutine(failing.get_future().share());
    EXPECT_TRUE(f.Step());
    // The error sits in the future until the next step, where get raises it inside the routine.
    failing.set_exception(std::make_exception_ptr(std::runtime_error("download failed")));
    EXPECT_THROW(f.Step(), std::runtime_error);
}

}  // namespace
}  // namespace qzr::core
