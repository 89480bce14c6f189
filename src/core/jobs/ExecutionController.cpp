/*
 * Runs jobs and routines step by step, frame by frame. Step first turns the queued jobs into kept
 * ones and steps them, then advances the routines whose wait is over; EndOfFrame advances those
 * that wait for the end of the frame. Jobs may be queued from other threads, but the kept jobs and
 * the routines have no lock and belong to the thread that runs the frames. While _iterating is
 * above zero, ended routines are only marked, which keeps references and indexes valid. An error
 * in a step is logged and ends just that routine or job.
 */
#include "core/jobs/ExecutionController.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <unordered_set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"
#include "core/time/Time.h"

namespace qzr::core {
namespace {

std::atomic<ExecutionController*> gInstance{nullptr};
// Held by Post while it queues on the live executor, and by the executor's destructor while it withdraws.
std::mutex gPostLock;

// A condition of its own that a routine or job waits for; false for every other wait.
bool WaitsForOwnCondition(const YieldInstruction& wait) {
    return wait.Kind == YieldKind::Until && static_cast<bool>(wait.IsReady) && !wait.Block;
}

void LogStepError(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        Logger().LogError(e.what());
    } catch (...) {
        Logger().LogError("Unknown error in a step routine");
    }
}

void MarkFinished(IExecutable& job) {
    try {
        // A throw from here would leave Step with _iterating still raised, and the next Step would
        // be refused.
        job.SetIsFinished(true);
    } catch (...) {
        LogStepError(std::current_exception());
    }
}

}  // namespace

ExecutionController::ExecutionController() {
    gInstance.store(this);
}

ExecutionController::~ExecutionController() {
    std::lock_guard lock(gPostLock);
    ExecutionController* self = this;
    // Clears the pointer only while it still names this executor, so a newer one stays registered.
    // Post queues under the same lock, so the executor cannot go away in the middle of it.
    gInstance.compare_exchange_strong(self, nullptr);
}

void ExecutionController::EnqueueJob(std::shared_ptr<IExecutable> job) {
    if (!job) {
        return;
    }
    std::lock_guard lock(_queueLock);
    const bool wasEmpty = _queue.empty();
    _queue.push_back(std::move(job));
    // Between frames, or from a worker: whoever runs the frames may be waiting and has to know.
    if (wasEmpty && _wake && (std::this_thread::get_id() != _ownThread || _iterating == 0)) {
        // Called with _queueLock held, so a ClearWakeHandler on another thread returns only when
        // this call is over. Further jobs do not wake again until the queue has been emptied.
        _wake();
    }
}

bool ExecutionController::Post(std::shared_ptr<IExecutable> job) {
    std::lock_guard lock(gPostLock);
    ExecutionController* executor = gInstance.load();
    if (executor == nullptr) {
        return false;
    }
    executor->EnqueueJob(std::move(job));
    return true;
}

void ExecutionController::Wake() {
    std::lock_guard lock(gPostLock);
    ExecutionController* executor = gInstance.load();
    if (executor == nullptr) {
        return;
    }
    std::lock_guard queueLock(executor->_queueLock);
    if (executor->_wake &&
        (std::this_thread::get_id() != executor->_ownThread || executor->_iterating == 0)) {
        executor->_wake();
    }
}

void ExecutionController::SetWakeHandler(const void* owner, std::function<void()> wake) {
    std::lock_guard lock(_queueLock);
    _wakeOwner = owner;
    _wake = std::move(wake);
}

void ExecutionController::ClearWakeHandler(const void* owner) {
    std::lock_guard lock(_queueLock);
    // An owner that has been replaced may clear late without removing its successor's handler.
    if (_wakeOwner == owner) {
        _wakeOwner = nullptr;
        _wake = nullptr;
    }
}

RoutineHandle ExecutionController::StartRoutine(Routine routine) {
    ExecutionController* executor = gInstance.load();
    if (executor == nullptr) {
        Logger().LogWarning("Can't start coroutine. ExecutionController is destroyed.");
        return {};
    }
    return executor->Start(std::move(routine));
}

void ExecutionController::StopRoutine(RoutineHandle handle) {
    if (ExecutionController* executor = gInstance.load()) {
        executor->Stop(handle);
    }
}

