/*
 * Counts the jobs of a scope in and out of a shared state and lets the owner wait until the count
 * is back at zero. One mutex guards the stop flag and the count together, so a run is either
 * refused or waited for. Probes are called with no lock held.
 */
#include "core/jobs/JobScope.h"

#include <utility>

#include "core/jobs/AsyncJob.h"

namespace qzr::core {
namespace {

std::mutex gProbeLock;
JobScope::Probe gProbe;

// Copies the callback under the lock and calls nothing itself, so a callback may call SetProbe
// without a deadlock.
std::function<void()> ProbeCall(std::function<void()> JobScope::Probe::*member) {
    std::lock_guard lock(gProbeLock);
    return gProbe.*member;
}

}  // namespace

JobScope::JobScope() : _state(std::make_shared<State>()) {}

JobScope::~JobScope() {
    StopAndWait();
}

std::shared_ptr<AsyncJob> JobScope::Start(std::function<void()> work) {
    auto job = std::make_shared<VoidAsyncJob>(std::move(work));
    Start(job);
    return job;
}

void JobScope::Start(const std::shared_ptr<AsyncJob>& job) {
    job->Start(_state);
}

void JobScope::StopAndWait() {
    std::unique_lock lock(_state->_lock);
    _state->_stopped = true;
    if (_state->_running == 0) {
        return;
    }
    // Unlocked for the probe, since jobs need the mutex in Leave to end; wait checks the count
    // again after relocking.
    lock.unlock();
    if (auto probe = ProbeCall(&Probe::WaitBegins)) {
        probe();
    }
    lock.lock();
    _state->_changed.wait(lock, [this] { return _state->_running == 0; });
}

bool JobScope::IsStopping() const {
    std::lock_guard lock(_state->_lock);
    return _state->_stopped;
}

std::int32_t JobScope::RunningCount() const {
    std::lock_guard lock(_state->_lock);
    return _state->_running;
}

void JobScope::SetProbe(Probe probe) {
    std::lock_guard lock(gProbeLock);
    gProbe = std::move(probe);
}

bool JobScope::State::Enter() {
    {
        std::lock_guard lock(_lock);
        if (_stopped) {
            return false;
        }
        ++_running;
    }
    if (auto probe = ProbeCall(&Probe::JobBegins)) {
        probe();
    }
    return true;
}

void JobScope::State::Leave() {
    std::lock_guard lock(_lock);
    --_running;
    _changed.notify_all();
}

}  // namespace qzr::core
