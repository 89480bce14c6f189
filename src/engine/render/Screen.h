#pragma once

// The screen the program shows: its size in pixels, its pixel density, and, when running without a window,
// the render texture that stands in for it.

#include <cstdint>
#include <memory>

namespace qzr::engine {

class RenderTexture;

class Screen {
public:
    // With an offscreen target: its size. Otherwise the size the window host last reported.
    static std::int32_t width();
    static std::int32_t height();
    // Dots per inch the platform reports; 0 when unknown.
    static float dpi();
    static void SetSize(std::int32_t width, std::int32_t height);
    static void setDpi(float dpi);

    // Headless runs draw the screen into this texture; null returns to the window's framebuffer.
    static void setOffscreenTarget(std::shared_ptr<RenderTexture> target);
    static RenderTexture* offscreenTarget();
};

}  // namespace qzr::engine
