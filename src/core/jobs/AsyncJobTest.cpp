/*
 * Checks how jobs run on a worker and on the calling thread: when they count as done, what becomes
 * of a failure, and who keeps a job alive. Where a test needs a fixed order between itself and the
 * work, it holds one of them on a latch instead of sleeping, so the result does not depend on
 * timing. Locals that the work writes are read back only once the job is done or a latch has been
 * counted down.
 */
#include "core/jobs/AsyncJob.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/jobs/CancellationToken.h"
#include "core/jobs/IteratorReturnValue.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

// Squares its input or fails: a negative input throws before Result is written, so an empty Result
// means that the work did not get to its end.
class SquareJob final : public AsyncJob {
public:
    explicit SquareJob(int input) : _input(input) {}
    std::optional<int> Result;

protected:
    void Work() override {
        if (_input < 0) {
            throw std::invalid_argument("negative input");
        }
        Result = _input * _input;
    }

private:
    int _input;
};

TEST(AsyncJobTest, ResultIsReadableOnceDoneAndTheWorkRanOffTheCallingThread) {
    std::thread::id workThread;
    auto job = std::make_shared<VoidAsyncJob>([&] { workThread = std::this_thread::get_id(); });
    EXPECT_FALSE(job->IsDone());
    job->Start();
    // Has to come before the reads below, since the lambda writes workThread through a reference
    // from another thread.
    job->WaitUntilDone();
    EXPECT_TRUE(job->IsDone());
    EXPECT_NE(workThread, std::this_thread::get_id());

    SquareJob square(7);
    square.Start();
    square.WaitUntilDone();
    EXPECT_EQ(square.Result, 49);
}

TEST(AsyncJobTest, FailingWorkIsLoggedOnceAndTheJobStillCountsAsDoneWithoutResult) {
    testing::ScopedLogCapture log;
    auto job = std::make_shared<SquareJob>(-1);
    job->Start();
    job->WaitUntilDone();
    EXPECT_FALSE(job->Result.has_value());
    EXPECT_EQ(log->Count(LogLevel::Error, "negative input"), 1);

    auto voidJob = std::make_shared<VoidAsyncJob>([] { throw std::runtime_error("action failed"); });
    voidJob->Start();
    voidJob->WaitUntilDone();
    EXPECT_EQ(log->Count(LogLevel::Error, "action failed"), 1);
}

TEST(AsyncJobTest, RunOnThisThreadEndsDoneOnTheCallingThreadAndLogsAFailure) {
    testing::ScopedLogCapture log;
    std::thread::id workThread;
    VoidAsyncJob job([&] { workThread = std::this_thread::get_id(); });
    job.RunOnThisThread();
    EXPECT_TRUE(job.IsDone());
    EXPECT_EQ(workThread, std::this_thread::get_id());

    SquareJob failing(-2);
    failing.RunOnThisThread();
    EXPECT_TRUE(failing.IsDone());
    EXPECT_FALSE(failing.Result.has_value());
    EXPECT_EQ(log->Count(LogLevel::Error, "negative input"), 1);
}

TEST(AsyncJobTest, IsDoneStaysFalseWhileTheWorkRuns) {
    std::latch release(1);
    auto job = std::make_shared<VoidAsyncJob>([&] { release.wait(); });
    job->Start();
    // The work cannot end before the count_down below, so this holds whether or not it has already
    // started.
    EXPECT_FALSE(job->IsDone());
    release.count_down();
    job->WaitUntilDone();
    EXPECT_TRUE(job->IsDone());
}

TEST(AsyncJobTest, OwnedJobIsKeptAliveByItsRunAfterTheCallerLetsGo) {
    std::latch release(1);
    std::latch finished(1);
    auto watch = std::make_shared<int>(0);
    {
        auto job = std::make_shared<VoidAsyncJob>([&release, &finished, watch] {
            release.wait();
            ++*watch;
            finished.count_down();
        });
        job->Start();
    }
    release.count_down();
    // No pointer to the job is left to call WaitUntilDone on, so the latch reports the end. It is
    // counted down after the increment, which makes the read of *watch see 1.
    finished.wait();
    EXPECT_EQ(*watch, 1);
}

TEST(AsyncJobTest, CancellationTokenStartsUnsetAndStopsWorkThatPollsIt) {
    CancellationToken token;
    EXPECT_FALSE(token.Cancel);
    std::latch started(1);
    auto job = std::make_shared<VoidAsyncJob>([&] {
        started.count_down();
        while (!token.Cancel) {
        }
    });
    job->Start();
    // Waits until the work is running, so the flag is set under a polling loop and not before the
    // job began.
    started.wait();
    token.Cancel = true;
    job->WaitUntilDone();
    EXPECT_TRUE(job->IsDone());  // the loop saw the flag and the work ended
}

TEST(AsyncJobTest, IteratorReturnValueIsEmptyUntilSet) {
    IteratorReturnValue<std::string> holder;
    EXPECT_FALSE(holder.ReturnValue.has_value());
    holder.ReturnValue = "result";
    EXPECT_EQ(holder.ReturnValue, "result");
}

}  // namespace
}  // namespace qzr::core
