/*
 * Queues a job's Work on the shared pool and signals its end through a state block that the queued
 * closure shares. Start counts the run and queues it; Run does the work, sets the done flag and
 * counts itself out; the destructor waits for that count to reach zero.
 */
#include "core/jobs/AsyncJob.h"

#include <exception>
#include <string>

#include "core/jobs/CustomThreadPool.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"

namespace qzr::core {

AsyncJob::~AsyncJob() {
    // A queued or running run would call into a destroyed object.
    _state->abandoned.store(true);
    for (int pending = _state->pendingRuns.load(); pending != 0; pending = _state->pendingRuns.load()) {
        _state->pendingRuns.wait(pending);
    }
}

CustomThreadPool& AsyncJob::ThreadPool() {
    return CustomThreadPool::Shared();
}

bool AsyncJob::IsDone() const {
    return _state->isDone.load(std::memory_order_seq_cst);
}

void AsyncJob::Start() {
    Start(nullptr);
}

void AsyncJob::Start(std::shared_ptr<JobScope::State> scope) {
    // This and the count come before queueing: a quick run could otherwise have its done flag
    // cleared again, and the destructor could miss a queued run.
    _state->isDone.store(false, std::memory_order_seq_cst);
    _state->pendingRuns.fetch_add(1);
    // Null for a job that no shared_ptr owns. Otherwise the closure's copy keeps the job alive
    // until Run has returned and counted itself out.
    std::shared_ptr<AsyncJob> self = weak_from_this().lock();
    if (self) {
        ThreadPool().EnqueueWorkItem(
            [self, state = _state, scope = std::move(scope)] { Run(*self, *state, scope.get()); });
    } else {
        ThreadPool().EnqueueWorkItem(
            [this, state = _state, scope = std::move(scope)] { Run(*this, *state, scope.get()); });
    }
}

void AsyncJob::RunOnThisThread() {
    _state->isDone.store(false, std::memory_order_seq_cst);
    _state->pendingRuns.fetch_add(1);
    Run(*this, *_state, nullptr);
}

void AsyncJob::WaitUntilDone() const {
    while (!_state->isDone.load(std::memory_order_seq_cst)) {
        _state->isDone.wait(false, std::memory_order_seq_cst);
    }
}

void AsyncJob::Run(AsyncJob& job, State& state, JobScope::State* scope) {
    try {
        if (!state.abandoned.load() && (scope == nullptr || scope->Enter())) {
            // Leaves the scope even when Work throws; a refused Enter never gets here.
            struct Leave {
                JobScope::State* scope;
                ~Leave() {
                    if (scope != nullptr) {
                        scope->Leave();
                    }
                }
            } leave{scope};
            job.Work();
        }
    } catch (const std::exception& e) {
        Logger().LogError(TypeName(typeid(e)) + ": " + e.what());
    } catch (...) {
        Logger().LogError("Unknown error in " + TypeName(typeid(job)));
    }
    // Set after skipped and failed runs too, or WaitUntilDone would block for ever.
    state.isDone.store(true, std::memory_order_seq_cst);
    state.isDone.notify_all();
    if (state.wakeFrames.load()) {
        ExecutionController::Wake();
    }
    // Comes last, since the destructor may finish as soon as the count is zero; job must not be
    // used after it.
    state.pendingRuns.fetch_sub(1);
    state.pendingRuns.notify_all();
}

VoidAsyncJob::VoidAsyncJob(std::function<void()> functionToExecute)
    : _functionToExecute(std::move(functionToExecute)) {}

void VoidAsyncJob::Work() {
    // Calling an empty std::function would throw std::bad_function_call; here it counts as nothing
    // to do.
    if (_functionToExecute) {
        _functionToExecute();
    }
}

}  // namespace qzr::core
