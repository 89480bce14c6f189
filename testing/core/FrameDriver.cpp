/*
 * Drives an executor frame by frame on a clock that moves only by the fixed step, so no real time
 * has to pass.
 */
#include "testing/core/FrameDriver.h"

#include "core/jobs/ExecutionController.h"
#include "core/time/Time.h"

namespace qzr::testing {

FrameDriver::FrameDriver(core::ExecutionController& executor, double frameSeconds)
    : _executor(executor), _frameSeconds(frameSeconds) {}

void FrameDriver::RunFrame() {
    _clock.Advance(_frameSeconds);
    core::Time::BeginFrame();
    _executor.Step();
    _executor.EndOfFrame();
    ++_framesRun;
}

void FrameDriver::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        RunFrame();
    }
}

bool FrameDriver::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        RunFrame();
    }
    // Looks once more after the last frame: with maxFrames 3 the condition is tested up to four
    // times, with 0 once.
    return condition();
}

}  // namespace qzr::testing
