/*
 * Runs jobs and routines on a live ExecutionController frame by frame and checks which step ran in
 * which frame. Steps push strings into a shared trace, and the tests compare it after a known
 * number of frames. Jobs wrap a lambda that returns a Routine and enter through EnqueueJob or
 * Post; routines enter through the static start calls, which reach the executor made last, in most
 * tests the fixture's. FrameDriver supplies the frames and the clock, while latches hold worker
 * threads back where a test needs their work to be still pending.
 */
#include "core/jobs/ExecutionController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/FrameDriver.h"
#include "testing/core/OneStepJob.h"

namespace qzr::core {
namespace {

using Trace = std::vector<std::string>;

// The flags are plain bools without a lock, so the tests set them on the main thread only, between
// frames or from within a step. Worker threads just hand the shared pointer over.
class TestJob : public IExecutable {
public:
    explicit TestJob(std::function<Routine(TestJob&)> body) : _body(std::move(body)) {}

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    Routine Execute() override {
        // Counted before the body is called, so a body that throws instead of returning a routine
        // still counts as a call.
        ++executeCalls;
        return _body(*this);
    }

    bool HandlesAbort() const override { return handlesAbort; }

    int executeCalls = 0;
    bool handlesAbort = false;

private:
    // Owns the closure the routine was made from. A coroutine lambda reads its captures through
    // the closure, not from its own frame, so the closure must live as long as the routine does;
    // the executor keeps the job beside its routine, which keeps this member alive too.
    std::function<Routine(TestJob&)> _body;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

// Adds nothing but a dynamic type of its own, so that the test for a forbidden yield can look for
// this class's name in the logged message.
class YieldingJob final : public TestJob {
public:
    using TestJob::TestJob;
};

// Takes count + 1 advances to end: with count 2 the trace gets name1, name2 and, on the third
// advance, "name end". With count 0 the first advance pushes " end" and finishes. `name` is taken
// by value because the coroutine frame must own it across yields; `t` is a reference and has to
// outlive the routine.
Routine Steps(Trace& t, std::string name, int count) {
    for (int i = 1; i <= count; ++i) {
        t.push_back(name + std::to_string(i));
        co_yield nullptr;
    }
    t.push_back(name + " end");
}

// Member order matters: `frames` is built from `executor` and so follows it, and the log capture
// comes first so that it is in place before the executor is made and goes away after it.
class ExecutionControllerTest : public ::testing::Test {
protected:
    testing::ScopedLogCapture log;
    ExecutionController executor;
    testing::FrameDriver frames{executor};
    Trace t;

    std::shared_ptr<TestJob> Job(std::string name, int count) {
        // `name` and `count` are copied into the closure, since the routine is made only when the
        // executor calls Execute, long after this call has returned. The trace is reached through
        // `this`, so the job's steps must not run after the fixture is gone.
        return std::make_shared<TestJob>([this, name, count](TestJob&) { return Steps(t, name, count); });
    }
};

// The class-wide calls reach an executor only while one lives, and then the one made last.
TEST(ExecutionControllerInstanceTest, TheClassWideCallsReachTheExecutorMadeLastWhileItLives) {
    Trace t;
    EXPECT_FALSE(ExecutionController::Post(std::make_shared<testing::OneStepJob>()));
    {
        ExecutionController first;
        {
            ExecutionController executor;
            const auto job = std::make_shared<testing::OneStepJob>();
            EXPECT_TRUE(ExecutionController::Post(job));
            // Stepping `first` before `executor` shows that the two queues are separate: were they
            // shared, the job would be taken and stepped here.
            first.Step();
            EXPECT_FALSE(job->Stepped) << "the executor made first does not get it";
            executor.Step();
            EXPECT_TRUE(job->Stepped);
            const RoutineHandle handle = ExecutionController::StartRoutine(Steps(t, "r", 3));
            EXPECT_TRUE(executor.IsRunning(handle));
            // Each executor counts its routine ids for itself, starting from 1. This check holds
            // because `first` has started no routine; a handle says nothing about which executor
            // it came from.
            EXPECT_FALSE(first.IsRunning(handle));
            ExecutionController::StopRoutine(handle);
            EXPECT_FALSE(executor.IsRunning(handle));
        }
    }
    EXPECT_FALSE(ExecutionController::Post(std::make_shared<testing::OneStepJob>()));
}

TEST(ExecutionControllerInstanceTest, StartingARoutineWithoutAnExecutorWarnsAndStartsNothing) {
    testing::ScopedLogCapture log;
    Trace t;
    // The Steps coroutine is created here but its body does not run until someone steps it, which
    // is why the trace stays empty when the start is turned down.
    RoutineHandle handle = ExecutionController::StartRoutine(Steps(t, "r", 1));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(log->Count(LogLevel::Warning, "Can't start coroutine. ExecutionController is destroyed."), 1);
    ExecutionController::StopCoroutine(handle);  // harmless
}

TEST_F(ExecutionControllerTest, JobStartsAtTheNextStepAndAdvancesOneStepPerFrameUntilItEnds) {
    auto job = Job("a", 2);
    executor.EnqueueJob(job);
    EXPECT_EQ(job->executeCalls, 0);

    frames.RunFrame();
    EXPECT_EQ(job->executeCalls, 1);
    EXPECT_EQ(t, (Trace{"a1"}));
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"a1", "a2"}));
    EXPECT_FALSE(job->IsFinished());
    // Two yields need three frames: the second leaves the routine suspended after "a2", and only
    // the third advance runs past the loop, pushes "a end" and lets the executor see that the job
    // is over. It is dropped within that same frame.
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"a1", "a2", "a end"}));
    EXPECT_TRUE(job->IsFinished());
    EXPECT_EQ(executor.JobCount(), 0u);
    EXPECT_EQ(frames.FramesRun(), 3);
    // Further frames show that a finished job is neither stepped nor executed again.
    frames.RunFrames(2);
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(job->executeCalls, 1);
}

