/*
 * Runs queued actions on threads of their own while a single dispatcher thread limits how many run
 * at once. One semaphore counts the waiting items, another the free slots, and the dispatcher
 * takes one of each before it starts a thread. That thread gives its slot back when the action
 * ends, by return or by exception. The running count under _runningLock lets the destructor wait
 * for the detached threads, which cannot be joined.
 */
#include "core/jobs/CustomThreadPool.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "core/logging/IDebugLogger.h"

namespace qzr::core {
namespace {

std::mutex gProbeLock;
std::function<bool()> gHandheldProbe;

bool IsHandheld() {
    std::function<bool()> probe;
    {
        std::lock_guard lock(gProbeLock);
        // Copied out so that the probe runs without the lock; a probe that sets a new probe would
        // otherwise block on itself.
        probe = gHandheldProbe;
    }
    return probe && probe();
}

std::string ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

CustomThreadPool::CustomThreadPool(std::int32_t threadLimit)
    : _threadLimit(std::max<std::int32_t>(1, threadLimit)), _workWaitEvent(_threadLimit) {
    Logger().Log("ThreadPool limit " + std::to_string(_threadLimit));
    _dispatcher = std::thread([this] { Dispatch(); });
}

CustomThreadPool::~CustomThreadPool() {
    {
        std::lock_guard lock(_queueLock);
        _stopping = true;
    }
    // Wake the dispatcher wherever it waits.
    _pendingWorksCount.release();
    _workWaitEvent.release();
    _dispatcher.join();
    std::unique_lock lock(_runningLock);
    _runningChanged.wait(lock, [this] { return _runningCount == 0; });
}

CustomThreadPool& CustomThreadPool::Shared() {
    // Never destroyed: item threads may still be running while the program exits.
    static CustomThreadPool* pool = new CustomThreadPool(ThreadLimitForThisDevice());
    return *pool;
}

std::int32_t CustomThreadPool::ThreadLimitForThisDevice() {
    return ComputeThreadLimit(static_cast<std::int32_t>(std::thread::hardware_concurrency()), IsHandheld());
}

std::int32_t CustomThreadPool::ComputeThreadLimit(std::int32_t cores, bool handheld) {
    // Eight cores give 7 on a desktop and 9 / 2 = 4 on a handheld. A core count of 0, which
    // hardware_concurrency may return when it does not know, gives -1 and is raised to 2.
    const std::int32_t c = handheld ? (cores + 1) / 2 : cores - 1;
    return std::max<std::int32_t>(2, c);
}

void CustomThreadPool::SetHandheldProbe(std::function<bool()> isHandheld) {
    std::lock_guard lock(gProbeLock);
    gHandheldProbe = std::move(isHandheld);
}

void CustomThreadPool::EnqueueWorkItem(std::function<void()> action) {
    try {
        {
            std::lock_guard lock(_queueLock);
            _pendingItems.push(std::move(action));
        }
        // Released after the push, so that the dispatcher finds an item behind the count it takes.
        // The destructor's release has none, which is why Dispatch checks _stopping before it
        // reads the queue.
        _pendingWorksCount.release();
    } catch (...) {
        Logger().Log(ErrorText(std::current_exception()));
    }
}

void CustomThreadPool::Dispatch() {
    for (;;) {
        try {
            _pendingWorksCount.acquire();
            _workWaitEvent.acquire();
            std::function<void()> action;
            std::string label;
            {
                std::lock_guard lock(_queueLock);
                if (_stopping) {
                    return;
                }
                action = std::move(_pendingItems.front());
                _pendingItems.pop();
                label = std::to_string(_nextThreadIdentifier);
                // Labels go round: with a limit of 2 the threads are named 0, 1, 0 and so on, so
                // two running threads can share a label.
                _nextThreadIdentifier = (_nextThreadIdentifier + 1) % _threadLimit;
            }
            {
                std::lock_guard lock(_runningLock);
                // Counted here and not in the new thread: the destructor could otherwise see zero
                // before that thread gets to run.
                ++_runningCount;
            }
            try {
                std::thread worker(
                    [this, action = std::move(action)]() mutable { RunItem(std::move(action)); });
                pthread_setname_np(worker.native_handle(), label.c_str());
                worker.detach();
            } catch (...) {
                // No thread: give the slot back so the pool keeps its full width.
                {
                    std::lock_guard lock(_runningLock);
                    --_runningCount;
                }
                _runningChanged.notify_all();
                _workWaitEvent.release();
                throw;
            }
        } catch (...) {
            Logger().LogError(ErrorText(std::current_exception()));
        }
    }
}

void CustomThreadPool::RunItem(std::function<void()> action) {
    try {
        action();
    } catch (...) {
        Logger().Log(ErrorText(std::current_exception()));
    }
    action = nullptr;  // release what the item holds before the pool may go away
    // The slot goes back before the count drops, because the destructor may return at zero and
    // take the semaphore with it.
    _workWaitEvent.release();
    std::lock_guard lock(_runningLock);
    --_runningCount;
    ++_endedCount;
    // Notified with the lock held, so a destructor waiting for zero cannot go on and destroy the
    // condition variable during the call.
    _runningChanged.notify_all();
}

std::uint64_t CustomThreadPool::EndedItems() {
    std::lock_guard lock(_runningLock);
    return _endedCount;
}

void CustomThreadPool::WaitForItemsEndedBeyond(std::uint64_t seen, std::chrono::microseconds timeout) {
    std::unique_lock lock(_runningLock);
    // The predicate is tested before the first wait, and a timeout is not reported: callers
    // compare EndedItems themselves.
    _runningChanged.wait_for(lock, timeout, [this, seen] { return _endedCount > seen; });
}

}  // namespace qzr::core
