#pragma once

#include <functional>

#include "testing/core/TestClock.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::testing {

// Runs frames by hand for tests of per-frame behaviour: each frame moves its own test clock on by a fixed
// time, begins the frame, steps the executor and ends the frame, just as the application's loop does.
class FrameDriver {
public:
    explicit FrameDriver(core::ExecutionController& executor, double frameSeconds = 0.25);

    void RunFrame();
    void RunFrames(int count);
    // Runs frames until the condition holds (checked before each frame) or maxFrames have run.
    // Returns whether the condition held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames);

    TestClock& Clock() { return _clock; }
    int FramesRun() const { return _framesRun; }

private:
    core::ExecutionController& _executor;
    double _frameSeconds;
    TestClock _clock;
    int _framesRun = 0;
};

}  // namespace qzr::testing