RoutineHandle ExecutionController::Start(Routine routine) {
    auto record = std::make_unique<RunningRoutine>();
    record->id = _nextRoutineId++;
    record->routine = std::move(routine);
    RunningRoutine& r = *record;
    _routines.push_back(std::move(record));
    ++_iterating;
    // The first step runs at once, inside Start. The record is already in the list, so that step
    // can stop its own routine, and the raised _iterating keeps the record from being erased
    // meanwhile.
    Advance(r);
    --_iterating;
    const RoutineHandle handle(r.id);
    // Only the new routine can have ended here (others that its first step stopped go with the next pass),
    // so a start costs the same however many routines run.
    if (r.ended && _iterating == 0) {
        // Searched from the back, as only routines started during the first step can lie behind
        // the new one.
        const auto own = std::find_if(_routines.rbegin(), _routines.rend(),
                                      [&](const auto& record) { return record.get() == &r; });
        _routines.erase(std::next(own).base());
    }
    return handle;
}

void ExecutionController::Stop(RoutineHandle handle) {
    for (auto& r : _routines) {
        if (r->id == handle.Id()) {
            // Marked first and erased by RemoveEnded, which leaves it in place while a pass is
            // under way; a routine may thus stop itself or others in the middle of a step.
            r->ended = true;
        }
    }
    RemoveEnded();
}

bool ExecutionController::IsRunning(RoutineHandle handle) const {
    return std::any_of(_routines.begin(), _routines.end(),
                       [&](const auto& r) { return r->id == handle.Id() && !r->ended; });
}

std::size_t ExecutionController::RoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(_routines.begin(), _routines.end(), [](const auto& r) { return !r->ended; }));
}

bool ExecutionController::HasWorkForNextFrame() const {
    const auto ready = [](const YieldInstruction& wait) {
        try {
            return wait.IsReady();
        } catch (...) {
            return true;  // the step that ends the routine for it is work
        }
    };
    const bool jobWork = std::any_of(_jobs.begin(), _jobs.end(), [&](const KeptJob& k) {
        const YieldInstruction& wait = k.routine.Pending();
        // A job without a condition of its own is stepped each frame. An aborted one counts as
        // work even while its condition does not hold, since StepJob ends a job that does not
        // handle abort without asking the condition.
        return !WaitsForOwnCondition(wait) || k.job->Abort() || ready(wait);
    });
    if (jobWork) {
        return true;
    }
    {
        std::lock_guard lock(_queueLock);
        if (!_queue.empty()) {
            return true;
        }
    }
    return std::any_of(_routines.begin(), _routines.end(), [&](const auto& r) {
        if (r->ended) {
            return false;
        }
        const YieldInstruction& wait = r->routine.Pending();
        // Waits for seconds or for the end of the frame do not count as work here; a routine's own
        // condition counts once it is ready.
        return wait.Kind == YieldKind::None || wait.Kind == YieldKind::Nested ||
               (wait.Kind == YieldKind::Until && static_cast<bool>(wait.Block)) ||
               (WaitsForOwnCondition(wait) && ready(wait));
    });
}

void ExecutionController::Step() {
    if (_iterating > 0) {
        throw base::InvalidOperationError("ExecutionController.Step may not be called from inside a step.");
    }
    ++_iterating;
    // Routines started from here on, by a job's step or by another routine, had their first step at once;
    // they go on next frame.
    const std::size_t count = _routines.size();
    StepJobs();
    for (std::size_t i = 0; i < count; ++i) {
        // Records are held by pointer, so r stays valid when a step starts routines and the vector
        // grows.
        RunningRoutine& r = *_routines[i];
        if (r.ended) {
            continue;
        }
        bool due = false;
        try {
            due = DueInStep(r);
        } catch (...) {
            // A failing wait condition ends its routine like a failing step.
            LogStepError(std::current_exception());
            r.ended = true;
        }
        if (due) {
            Advance(r);
        }
    }
    --_iterating;
    RemoveEnded();
}

void ExecutionController::EndOfFrame() {
    if (_iterating > 0) {
        throw base::InvalidOperationError(
            "ExecutionController.EndOfFrame may not be called from inside a step.");
    }
    ++_iterating;
    // Each routine gets at most one step in this pass: one that yields EndOfFrame again waits for
    // the next, and those started meanwhile lie beyond count.
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningRoutine& r = *_routines[i];
        if (!r.ended && r.routine.Pending().Kind == YieldKind::EndOfFrame) {
            Advance(r);
        }
    }
    --_iterating;
    RemoveEnded();
}

