#pragma once

#include <functional>
#include <memory>

namespace qzr::testing {

// Holds every slot of the shared worker pool with a job that waits, so that work queued meanwhile stays
// queued until Release (or the destructor). Made once the pool's earlier work has let every slot go.
class BusyPool {
public:
    BusyPool();
    ~BusyPool();
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;
    void Release();

private:
    struct Gate;
    std::shared_ptr<Gate> _gate;
};

// Returns once everything queued on the shared worker pool before the call has ended.
void DrainPool();

// The two moments at which an owner of worker jobs may go. `start` makes the owner queue its work (for a
// component, stepping a frame or two); `step` advances it one frame more where a job begins only after
// a few frames; `destroy` destroys the owner on this thread.
//
// DestroyWhileQueued runs start while the pool is busy, so the owner's jobs wait in the queue, destroys
// the owner, lets the pool run and waits for it: a job that still runs then runs on a destroyed owner
// (the sanitizer builds report it) and fails the test when it is a job of the owner's scope.
void DestroyWhileQueued(const std::function<void()>& start, const std::function<void()>& destroy);

// DestroyWhileRunning holds the first job of any scope as it begins, destroys the owner meanwhile and lets
// the job go once the owner waits for it. Fails when no job began, or when the destruction ended without
// waiting for the running job.
void DestroyWhileRunning(const std::function<void()>& start, const std::function<void()>& step,
                         const std::function<void()>& destroy);

}  // namespace qzr::testing
