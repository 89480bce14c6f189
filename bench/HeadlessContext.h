#pragma once

// The headless OpenGL context of a benchmark that draws: made on first use, null when the machine has no
// EGL device (the benchmark then skips with that error).

#include <exception>
#include <memory>

#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlGraphicsDevice.h"

namespace qzr::benchsupport {

inline std::unique_ptr<engine::gl::EglHeadlessContext>& HeadlessContext() {
    static std::unique_ptr<engine::gl::EglHeadlessContext> context =
        []() -> std::unique_ptr<engine::gl::EglHeadlessContext> {
        try {
            return std::make_unique<engine::gl::EglHeadlessContext>();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return context;
}

}  // namespace qzr::benchsupport
