#pragma once

#include <string>

namespace qzr::core {

// Measures how long a piece of work takes and keeps, per tag, the total time and number of
// measurements so repeated work can be profiled by its average.
class StopWatch {
public:
    StopWatch() = default;
    // Starts at once.
    explicit StopWatch(std::string tag, bool startProfiler = false);

    // Restarts the measurement under the tag. The profiler flag is accepted for callers that ask for a
    // sampling profile; this build has no profiler to start.
    void Start(std::string tag, bool startProfiler = false);
    // The seconds since Start. Adds them to the tag's totals and, with output on, logs
    // "StopWatch <color=blue><b>{tag}</b></color> needed <b>{elapsed}</b>, total time:  {total}, calls:
    // {calls}, avg: {average}".
    double Stop(bool showConsoleOutput = true);

    struct Totals {
        double totalSeconds = 0.0;
        int calls = 0;
    };
    // What all stopped watches of the tag have measured so far (thread-safe).
    static Totals TotalsOf(const std::string& tag);
    static void ResetTotals();

private:
    std::string _tag;
    double _start = 0.0;
};

}  // namespace qzr::core