void ExecutionController::StartQueuedJobs() {
    std::vector<std::shared_ptr<IExecutable>> queued;
    {
        std::lock_guard lock(_queueLock);
        // Taken out in one go so that Execute runs without the lock; a job that it enqueues lands
        // in the emptied queue and starts next frame.
        queued.swap(_queue);
    }
    if (queued.empty()) {
        return;
    }
    std::unordered_set<const IExecutable*> kept;
    kept.reserve(_jobs.size() + queued.size());
    for (const KeptJob& k : _jobs) {
        kept.insert(k.job.get());
    }
    for (auto& job : queued) {
        // The insert fails for a job that is already kept or came earlier in this batch, so a job
        // queued twice is executed once.
        if (job->IsRunning() || job->IsFinished() || !kept.insert(job.get()).second) {
            continue;
        }
        try {
            _jobs.push_back(KeptJob{job, job->Execute()});
        } catch (...) {
            LogStepError(std::current_exception());
            MarkFinished(*job);
        }
    }
}

void ExecutionController::StepJobs() {
    StartQueuedJobs();
    std::erase_if(_jobs, [](const KeptJob& k) { return k.job->IsFinished(); });
    for (KeptJob& kept : _jobs) {
        StepJob(kept);
    }
    std::erase_if(_jobs, [](const KeptJob& k) { return k.dropped; });
}

void ExecutionController::StepJob(KeptJob& kept) {
    IExecutable& job = *kept.job;
    bool more = false;
    try {
        // An aborted job that does not handle abort skips its step; more stays false, so it is
        // dropped and marked finished below.
        if (job.HandlesAbort() || !job.Abort()) {
            const YieldInstruction& wait = kept.routine.Pending();
            // A job that waits for a condition of its own is stepped once it holds.
            if (WaitsForOwnCondition(wait) && !wait.IsReady()) {
                return;
            }
            more = kept.routine.Step();
            const YieldKind yielded = more ? kept.routine.OwnYield() : YieldKind::None;
            // A job may yield nothing to wait for, or a condition of its own. One that yields
            // Seconds, for example, throws here, is logged below and ends as finished.
            if (yielded != YieldKind::None &&
                !(yielded == YieldKind::Until && WaitsForOwnCondition(kept.routine.Pending()))) {
                throw base::InvalidOperationError("IExecutable.Execute may only yield null values. " +
                                                  TypeName(typeid(job)));
            }
        }
    } catch (...) {
        LogStepError(std::current_exception());
        more = false;
    }
    if (!more) {
        // Only marked, because StepJobs is walking _jobs and erases after its loop.
        kept.dropped = true;
        kept.routine = Routine();
        MarkFinished(job);
    }
}

bool ExecutionController::DueInStep(const RunningRoutine& r) const {
    const YieldInstruction& wait = r.routine.Pending();
    switch (wait.Kind) {
        case YieldKind::None:
        case YieldKind::Nested:
            return true;
        case YieldKind::EndOfFrame:
            return false;
        case YieldKind::Seconds:
            return Time::UnscaledTime() >= r.resumeAt;
        case YieldKind::Until:
            // A wait without a condition is over by the next Step.
            return !wait.IsReady || wait.IsReady();
    }
    return true;
}

void ExecutionController::Advance(RunningRoutine& r) {
    bool more = false;
    try {
        // If the routine stopped itself in this step, ended is already true and stays so even when
        // more is true.
        more = r.routine.Step();
    } catch (...) {
        LogStepError(std::current_exception());
    }
    if (!more) {
        r.ended = true;
        return;
    }
    const YieldInstruction& wait = r.routine.Pending();
    if (wait.Kind == YieldKind::Seconds) {
        // Fixed when the wait begins: a yield of 0.5 seconds at time 10 gives 10.5, and the first
        // Step at or after that time goes on.
        r.resumeAt = Time::UnscaledTime() + wait.Seconds;
    }
}

void ExecutionController::RemoveEnded() {
    // Records stay while a pass walks them; the routine being stepped may have asked to stop itself.
    if (_iterating > 0) {
        return;
    }
    std::erase_if(_routines, [](const auto& r) { return r->ended; });
}

}  // namespace qzr::core
