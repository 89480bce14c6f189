#pragma once

// A run without a window: the frames draw into an offscreen screen on a headless OpenGL context, and the
// last picture is written as a PNG file.

#include <cstdint>
#include <string>

namespace qzr::app {

struct OffscreenOptions {
    std::int32_t width = 1280;
    std::int32_t height = 720;
    std::int32_t frames = 3;
    std::string screenshotPath;  // empty: no picture is written
};

// Returns the process exit code: 0, or 1 when no headless context can be made or the picture cannot be
// written (the reason goes to the log and to standard error).
int RunOffscreen(const OffscreenOptions& options);

}  // namespace qzr::app