TEST_F(ExecutionControllerTest, QueuedJobsAlreadyRunningFinishedOrQueuedTwiceStartOnce) {
    auto running = Job("running", 1);
    running->SetIsRunning(true);
    auto finished = Job("finished", 1);
    finished->SetIsFinished(true);
    auto twice = Job("twice", 1);
    executor.EnqueueJob(running);
    executor.EnqueueJob(finished);
    executor.EnqueueJob(twice);
    // The same job is in the queue twice when the frame begins. The first entry starts it, and the
    // second must find it already started, or two routines would push "twice1" each.
    executor.EnqueueJob(twice);
    executor.EnqueueJob(nullptr);

    frames.RunFrame();
    EXPECT_EQ(running->executeCalls, 0);
    EXPECT_EQ(finished->executeCalls, 0);
    EXPECT_EQ(twice->executeCalls, 1);
    EXPECT_EQ(t, (Trace{"twice1"}));
}

TEST_F(ExecutionControllerTest, JobThatSetsIsFinishedItselfIsDroppedBeforeItsNextStep) {
    auto job = std::make_shared<TestJob>([this](TestJob& self) -> Routine {
        t.push_back("step1");
        // The flag is set in frame 1, during the step. Frame 2 drops finished jobs before it
        // advances the kept ones, so the routine is never resumed past its yield.
        self.SetIsFinished(true);
        co_yield nullptr;
        t.push_back("step2");
    });
    executor.EnqueueJob(job);
    frames.RunFrames(3);
    EXPECT_EQ(t, (Trace{"step1"}));
    EXPECT_EQ(executor.JobCount(), 0u);
}

TEST_F(ExecutionControllerTest, AbortedJobTakesNoFurtherStepAndCountsAsFinished) {
    auto resource = std::make_shared<int>(0);
    auto job = std::make_shared<TestJob>([this, resource](TestJob&) -> Routine {
        // A copy held in the coroutine frame makes the count 3 while the job runs: the test's, the
        // closure's and this one. Its fall to 2 proves that the routine was destroyed although the
        // test still holds the job.
        auto held = resource;
        for (;;) {
            t.push_back("step");
            co_yield nullptr;
        }
    });
    executor.EnqueueJob(job);
    frames.RunFrames(2);
    job->SetAbort(true);
    frames.RunFrames(2);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_EQ(executor.JobCount(), 0u);
    EXPECT_EQ(resource.use_count(), 2);  // the routine's copy is gone; the job's closure still holds one
}

