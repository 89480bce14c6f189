#pragma once

// A run without a window: the frames draw into an offscreen screen on a headless OpenGL context, and the
// last picture is written as a PNG or JPEG file.

#include <cstdint>
#include <string>

#include "app/RunOptions.h"
#include "shared/images/TextureConverter.h"

namespace qzr::app {

struct OffscreenOptions {
    std::int32_t width = kDefaultWidth;
    std::int32_t height = kDefaultHeight;
    std::int32_t frames = 3;
    std::string screenshotPath;  // empty: no picture is written
    shared::Texture::ImageFileFormat screenshotFormat = shared::Texture::ImageFileFormat::Png;
};

// Returns the process exit code: 0, or 1 when no headless context can be made or the picture cannot be
// written (the reason goes to the log, which writes to standard error).
int RunOffscreen(const OffscreenOptions& options);

}  // namespace qzr::app
