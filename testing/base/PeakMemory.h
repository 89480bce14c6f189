#pragma once

// The most memory this process has held, for the tests that show a reader's memory stays in proportion
// to its input. The sanitizers bring allocators of their own, whose figures say nothing of ours: such
// tests skip when QZR_TEST_SANITIZED is defined.

#include <cstdint>
#include <fstream>
#include <string>

// GCC names the sanitizers with macros of their own, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QZR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QZR_TEST_SANITIZED 1
#endif
#endif

namespace qzr::testing {

// The peak resident memory in kilobytes since the last ResetPeakMemory (or the start); -1 when the
// system does not say.
inline std::int64_t PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

// From here on the peak is measured anew, from what the process holds now.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace qzr::testing