TEST_F(ExecutionControllerTest, JobThatHandlesAbortItselfIsSteppedOnUntilItsRoutineEnds) {
    auto job = std::make_shared<TestJob>([this](TestJob& self) -> Routine {
        while (!self.Abort()) {
            t.push_back("work");
            co_yield nullptr;
        }
        t.push_back("winding down");
        co_yield nullptr;
        t.push_back("done");
    });
    job->handlesAbort = true;
    executor.EnqueueJob(job);
    frames.RunFrame();
    job->SetAbort(true);
    frames.RunFrame();
    EXPECT_FALSE(job->IsFinished());
    // The first of these frames resumes after the winding-down yield, pushes "done" and ends the
    // routine; the second shows that nothing follows.
    frames.RunFrames(2);
    EXPECT_EQ(t, (Trace{"work", "winding down", "done"}));
    EXPECT_TRUE(job->IsFinished());
    EXPECT_EQ(executor.JobCount(), 0u);
}

TEST_F(ExecutionControllerTest, JobYieldingAnythingButNullptrIsLoggedAndDropped) {
    auto job = std::make_shared<YieldingJob>([this](TestJob&) -> Routine {
        t.push_back("step1");
        co_yield WaitForSeconds{1.0};
        t.push_back("step2");
    });
    executor.EnqueueJob(job);
    frames.RunFrames(3);
    EXPECT_EQ(t, (Trace{"step1"}));
    EXPECT_EQ(log->Count(LogLevel::Error,
                         "IExecutable.Execute may only yield null values. "
                         "qzr::core::(anonymous namespace)::YieldingJob"),
              1);
    EXPECT_TRUE(job->IsFinished());
}

TEST_F(ExecutionControllerTest, FailingStepOrExecuteIsLoggedTheJobDroppedAndOthersGoOn) {
    // A coroutine, because of its co_yield: it passes frame 1 and throws from its second advance,
    // in frame 2.
    auto failingStep = std::make_shared<TestJob>([](TestJob&) -> Routine {
        co_yield nullptr;
        throw std::runtime_error("lookup failed");
    });
    // No co_yield or co_return here, so this lambda is an ordinary function and throws out of
    // Execute itself, before any routine exists. That is a different path from a step that throws,
    // and both must end in a logged, finished job.
    auto failingExecute =
        std::make_shared<TestJob>([](TestJob&) -> Routine { throw std::runtime_error("no routine"); });
    auto healthy = Job("ok", 3);
    executor.EnqueueJob(failingStep);
    executor.EnqueueJob(failingExecute);
    executor.EnqueueJob(healthy);

    EXPECT_TRUE(frames.RunUntil([&] { return healthy->IsFinished(); }, 10));
    // Three steps and the end make four frames, the same as without the failing neighbours; 10 is
    // only the limit that keeps RunUntil from going on forever.
    EXPECT_EQ(frames.FramesRun(), 4);
    EXPECT_EQ(log->Count(LogLevel::Error, "lookup failed"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "no routine"), 1);
    // Whoever polls the failed jobs goes on.
    EXPECT_TRUE(failingStep->IsFinished());
    EXPECT_TRUE(failingExecute->IsFinished());
    EXPECT_EQ(t, (Trace{"ok1", "ok2", "ok3", "ok end"}));
}

TEST_F(ExecutionControllerTest, JobsQueuedFromWorkerThreadsAllRunOnTheMainThreadAtTheNextStep) {
    constexpr int kThreads = 8;
    constexpr int kJobsPerThread = 50;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::shared_ptr<TestJob>> jobs(kThreads * kJobsPerThread);
    // A plain int is enough because the jobs' bodies run on the main thread, one after another;
    // the workers only queue.
    int onMainThread = 0;
    for (auto& job : jobs) {
        job = std::make_shared<TestJob>([&](TestJob&) -> Routine {
            onMainThread += std::this_thread::get_id() == mainThread ? 1 : 0;
            // Without a yield the routine ends in its first step, so one frame is enough to finish
            // a job.
            co_return;
        });
    }
    // Holds the threads until all eight exist, so that their calls to EnqueueJob overlap instead
    // of running one thread after another.
    std::latch go(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            go.wait();
            for (int j = 0; j < kJobsPerThread; ++j) {
                // Each thread queues a slice of its own: thread 2, for example, takes jobs 100 to
                // 149. No job is queued twice, so the final count must be 8 * 50 = 400.
                executor.EnqueueJob(jobs[i * kJobsPerThread + j]);
            }
        });
    }
    go.count_down();
    // Joined before the frame runs, since a job queued later than the frame's start would have to
    // wait for another frame.
    for (auto& th : threads) {
        th.join();
    }
    frames.RunFrame();
    EXPECT_EQ(onMainThread, kThreads * kJobsPerThread);
    for (const auto& job : jobs) {
        EXPECT_TRUE(job->IsFinished());
    }
}

