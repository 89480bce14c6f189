#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/jobs/ExecutionController.h"

namespace qzr::bench {

// What the window's frame loop does between frames: it waits, and work that the executor is given meanwhile
// ends the wait.
class FrameWake {
public:
    explicit FrameWake(qzr::core::ExecutionController& executor) : _executor(executor) {
        _executor.SetWakeHandler(this, [this] {
            std::lock_guard guard(_lock);
            _work = true;
            _woken.notify_one();
        });
    }
    ~FrameWake() { _executor.ClearWakeHandler(this); }
    FrameWake(const FrameWake&) = delete;
    FrameWake& operator=(const FrameWake&) = delete;

    void Wait(std::chrono::milliseconds pause) {
        std::unique_lock guard(_lock);
        _woken.wait_for(guard, pause, [this] { return _work; });
        _work = false;
    }

private:
    qzr::core::ExecutionController& _executor;
    std::mutex _lock;
    std::condition_variable _woken;
    bool _work = false;
};

}  // namespace qzr::bench
