/*
 * Keeps the real time at which the current period began and compares the time elapsed since then
 * with the budget.
 */
#include "core/time/TimeWatcher.h"

#include "core/time/Time.h"

namespace qzr::core {

TimeWatcher::TimeWatcher(float timePerFrame)
    : _timePerFrame(timePerFrame), _start(Time::RealtimeSinceStartup()) {}

void TimeWatcher::Reset() {
    _start = Time::RealtimeSinceStartup();
}

bool TimeWatcher::AnyTimeLeft() const {
    // Strictly less, so a budget that is exactly used up leaves no time.
    return Time::RealtimeSinceStartup() - _start < static_cast<double>(_timePerFrame);
}

}  // namespace qzr::core