TEST_F(ExecutionControllerTest, JobQueuedDuringAStepStartsInTheNextFrame) {
    auto later = Job("later", 0);
    auto first = std::make_shared<TestJob>([&](TestJob&) -> Routine {
        t.push_back("first");
        // This runs while jobs are being stepped, after the frame has already started the queued
        // ones, so `later` stays in the queue until the next frame. With a count of 0 it then ends
        // in its first step.
        executor.EnqueueJob(later);
        co_return;
    });
    executor.EnqueueJob(first);
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"first"}));
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"first", "later end"}));
}

TEST_F(ExecutionControllerTest, RoutineRunsItsFirstStepAtOnceThenOneStepPerFrame) {
    // The first step belongs to this call, so a count of 2 is over after two frames, where a job
    // with the same count needs three.
    RoutineHandle handle = ExecutionController::StartCoroutine(Steps(t, "r", 2));
    EXPECT_TRUE(handle);
    EXPECT_EQ(t, (Trace{"r1"}));
    EXPECT_TRUE(executor.IsRunning(handle));
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"r1", "r2"}));
    frames.RunFrame();
    EXPECT_EQ(t.back(), "r end");
    EXPECT_FALSE(executor.IsRunning(handle));
    EXPECT_EQ(executor.RoutineCount(), 0u);
}

Routine Outer(Trace& t) {
    t.push_back("outer start");
    // Yielding a routine hands the following steps to it. Its first step runs in the same advance
    // as this yield, and the advance that ends it also resumes this one, so nesting costs no extra
    // frame at either side.
    co_yield Steps(t, "inner", 2);
    t.push_back("outer resumed");
}

TEST_F(ExecutionControllerTest, NestedRoutineRunsFrameByFrameBeforeTheOuterResumes) {
    ExecutionController::StartStepRoutine(Outer(t));
    // The first entry is what the start itself ran, before any frame.
    std::vector<Trace> perFrame{t};
    for (int i = 0; i < 3; ++i) {
        t.clear();
        frames.RunFrame();
        perFrame.push_back(t);
    }
    EXPECT_EQ(perFrame, (std::vector<Trace>{
                            {"outer start", "inner1"}, {"inner2"}, {"inner end", "outer resumed"}, {}}));
}

Routine Waits(Trace& t) {
    co_yield WaitForEndOfFrame{};
    t.push_back("end of frame " + std::to_string(Time::FrameCount()));
    co_yield WaitForSeconds{1.0};
    t.push_back("after wait at " + std::to_string(Time::UnscaledTime()));
}

TEST_F(ExecutionControllerTest, EndOfFrameAndTimedWaitsAreHonoured) {
    frames.RunFrame();  // frame 1, t = 0.25
    ExecutionController::StartRoutine(Waits(t));
    EXPECT_TRUE(t.empty());
    frames.RunFrame();  // frame 2 ends: resumes, then waits 1 s from 0.5
    EXPECT_EQ(t, (Trace{"end of frame 2"}));
    frames.RunFrames(3);  // 0.75, 1.0, 1.25
    EXPECT_EQ(t.size(), 1u);
    // The wait began at 0.5 and is due at 1.5, and a frame at exactly that time resumes it.
    // Multiples of 0.25 are exact in binary, so no rounding can shift it by a frame.
    frames.RunFrame();  // 1.5
    EXPECT_EQ(t.back(), "after wait at 1.500000");
}

TEST_F(ExecutionControllerTest, StoppedRoutineTakesNoFurtherStepEvenWhenItStopsItself) {
    RoutineHandle other = ExecutionController::StartRoutine(Steps(t, "other", 10));
    RoutineHandle self;
    // The handle is passed by reference because it is assigned only after StartRoutine returns,
    // and the first step runs before that. The yield after "self1" puts the use of `me` into a
    // later frame, when `self` is set.
    self = ExecutionController::StartRoutine([](Trace& t, RoutineHandle& me) -> Routine {
        t.push_back("self1");
        co_yield nullptr;
        // Stopping does not cut the running step short: "self2" is still pushed, and the routine
        // ends at the yield that follows.
        ExecutionController::StopRoutine(me);
        t.push_back("self2");
        co_yield nullptr;
        t.push_back("self3");
    }(t, self));
    frames.RunFrame();
    ExecutionController::StopCoroutine(other);
    frames.RunFrames(2);
    EXPECT_EQ(t, (Trace{"other1", "self1", "other2", "self2"}));
    EXPECT_EQ(executor.RoutineCount(), 0u);
}

