#pragma once

// The memory of this benchmark's process as the kernel accounts it.

#include <cstdlib>
#include <fstream>
#include <string>

namespace qzr::benchsupport {

// A memory figure of this process in kilobytes from the kernel's accounting ("VmRSS" resident now,
// "VmHWM" the peak since the last reset); -1 where the system does not give it.
inline long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

// Starts a new peak at the present resident size, so that the peak after a load is the load's own.
inline bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace qzr::benchsupport
