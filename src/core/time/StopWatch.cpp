/*
 * Times work against Time's clock and adds each result to a process-wide table of totals keyed by
 * tag. Start only notes the tag and the time; Stop writes to the table, which TotalsOf reads and
 * ResetTotals empties. One mutex guards the table, but not a watch's own tag and start time.
 */
#include "core/time/StopWatch.h"

#include <mutex>
#include <unordered_map>

#include "core/text/Format.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"

namespace qzr::core {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, StopWatch::Totals> totals;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

StopWatch::StopWatch(std::string tag, bool startProfiler) {
    Start(std::move(tag), startProfiler);
}

void StopWatch::Start(std::string tag, bool startProfiler) {
    _tag = std::move(tag);
    _start = Time::RealtimeSinceStartup();
}

// Leaves the start time unchanged, so a second Stop without a new Start adds the whole span since
// that Start and counts another call.
double StopWatch::Stop(bool showConsoleOutput) {
    const double elapsed = Time::RealtimeSinceStartup() - _start;
    Totals totals;
    {
        auto& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        auto& entry = registry.totals[_tag];
        entry.totalSeconds += elapsed;
        ++entry.calls;
        // Copied under the lock, so the average and the logging can run after its release.
        totals = entry;
    }
    if (showConsoleOutput) {
        const double average = totals.totalSeconds / totals.calls;
        Logger().Log(Format(
            "StopWatch <color=blue><b>{0}</b></color> needed <b>{1:F3}</b>, total time:  {2:F3}, calls: {3}, "
            "avg: {4:F3}",
            _tag, elapsed, totals.totalSeconds, totals.calls, average));
    }
    return elapsed;
}

StopWatch::Totals StopWatch::TotalsOf(const std::string& tag) {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.totals.find(tag);
    // An unknown tag gives zeros and, thanks to find, gains no entry.
    return it == registry.totals.end() ? Totals{} : it->second;
}

void StopWatch::ResetTotals() {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.totals.clear();
}

}  // namespace qzr::core
