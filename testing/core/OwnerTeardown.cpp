/*
 * Destroys an object while its jobs are still queued on the shared pool or have already begun
 * there. Signals and latches hold the pool, or the jobs that have begun, at the wanted moment, and
 * a JobScope probe records what happens meanwhile. Both checks drain the pool before they return,
 * because the probe's functions refer to variables on their stack.
 */
#include "testing/core/OwnerTeardown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>

#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/JobScope.h"

namespace qzr::testing {
namespace {

using namespace std::chrono_literals;

core::CustomThreadPool& Pool() {
    return core::CustomThreadPool::Shared();
}

// A flag that threads wait on.
struct Signal {
    std::mutex lock;
    std::condition_variable changed;
    bool set = false;

    // Notifying under the lock keeps a waiter from returning, and perhaps destroying the Signal,
    // before notify_all is done.
    void Set() {
        std::lock_guard guard(lock);
        set = true;
        changed.notify_all();
    }
    void Wait() {
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return set; });
    }
    bool WaitFor(std::chrono::milliseconds time) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, time, [this] { return set; });
    }
    bool IsSet() {
        std::lock_guard guard(lock);
        return set;
    }
};

// Removes the probe again however the test ends.
struct ProbeGuard {
    explicit ProbeGuard(core::JobScope::Probe probe) { core::JobScope::SetProbe(std::move(probe)); }
    ~ProbeGuard() { core::JobScope::SetProbe({}); }
};

}  // namespace

// Shared with the work items, since one may still be leaving Wait when the BusyPool itself is
// gone.
struct BusyPool::Gate {
    explicit Gate(std::ptrdiff_t slots) : started(slots) {}
    std::latch started;
    Signal release;
};

BusyPool::BusyPool() : _gate(std::make_shared<Gate>(Pool().ThreadLimit())) {
    for (std::int32_t i = 0; i < Pool().ThreadLimit(); ++i) {
        Pool().EnqueueWorkItem([gate = _gate] {
            gate->started.count_down();
            gate->release.Wait();
        });
    }
    _gate->started.wait();
}

BusyPool::~BusyPool() {
    Release();
}

void BusyPool::Release() {
    _gate->release.Set();
}

// Must not be called from a pool job: it would hold a slot itself, so the items could never all
// run together. With a limit of 8, the latch counts 8 items and the caller, 9 in all.
void DrainPool() {
    // At most ThreadLimit items run at once and they start in queue order: once as many items as that all
    // run together, every item queued before them has ended.
    auto barrier = std::make_shared<std::latch>(Pool().ThreadLimit() + 1);
    for (std::int32_t i = 0; i < Pool().ThreadLimit(); ++i) {
        Pool().EnqueueWorkItem([barrier] { barrier->arrive_and_wait(); });
    }
    barrier->arrive_and_wait();
}

void DestroyWhileQueued(const std::function<void()>& start, const std::function<void()>& destroy) {
    std::atomic<bool> destroyed{false};
    std::atomic<int> begunAfter{0};
    ProbeGuard probe({[&] {
                          if (destroyed) {
                              ++begunAfter;
                          }
                      },
                      {}});
    {
        BusyPool busy;
        start();
        destroy();
        // Set before the BusyPool goes at the end of the block, so that a job which begins after
        // that release is counted. Until then every slot is held, so destroy must not wait for a
        // queued job to run.
        destroyed = true;
    }
    DrainPool();
    EXPECT_EQ(begunAfter.load(), 0) << "a job of the destroyed owner began after it was gone";
}

void DestroyWhileRunning(const std::function<void()>& start, const std::function<void()>& step,
                         const std::function<void()>& destroy) {
    Signal begun;
    Signal release;
    std::atomic<bool> waited{false};
    ProbeGuard probe({[&] {
                          // Jobs that begin after the release pass straight through.
                          if (!release.IsSet()) {
                              begun.Set();
                              release.Wait();
                          }
                      },
                      [&] {
                          waited = true;
                          release.Set();
                      }});
    start();
    // Gives up after 2000 waits of 5 ms, about 10 s plus the time spent in step.
    for (int frame = 0; frame < 2000 && !begun.WaitFor(5ms); ++frame) {
        step();
    }
    if (!begun.IsSet()) {
        // Lets a job that begins late pass, so that the drain cannot hang on it.
        release.Set();
        DrainPool();
        FAIL() << "the owner started no job of its scope";
    }
    destroy();
    // An owner that did not wait leaves its job held here: let it go, then wait for it.
    release.Set();
    DrainPool();
    EXPECT_TRUE(waited) << "the owner went without waiting for its running job";
}

}  // namespace qzr::testing
