#pragma once

// How long a run takes: once, or the median of runs repeated with a fresh start before each.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace qzr::benchsupport {

// The seconds `work` takes, once.
inline double SecondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `prepare` (not timed) and then `run` (timed) `runs` times; the median of the runs in µs.
inline double MedianMicroseconds(const std::function<void()>& prepare, const std::function<void()>& run,
                                 int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

}  // namespace qzr::benchsupport
