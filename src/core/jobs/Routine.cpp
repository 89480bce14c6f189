/*
 * Advances coroutines from outside, one step per call, and keeps a chain of nested frames linked
 * through their promises. A co_yield stores its instruction in the promise and suspends;
 * StepHandle then steps the nested frame, if there is one, before it resumes the outer. Errors
 * travel outwards through the same chain. A frame is owned by one Routine or by the promise that
 * awaits it, and is destroyed through DestroyFrame.
 */
#include "core/jobs/Routine.h"

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"

namespace qzr::core {

namespace {

// A routine that awaits a nested one ends after it: the nested routine (and what it waits for, such as
// work on a worker thread that writes to the outer routine's locals) is destroyed before the outer
// routine's own locals.
void DestroyFrame(Routine::Handle handle) {
    // The link is cleared before the nested frame goes, so the promise's destructor does not
    // destroy it a second time.
    if (Routine::Handle nested = std::exchange(handle.promise()._nested, nullptr)) {
        DestroyFrame(nested);
    }
    handle.destroy();
}

}  // namespace

void Routine::YieldAwaiter::await_resume() const {
    if (promise->_nestedError) {
        std::rethrow_exception(std::exchange(promise->_nestedError, nullptr));
    }
}

Routine::promise_type::~promise_type() {
    if (_nested) {
        DestroyFrame(_nested);
    }
}

Routine::YieldAwaiter Routine::promise_type::Set(YieldInstruction instruction) {
    _yield = std::move(instruction);
    return YieldAwaiter{this};
}

Routine::YieldAwaiter Routine::promise_type::yield_value(Routine&& nested) {
    // Takes the frame over from the yielded Routine, whose destructor would otherwise end it.
    _nested = std::exchange(nested._handle, nullptr);
    return Set({YieldKind::Nested});
}

// Keeps a plain pointer, so the job must outlive the wait; the overload for shared_ptr holds the
// job instead, and treats null as a wait for the next frame.
Routine::YieldAwaiter Routine::promise_type::yield_value(AsyncJob& job) {
    return Set(
        {YieldKind::Until, 0.0, [j = &job] { return j->IsDone(); }, [j = &job] { j->WaitUntilDone(); }});
}

Routine::YieldAwaiter Routine::promise_type::yield_value(const std::shared_ptr<AsyncJob>& job) {
    if (!job) {
        return Set({});
    }
    return Set({YieldKind::Until, 0.0, [job] { return job->IsDone(); }, [job] { job->WaitUntilDone(); }});
}

YieldInstruction Routine::promise_type::WaitOnFuture(std::function<std::future_status()> status,
                                                     std::function<void()> block) {
    return {YieldKind::Until, 0.0,
            [status = std::move(status)] { return status() == std::future_status::ready; }, std::move(block)};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            DestroyFrame(_handle);
        }
        _handle = std::exchange(other._handle, nullptr);
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) {
        DestroyFrame(_handle);
    }
}

bool Routine::Step() {
    return _handle && !_handle.done() && StepHandle(_handle);
}

bool Routine::StepHandle(Handle handle) {
    promise_type& promise = handle.promise();
    // Returns true while the nested routine has steps left. When it has ended, failed or was
    // empty, its frame is destroyed and the outer routine may resume.
    const auto stepNested = [&promise]() {
        try {
            if (promise._nested && !promise._nested.done() && StepHandle(promise._nested)) {
                return true;
            }
        } catch (...) {
            // Raised again at the outer co_yield, where the outer routine may handle it.
            promise._nestedError = std::current_exception();
        }
        if (Handle nested = std::exchange(promise._nested, nullptr)) {
            DestroyFrame(nested);
        }
        return false;
    };

    if (promise._yield.Kind == YieldKind::Nested && stepNested()) {
        return true;
    }
    for (;;) {
        handle.resume();
        // unhandled_exception kept the error and the coroutine is at its final suspend point, so a
        // later Step returns false.
        if (promise._error) {
            std::rethrow_exception(std::exchange(promise._error, nullptr));
        }
        if (handle.done()) {
            return false;
        }
        // A nested routine starts within the step that yielded it; when it ends at once, so does the wait.
        if (promise._yield.Kind != YieldKind::Nested || stepNested()) {
            return true;
        }
    }
}

const YieldInstruction& Routine::Pending() const {
    static const YieldInstruction none;
    if (!_handle) {
        return none;
    }
    Handle h = _handle;
    while (h.promise()._yield.Kind == YieldKind::Nested && h.promise()._nested) {
        h = h.promise()._nested;
    }
    // The reference is into a promise, so the next step may change or end what it refers to.
    return h.promise()._yield;
}

YieldKind Routine::OwnYield() const {
    return _handle ? _handle.promise()._yield.Kind : YieldKind::None;
}

void RunToCompletion(Routine& routine) {
    while (routine.Step()) {
        const YieldInstruction& wait = routine.Pending();
        // A condition that already holds needs no Block, so it passes before the check for one.
        if (wait.Kind != YieldKind::Until || wait.IsReady()) {
            continue;
        }
        if (!wait.Block) {
            throw base::InvalidOperationError(
                "A routine run to completion at once cannot wait for a condition that needs later frames.");
        }
        wait.Block();
    }
}

void RunToCompletion(Routine&& routine) {
    RunToCompletion(routine);
}

}  // namespace qzr::core
