/*
 * Checks that jobs run while their scope lives, are skipped once it stops, and never touch a
 * destroyed owner. The owner under test clears a flag after its scope has stopped, and its jobs
 * check that flag.
 */
#include "core/jobs/JobScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/jobs/AsyncJob.h"
#include "testing/core/OwnerTeardown.h"

namespace qzr::core {
namespace {

// A small owner of worker work: each job writes into the owner.
class Counter {
public:
    ~Counter() {
        // Must come before alive is cleared: a job still running after that would fail its check
        // in Bump.
        _jobs.StopAndWait();
        alive = false;
    }
    std::shared_ptr<AsyncJob> Bump() {
        return _jobs.Start([this] {
            EXPECT_TRUE(alive.load());
            ++count;
        });
    }
    std::atomic<bool> alive{true};
    std::atomic<int> count{0};

private:
    JobScope _jobs;
};

TEST(JobScopeTest, JobsQueuedWhenTheOwnerGoesAreDoneWithoutRunning) {
    auto counter = std::make_unique<Counter>();
    std::shared_ptr<AsyncJob> job;
    {
        testing::BusyPool busy;
        job = counter->Bump();
        counter.reset();
    }
    // The job outlives its owner through the local pointer, so the wait shows that a skipped job
    // still becomes done.
    job->WaitUntilDone();
    EXPECT_TRUE(job->IsDone());
}

TEST(JobScopeTest, JobsRunWhileTheScopeLives) {
    Counter counter;
    auto first = counter.Bump();
    auto second = counter.Bump();
    first->WaitUntilDone();
    second->WaitUntilDone();
    EXPECT_EQ(counter.count.load(), 2);
}

TEST(JobScopeTest, TheTeardownHelperSeesAnOwnerThatWaits) {
    std::unique_ptr<Counter> counter;
    auto make = [&] {
        counter = std::make_unique<Counter>();
        counter->Bump();
    };
    testing::DestroyWhileQueued(make, [&] { counter.reset(); });
    testing::DestroyWhileRunning(
        make, [] {}, [&] { counter.reset(); });
}

// A job of any kind, not only an action, runs within the scope it starts in.
class Flag final : public AsyncJob {
public:
    std::atomic<bool> ran{false};

protected:
    void Work() override { ran = true; }
};

TEST(JobScopeTest, AJobOfAStoppedScopeIsSkipped) {
    JobScope scope;
    scope.StopAndWait();
    EXPECT_TRUE(scope.IsStopping());
    auto job = std::make_shared<Flag>();
    scope.Start(job);
    job->WaitUntilDone();
    EXPECT_FALSE(job->ran.load());

    // The same kind of job runs in a live scope, so the false above comes from the stop and not
    // from Flag.
    JobScope live;
    auto other = std::make_shared<Flag>();
    live.Start(other);
    other->WaitUntilDone();
    EXPECT_TRUE(other->ran.load());
}

}  // namespace
}  // namespace qzr::core
