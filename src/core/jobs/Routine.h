#pragma once

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace qzr::core {

class AsyncJob;

// Yield instructions a routine may `co_yield` besides `nullptr` (next frame) and another Routine.
struct WaitForEndOfFrame {};
struct WaitForSeconds {
    double Seconds = 0.0;
};
// Resumes in the first frame in which the condition holds. The condition should capture plain pointers or
// references only: GCC 12 destroys what a co_yield operand's lambda captures twice, so a captured
// shared_ptr loses a reference it never had (keep the owner in a local of the routine instead).
struct WaitUntil {
    std::function<bool()> Condition;
};

enum class YieldKind {
    None,        // nothing: resume in the next frame
    EndOfFrame,  // resume at the end of this frame
    Seconds,     // resume once that much frame time has passed
    Until,       // resume once a condition holds (a worker job, a future, a predicate)
    Nested,      // run another routine to its end first
};

// What the routine asked of its driver at its last step.
struct YieldInstruction {
    YieldInstruction() = default;
    YieldInstruction(YieldKind kind, double seconds = 0.0, std::function<bool()> isReady = {},
                     std::function<void()> block = {})
        : Kind(kind), Seconds(seconds), IsReady(std::move(isReady)), Block(std::move(block)) {}

    YieldKind Kind = YieldKind::None;
    double Seconds = 0.0;
    std::function<bool()> IsReady;
    // Set for waits on worker-thread work, which a driver on the main thread may block on safely.
    std::function<void()> Block;
};

// A step routine: a coroutine that the job executor advances one step per frame. Each `co_yield` ends a step:
//
//     Routine FadeOut(Panel& p) {
//         while (p.Alpha() > 0) { p.SetAlpha(p.Alpha() - 0.1f); co_yield nullptr; }
//     }
//
// Yielding another Routine runs that one first, one step per frame, to its end; its first step runs at once
// within the same step. An error in a nested routine is raised again at the outer `co_yield`, so the outer
// routine may catch it. Yielding a worker job (AsyncJob), a std::future (by reference) or a
// std::shared_future waits until it is done. The body does not start until the first Step.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct YieldAwaiter {
        promise_type* promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const;
    };

    struct promise_type {
        YieldInstruction _yield;
        Handle _nested = nullptr;
        std::exception_ptr _error;
        std::exception_ptr _nestedError;

        promise_type() = default;
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;
        ~promise_type();

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { _error = std::current_exception(); }

        YieldAwaiter yield_value(std::nullptr_t) { return Set({}); }
        YieldAwaiter yield_value(WaitForEndOfFrame) { return Set({YieldKind::EndOfFrame}); }
        YieldAwaiter yield_value(WaitForSeconds wait) { return Set({YieldKind::Seconds, wait.Seconds}); }
        YieldAwaiter yield_value(WaitUntil wait) {
            return wait.Condition ? Set({YieldKind::Until, 0.0, std::move(wait.Condition)}) : Set({});
        }
        YieldAwaiter yield_value(Routine&& nested);
        YieldAwaiter yield_value(AsyncJob& job);
        YieldAwaiter yield_value(const std::shared_ptr<AsyncJob>& job);
        template <typename T>
        YieldAwaiter yield_value(std::future<T>& future) {
            return Set(WaitOnFuture([f = &future] { return f->wait_for(std::chrono::seconds(0)); },
                                    [f = &future] { f->wait(); }));
        }
        template <typename T>
        YieldAwaiter yield_value(std::shared_future<T> future) {
            return Set(WaitOnFuture([future] { return future.wait_for(std::chrono::seconds(0)); },
                                    [future] { future.wait(); }));
        }

        // Waiting on anything else would bypass the frame-by-frame stepping.
        template <typename U>
        std::suspend_never await_transform(U&&) = delete;

    private:
        YieldAwaiter Set(YieldInstruction instruction);
        static YieldInstruction WaitOnFuture(std::function<std::future_status()> status,
                                             std::function<void()> block);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Runs the routine to its next yield (into nested routines as needed). True while more steps remain;
    // false once it has ended. An error raised by the body ends the routine and is raised again here.
    bool Step();
    bool Done() const { return !_handle || _handle.done(); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

    // The instruction the driver must honour before the next step: that of the innermost running routine.
    const YieldInstruction& Pending() const;
    // What this routine itself yielded at its last step (Nested while a nested routine runs).
    YieldKind OwnYield() const;

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    static bool StepHandle(Handle handle);

    Handle _handle = nullptr;
};

// Drives a routine to its end at once, without frames: frame and time waits pass immediately, waits on worker
// jobs and futures block. A wait on any other condition raises InvalidOperationError rather than blocking the
// main thread for ever, because such conditions usually need later frames to become true.
void RunToCompletion(Routine& routine);
void RunToCompletion(Routine&& routine);

// A routine that waits frame by frame until the future is ready, then ends; when the work behind the future
// failed, its error is raised in the frame that steps the routine (and so reaches the executor's log).
template <typename T>
Routine AsRoutine(std::future<T> future) {
    co_yield future;
    future.get();
}
template <typename T>
Routine AsRoutine(std::shared_future<T> future) {
    co_yield future;
    future.get();
}
template <typename T>
Routine AsIEnumerator(std::future<T> future) {
    return AsRoutine(std::move(future));
}

}  // namespace qzr::core
