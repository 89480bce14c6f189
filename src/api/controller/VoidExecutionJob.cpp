#include "api/controller/VoidExecutionJob.h"

namespace qzr::api {

namespace {

core::Routine RunAction(std::function<void()> action) {
    if (action) {
        action();
    }
    co_return;
}

}  // namespace

VoidExecutionJob::VoidExecutionJob(std::function<void()> action)
    : _action([action = std::move(action)] { return RunAction(action); }) {}

core::Routine VoidExecutionJob::Execute() {
    _isRunning = true;
    struct Flags {
        VoidExecutionJob* job;
        ~Flags() {
            job->_isRunning = false;
            job->_isFinished = true;
        }
    } flags{this};
    if (!_action) {
        co_return;
    }
    // A job may only wait for the next frame or for a condition, so the wrapped routine is stepped here,
    // honouring the conditions it waits for.
    core::Routine routine = _action();
    while (!routine.Done()) {
        const core::YieldInstruction& pending = routine.Pending();
        if (pending.Kind != core::YieldKind::Until || !pending.IsReady || pending.IsReady()) {
            if (!routine.Step()) {
                break;
            }
        }
        co_yield nullptr;
    }
}

}  // namespace qzr::api