TEST_F(ExecutionControllerTest, ErrorInARoutineStepEndsItAndIsLogged) {
    // The lambda captures nothing and gets the trace as a parameter, because the closure is a
    // temporary that is gone before the second step, while parameters live in the coroutine frame.
    RoutineHandle handle = ExecutionController::StartRoutine([](Trace& t) -> Routine {
        t.push_back("before");
        co_yield nullptr;
        throw std::runtime_error("routine broke");
    }(t));
    RoutineHandle failsAtOnce = ExecutionController::StartRoutine([]() -> Routine {
        throw std::runtime_error("broke at once");
        // Never reached, but it makes the lambda a coroutine. Without it the error would leave the
        // lambda before StartRoutine is even called.
        co_return;
    }());
    // A handle that is not empty says that the routine was started, not that it still runs; this
    // one ended within the call.
    EXPECT_TRUE(failsAtOnce);
    EXPECT_FALSE(executor.IsRunning(failsAtOnce));
    frames.RunFrames(2);
    EXPECT_FALSE(executor.IsRunning(handle));
    EXPECT_EQ(log->Count(LogLevel::Error, "routine broke"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "broke at once"), 1);
}

TEST_F(ExecutionControllerTest, FailingWaitConditionEndsItsRoutineOnly) {
    RoutineHandle failing = ExecutionController::StartRoutine([]() -> Routine {
        // The condition throws, not the routine's body, so the error arises where the executor
        // asks whether the wait is over. The other routine must still get its step in that frame.
        co_yield WaitUntil{[]() -> bool { throw std::runtime_error("condition broke"); }};
    }());
    ExecutionController::StartRoutine(Steps(t, "other", 1));
    frames.RunFrame();
    EXPECT_FALSE(executor.IsRunning(failing));
    EXPECT_EQ(log->Count(LogLevel::Error, "condition broke"), 1);
    EXPECT_EQ(t, (Trace{"other1", "other end"}));
}

TEST_F(ExecutionControllerTest, RoutineStartedInsideAStepDoesNotStepAgainInThatFrame) {
    ExecutionController::StartRoutine([](Trace& t) -> Routine {
        co_yield nullptr;
        // The child is added while the executor goes through its routines. Its first step runs
        // inside this call, so another one in the same pass would put "child2" into frame 1.
        ExecutionController::StartRoutine(Steps(t, "child", 2));
    }(t));
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"child1"}));
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"child1", "child2"}));
}

TEST_F(ExecutionControllerTest, RoutineStartedByAJobStepTakesOneStepInItsFirstFrame) {
    auto job = std::make_shared<TestJob>([this](TestJob&) -> Routine {
        // Jobs step before routines, so the child is already there when the routines' turn comes
        // in this frame. It must be passed over, having had its step here.
        ExecutionController::StartRoutine(Steps(t, "child", 3));
        co_return;
    });
    executor.EnqueueJob(job);
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"child1"}));
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"child1", "child2"}));
}

TEST_F(ExecutionControllerTest, RoutineWaitingOnAWorkerJobResumesInTheFirstFrameAfterItIsDone) {
    std::latch release(1);
    auto job = std::make_shared<VoidAsyncJob>([&] { release.wait(); });
    ExecutionController::StartRoutine([](Trace& t, std::shared_ptr<VoidAsyncJob> job) -> Routine {
        job->Start();
        co_yield job;
        t.push_back("job done");
    }(t, job));
    frames.RunFrames(3);
    EXPECT_TRUE(t.empty());
    release.count_down();
    // Waits until the worker's end is visible, so that the single frame below is sure to see it
    // and the test does not race the thread.
    job->WaitUntilDone();
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"job done"}));
}

