#pragma once

// For tests that draw: one headless context per test program, made on first use. Tests skip only when the
// machine has no EGL device at all.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/RenderTexture.h"
#include "math/types/Color32.h"

namespace qzr::engine::gputest {

inline gl::EglHeadlessContext* SharedContext() {
    static std::optional<std::string> why;
    static std::unique_ptr<gl::EglHeadlessContext> context = []() -> std::unique_ptr<gl::EglHeadlessContext> {
        try {
            return std::make_unique<gl::EglHeadlessContext>();
        } catch (const std::exception& error) {
            why = error.what();
            return nullptr;
        }
    }();
    if (context) {
        context->MakeCurrent();
    }
    return context.get();
}

#define QZR_REQUIRE_GPU()                                         \
    do {                                                          \
        if (::qzr::engine::gputest::SharedContext() == nullptr) { \
            GTEST_SKIP() << "No EGL device on this machine";      \
        }                                                         \
    } while (false)

// The RGBA pixels of a render texture, bottom row first.
inline std::vector<math::types::Color32> ReadTexture(RenderTexture& target) {
    std::vector<math::types::Color32> pixels(static_cast<std::size_t>(target.width()) * target.height());
    target.Read(*GraphicsDevice::current(), IntRect{0, 0, target.width(), target.height()},
                reinterpret_cast<std::uint8_t*>(pixels.data()));
    return pixels;
}

}  // namespace qzr::engine::gputest
