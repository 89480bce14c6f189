#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "core/jobs/JobScope.h"

namespace qzr::core {

class CustomThreadPool;

// Work that takes long and touches neither the scene nor the user interface: `Work` runs once on a thread of
// the shared worker pool. The main thread starts the job and polls IsDone (a step routine may simply
// `co_yield job`); the done flag is the only hand-over, so results written by Work are visible once IsDone
// reads true. A job object is used for one run.
//
// A job owned by a std::shared_ptr is kept alive by its run; any other job must outlive its run (its
// destructor skips a run that has not begun and waits for one in progress, but by then the derived part is
// already gone). A job that uses its owner starts through the owner's JobScope, which keeps it from
// running once the owner goes.
class AsyncJob : public std::enable_shared_from_this<AsyncJob> {
public:
    AsyncJob() = default;
    AsyncJob(const AsyncJob&) = delete;
    AsyncJob& operator=(const AsyncJob&) = delete;
    virtual ~AsyncJob();

    // Clears the done flag and queues the work on the shared pool; returns at once.
    void Start();
    // True once the work has ended, whether it succeeded or failed.
    bool IsDone() const;
    // Blocks the calling thread until the work has ended. Only for drivers that run a routine to its end at
    // once; work on the pool never needs the main thread, so this cannot wait for ever on a frame.
    void WaitUntilDone() const;
    // Runs the work at once on the calling thread, as a run on the pool would (a failure is logged, the
    // job is done after). For drivers that run one short job after another, such as the fuzz targets,
    // where a thread for each would cost more than the work.
    void RunOnThisThread();
    // The end of each later run wakes who runs the frames (ExecutionController::Wake): for a job that a job
    // or routine waits for with a WaitUntil, which is no work for the frames until it holds.
    void WakeFramesWhenDone() { _state->wakeFrames.store(true); }

    // The pool every job runs on; made on first use.
    static CustomThreadPool& ThreadPool();

protected:
    virtual void Work() = 0;

private:
    friend class JobScope;
    // Start within a scope: the work is skipped when the scope has stopped by the time the run begins.
    void Start(std::shared_ptr<JobScope::State> scope);

    // Shared with the queued run, so the run can still signal after an unowned job has been destroyed.
    struct State {
        std::atomic<bool> isDone{false};
        std::atomic<int> pendingRuns{0};
        std::atomic<bool> abandoned{false};
        std::atomic<bool> wakeFrames{false};
    };
    static void Run(AsyncJob& job, State& state, JobScope::State* scope);

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// A job made from one action; the action's closure carries its outputs. A failure is logged, not passed on,
// and the job still counts as done.
class VoidAsyncJob final : public AsyncJob {
public:
    explicit VoidAsyncJob(std::function<void()> functionToExecute);

protected:
    void Work() override;

private:
    std::function<void()> _functionToExecute;
};

}  // namespace qzr::core