TEST_F(ExecutionControllerTest, WorkForTheNextFrameIsAJobOrARoutineThatGoesOnOrWaitsForAWorker) {
    EXPECT_FALSE(executor.HasWorkForNextFrame());
    std::latch release(1);
    auto worker = std::make_shared<VoidAsyncJob>([&] { release.wait(); });
    worker->Start();
    const struct {
        const char* wait;
        std::function<Routine()> routine;
        bool work;
    } cases[] = {
        {"next frame", [] { return [](int) -> Routine { co_yield nullptr; }(0); }, true},
        {"a worker job",
         [&] { return [](std::shared_ptr<VoidAsyncJob> j) -> Routine { co_yield j; }(worker); }, true},
        {"seconds", [] { return [](int) -> Routine { co_yield WaitForSeconds{5.0}; }(0); }, false},
        {"a condition", [] { return [](int) -> Routine { co_yield WaitUntil{[] { return false; }}; }(0); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        const RoutineHandle handle = ExecutionController::StartRoutine(c.routine());
        EXPECT_EQ(executor.HasWorkForNextFrame(), c.work);
        // Stopping the routine brings the executor back to no work, so each case is measured
        // alone.
        ExecutionController::StopRoutine(handle);
        EXPECT_FALSE(executor.HasWorkForNextFrame());
    }
    // A queued job, from the moment it is queued until it has finished.
    executor.EnqueueJob(std::make_shared<TestJob>([](TestJob&) -> Routine { co_yield nullptr; }));
    EXPECT_TRUE(executor.HasWorkForNextFrame());
    // The first frame runs up to the yield, the second runs the routine to its end, and the third
    // is spare.
    frames.RunFrames(3);
    EXPECT_FALSE(executor.HasWorkForNextFrame());
    // The worker blocks on `release`, a local of this test, so it has to be let go and finished
    // before the test returns.
    release.count_down();
    worker->WaitUntilDone();
}

TEST_F(ExecutionControllerTest, AJobWaitingForItsOwnConditionIsNoWorkUntilItHoldsAndThenGoesOn) {
    bool ready = false;
    bool aborted = false;
    auto job = std::make_shared<TestJob>([&](TestJob&) -> Routine {
        t.push_back("start");
        co_yield WaitUntil{[&] { return ready; }};
        t.push_back("after");
        co_yield nullptr;
        t.push_back("end");
    });
    executor.EnqueueJob(job);
    frames.RunFrame();
    frames.RunFrames(3);
    EXPECT_EQ(t, (Trace{"start"}));
    EXPECT_FALSE(executor.HasWorkForNextFrame());
    // No frame runs between this line and the next check, so HasWorkForNextFrame has to evaluate
    // the condition itself and cannot go by the answer of the last step.
    ready = true;
    // A condition that holds makes the next frame one with work, so it follows at once.
    EXPECT_TRUE(executor.HasWorkForNextFrame());
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"start", "after"}));
    frames.RunFrames(2);
    EXPECT_EQ(t, (Trace{"start", "after", "end"}));
    EXPECT_TRUE(job->IsFinished());
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);

    // An abort ends a waiting job before its condition holds, and is work until then.
    auto waiting = std::make_shared<TestJob>([&](TestJob&) -> Routine {
        co_yield WaitUntil{[] { return false; }};
        aborted = true;
    });
    executor.EnqueueJob(waiting);
    frames.RunFrames(2);
    EXPECT_FALSE(executor.HasWorkForNextFrame());
    waiting->SetAbort(true);
    EXPECT_TRUE(executor.HasWorkForNextFrame());
    frames.RunFrame();
    EXPECT_TRUE(waiting->IsFinished());
    EXPECT_FALSE(aborted);
    EXPECT_FALSE(executor.HasWorkForNextFrame());
}

