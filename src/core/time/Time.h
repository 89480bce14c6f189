#pragma once

#include <cstdint>

namespace qzr::core {

// Source of real time in seconds since start-up. The desktop uses the steady clock; tests install
// a clock they advance by hand so per-frame behaviour is deterministic.
class IClock {
public:
    virtual ~IClock() = default;
    virtual double Now() const = 0;
};

// Frame timing as the per-frame code reads it. BeginFrame is called once at the start of every frame
// by whoever drives the frames (the application loop, or a test's frame driver).
class Time {
public:
    // Real time since start-up, read from the clock at each call.
    static double RealtimeSinceStartup();
    // Real time at the start of the current frame.
    static double UnscaledTime();
    // Seconds between the start of the previous frame and this one (0 for the first frame).
    static double DeltaTime();
    // Number of frames begun so far.
    static std::int64_t FrameCount();

    static void BeginFrame();

    // Installs a clock (nullptr restores the steady clock) and resets the frame counters.
    static void SetClock(const IClock* clock);
};

}  // namespace qzr::core
