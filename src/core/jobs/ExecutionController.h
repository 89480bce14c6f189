#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/jobs/IExecutable.h"
#include "core/jobs/Routine.h"

namespace qzr::core {

// Names a routine started on the executor. An empty handle (false) means nothing was started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : _id(id) {}
    std::uint64_t Id() const { return _id; }
    explicit operator bool() const { return _id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a._id == b._id; }

private:
    std::uint64_t _id = 0;
};

// The job executor. Jobs may be queued from any thread; everything else happens on the main thread, where the
// frame calls Step() once (after input, before the per-frame updates) and EndOfFrame() once at the very end.
//
// Each Step: (1) every queued job that is neither running nor finished gets Execute() called and its routine
// kept; (2) kept jobs whose IsFinished is set are dropped; (3) every kept routine advances one step. Then the
// routines that were running before the jobs stepped, and whose wait is over, advance one step; a routine a
// job starts had its first step at its start and goes on in the next frame.
//
// An aborted job ends before its next step, unless it handles Abort itself (IExecutable::HandlesAbort), in
// which case it is stepped on until its routine ends.
//
// A job step that yields anything but nullptr or WaitUntil, or that raises an error, is logged as an error
// and the job dropped. A job that ends, fails, or is aborted has IsFinished set, so that whoever polls it
// goes on.
class ExecutionController {
public:
    // The class-wide calls below (Post, Wake, StartRoutine, StopRoutine) reach the executor made last, from
    // its making until it is destroyed.
    ExecutionController();
    ~ExecutionController();
    ExecutionController(const ExecutionController&) = delete;
    ExecutionController& operator=(const ExecutionController&) = delete;

    // Callable from any thread; the job starts at the next Step.
    void EnqueueJob(std::shared_ptr<IExecutable> job);
    // Queues the job on the live executor from any thread, also one on which that executor may be going
    // away at the same time; false (and nothing queued) when there is none.
    static bool Post(std::shared_ptr<IExecutable> job);
    // Tells who runs the frames of the live executor that a condition a job or routine waits for may hold
    // now (work on a worker thread ended, say), so that the next frame comes at once. Callable from any
    // thread, also while the executor goes away.
    static void Wake();

    // Who runs the frames may be told when work arrives between them: `wake` is called, on the thread that
    // queues, when a job is queued from another thread than the executor's own or outside its step. It must
    // only hand the news on (post an event), and it is never called after ClearWakeHandler(owner) returned.
    // One handler at a time; `owner` names it.
    void SetWakeHandler(const void* owner, std::function<void()> wake);
    void ClearWakeHandler(const void* owner);

    // Runs a routine on the executor, independent of the caller's life: its first step runs at once, within
    // this call, then one step per frame (or after the wait it yields). An error in a step ends the routine
    // and is logged. When no executor exists, logs "Can't start coroutine. ExecutionController is destroyed."
    // and returns an empty handle.
    static RoutineHandle StartRoutine(Routine routine);
    static RoutineHandle StartCoroutine(Routine routine) { return StartRoutine(std::move(routine)); }
    static RoutineHandle StartStepRoutine(Routine routine) { return StartRoutine(std::move(routine)); }
    // Stops a routine early; it takes no further step. Unknown or ended handles are ignored.
    static void StopRoutine(RoutineHandle handle);
    static void StopCoroutine(RoutineHandle handle) { StopRoutine(handle); }
    // True while the routine has steps left and was not stopped.
    bool IsRunning(RoutineHandle handle) const;

    // The frame's step of jobs and routines.
    void Step();
    // Resumes routines that yielded WaitForEndOfFrame during this frame.
    void EndOfFrame();

    std::size_t JobCount() const { return _jobs.size(); }
    std::size_t RoutineCount() const;
    // Whether the next frame has work here: a job, or a routine that goes on in the next frame or waits
    // for work on a worker thread (not one that waits for time to pass, nor a job or routine that waits for a
    // condition of its own that does not hold yet).
    bool HasWorkForNextFrame() const;

private:
    struct KeptJob {
        std::shared_ptr<IExecutable> job;
        Routine routine;
        bool dropped = false;
    };
    struct RunningRoutine {
        std::uint64_t id = 0;
        Routine routine;
        double resumeAt = 0.0;
        bool ended = false;
    };

    RoutineHandle Start(Routine routine);
    void Stop(RoutineHandle handle);
    void StartQueuedJobs();
    void StepJobs();
    void StepJob(KeptJob& kept);
    bool DueInStep(const RunningRoutine& r) const;
    void Advance(RunningRoutine& r);
    void RemoveEnded();

    mutable std::mutex _queueLock;
    std::vector<std::shared_ptr<IExecutable>> _queue;
    const void* _wakeOwner = nullptr;
    std::function<void()> _wake;
    const std::thread::id _ownThread = std::this_thread::get_id();
    std::vector<KeptJob> _jobs;
    // Pointers so a routine that starts another one while it steps does not move its own record.
    std::vector<std::unique_ptr<RunningRoutine>> _routines;
    std::uint64_t _nextRoutineId = 1;
    int _iterating = 0;
};

}  // namespace qzr::core