TEST_F(ExecutionControllerTest, AJobPostedFromAnotherThreadWakesWhoRunsTheFramesOnce) {
    // Atomic because the handler runs on whichever thread queues the job. `owner` only lends its
    // address as a name.
    std::atomic<int> wakes = 0;
    int owner = 0;
    executor.SetWakeHandler(&owner, [&] { ++wakes; });
    std::thread poster([&] {
        EXPECT_TRUE(ExecutionController::Post(Job("posted", 1)));
        EXPECT_TRUE(ExecutionController::Post(Job("second", 1)));
    });
    poster.join();
    // The second found the queue already holding work that the frames were told of.
    EXPECT_EQ(wakes.load(), 1);
    frames.RunFrames(2);
    EXPECT_EQ(t, (Trace{"posted1", "second1", "posted end", "second end"}));
    // Queued by the frames' own steps: no wake, the frame loop sees the work itself.
    executor.EnqueueJob(std::make_shared<TestJob>([&](TestJob&) -> Routine {
        executor.EnqueueJob(Job("inner", 0));
        co_return;
    }));
    // The outer job was queued on the executor's own thread but outside a step, which does wake: 1
    // becomes 2. The inner one is queued during a step and leaves the count at 2.
    EXPECT_EQ(wakes.load(), 2);
    frames.RunFrames(2);
    EXPECT_EQ(wakes.load(), 2);
    int other = 0;
    executor.ClearWakeHandler(&other);  // not the handler's owner: nothing changes
    std::thread([&] { ExecutionController::Post(Job("third", 0)); }).join();
    EXPECT_EQ(wakes.load(), 3);
    // Empties the queue. If "third" were still in it, "fourth" would cause no wake anyway, and the
    // check below would not show that clearing the handler worked.
    frames.RunFrames(2);
    executor.ClearWakeHandler(&owner);
    std::thread([&] { ExecutionController::Post(Job("fourth", 0)); }).join();
    EXPECT_EQ(wakes.load(), 3);
    frames.RunFrames(2);
}

// A job that waits for worker work with a WaitUntil is no work for the frames; the worker's end wakes them.
TEST_F(ExecutionControllerTest, AWorkerJobThatWakesTheFramesWhenDoneWakesThemOnceItIsDone) {
    std::atomic<int> wakes = 0;
    int owner = 0;
    executor.SetWakeHandler(&owner, [&] { ++wakes; });
    std::latch release(1);
    auto work = std::make_shared<VoidAsyncJob>([&] { release.wait(); });
    // Asked for before Start, so that the worker cannot end before the request is in place.
    work->WakeFramesWhenDone();
    work->Start();
    // The condition keeps only a raw pointer; `work` stays in scope for the whole test and keeps
    // the job alive.
    auto* w = work.get();
    executor.EnqueueJob(std::make_shared<TestJob>([&](TestJob&) -> Routine {
        while (!w->IsDone()) {
            co_yield WaitUntil{[w] { return w->IsDone(); }};
        }
        t.push_back("worker done");
    }));
    frames.RunFrames(2);
    EXPECT_FALSE(executor.HasWorkForNextFrame());
    // Queuing the job above has already called the handler, so the worker's wake is measured
    // against this count and not against zero.
    const int before = wakes.load();
    release.count_down();
    // Bounds the wait, so that a wake that never comes fails the assertion below instead of
    // hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (wakes.load() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(wakes.load(), before + 1);
    // The run wakes after it is done, so the frame it brings sees the job's end.
    EXPECT_TRUE(executor.HasWorkForNextFrame());
    frames.RunFrame();
    EXPECT_EQ(t, (Trace{"worker done"}));
    // The handler refers to `wakes`, a local, while the executor belongs to the fixture and
    // outlives the test body, so the handler must go first.
    executor.ClearWakeHandler(&owner);
}

// Uses TEST and not the fixture, because the fixture would bring a live executor with it.
TEST(ExecutionControllerPostTest, PostWithoutALiveExecutorQueuesNothing) {
    struct Job final : IExecutable {
        bool IsRunning() const override { return false; }
        void SetIsRunning(bool) override {}
        bool IsFinished() const override { return false; }
        void SetIsFinished(bool) override {}
        bool Abort() const override { return false; }
        void SetAbort(bool) override {}
        Routine Execute() override { return {}; }
    };
    EXPECT_FALSE(ExecutionController::Post(std::make_shared<Job>()));
}

TEST_F(ExecutionControllerTest, StepFromInsideAStepIsRefused) {
    ExecutionController::StartRoutine([](ExecutionController& e) -> Routine {
        // Moves the call below out of the first step, which runs inside StartRoutine, and into the
        // frame's own Step, so that the call is truly nested.
        co_yield nullptr;
        e.Step();
    }(executor));
    frames.RunFrame();
    EXPECT_EQ(log->Count(LogLevel::Error, "ExecutionController.Step may not be called from inside a step."),
              1);
}

}  // namespace
}  // namespace qzr::core
