/*
 * Supplies real time from the installed clock, or from a steady clock when none is set, and
 * derives the frame values from it. BeginFrame stores start, delta and count, which hold still
 * until the next frame, while RealtimeSinceStartup keeps moving.
 */
#include "core/time/Time.h"

#include <atomic>
#include <chrono>

namespace qzr::core {
namespace {

class SteadyClock final : public IClock {
public:
    SteadyClock() : _start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    std::chrono::steady_clock::time_point _start;
};

const IClock& DefaultClock() {
    static SteadyClock clock;
    return clock;
}

// Not owned: an installed clock must stay alive until it is replaced.
std::atomic<const IClock*> gClock{nullptr};
double gFrameStart = 0.0;
double gDelta = 0.0;
std::int64_t gFrameCount = 0;

const IClock& CurrentClock() {
    const IClock* c = gClock.load(std::memory_order_acquire);
    return c != nullptr ? *c : DefaultClock();
}

}  // namespace

double Time::RealtimeSinceStartup() { return CurrentClock().Now(); }
double Time::UnscaledTime() { return gFrameStart; }
double Time::DeltaTime() { return gDelta; }
std::int64_t Time::FrameCount() { return gFrameCount; }

void Time::BeginFrame() {
    const double now = RealtimeSinceStartup();
    // Tests the count before it is raised: first frames at 2.0 and 2.5 give deltas 0 and 0.5.
    gDelta = gFrameCount == 0 ? 0.0 : now - gFrameStart;
    gFrameStart = now;
    ++gFrameCount;
}

void Time::SetClock(const IClock* clock) {
    gClock.store(clock, std::memory_order_release);
    // Has to follow the store, so that the frame start comes from the new clock.
    gFrameStart = RealtimeSinceStartup();
    gDelta = 0.0;
    gFrameCount = 0;
}

}  // namespace qzr::core
