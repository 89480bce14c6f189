#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qzr::core {

class AsyncJob;

// The worker jobs of one owner. Every component that starts jobs on the worker pool starts them through a
// scope it holds and stops the scope before anything the jobs use goes (first thing in its destructor):
// StopAndWait skips the jobs still queued and waits for the running ones, so no job ever runs on a
// destroyed owner. Jobs of a stopped scope are done at once without running, so a routine that waits
// for one still ends. A long job polls IsStopping and returns early.
class JobScope {
public:
    JobScope();
    // Stops and waits, as StopAndWait.
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

    // Makes a job of the action and starts it in this scope.
    std::shared_ptr<AsyncJob> Start(std::function<void()> work);
    // Starts a job of any kind in this scope.
    void Start(const std::shared_ptr<AsyncJob>& job);

    // From now on no job of the scope begins; returns once those that began have ended. Called on the
    // owner's thread; a job must never wait for that thread, and must not call this on its own scope.
    void StopAndWait();
    bool IsStopping() const;
    // The jobs of the scope that are running now.
    std::int32_t RunningCount() const;

    // For tests of owners: called on the worker as any job of any scope begins (after it counts as
    // running), and on the owner's thread as a scope begins to wait for its running jobs.
    struct Probe {
        std::function<void()> JobBegins;
        std::function<void()> WaitBegins;
    };
    static void SetProbe(Probe probe);

    // What a queued run shares with the scope, so it still answers after the scope has gone.
    class State {
    public:
        // Counts a run in unless the scope stopped; a true answer must be followed by Leave.
        bool Enter();
        void Leave();

    private:
        friend class JobScope;
        mutable std::mutex _lock;
        std::condition_variable _changed;
        std::int32_t _running = 0;
        bool _stopped = false;
    };

private:
    std::shared_ptr<State> _state;
};

}  // namespace qzr::core
