#pragma once

// An OpenGL 4.5 core context without any window or display, on Mesa's surfaceless EGL platform (llvmpipe
// where there is no GPU). Tests and the render-streaming server draw into render textures through it.

#include <memory>
#include <optional>
#include <string>

namespace qzr::engine::gl {

class GlGraphicsDevice;

class EglHeadlessContext {
public:
    // Creates the context, makes it current and installs its device as the current graphics device.
    // Fails with base::NotSupportedError when the machine offers no such context.
    EglHeadlessContext();
    ~EglHeadlessContext();
    EglHeadlessContext(const EglHeadlessContext&) = delete;
    EglHeadlessContext& operator=(const EglHeadlessContext&) = delete;

    void MakeCurrent();
    const std::shared_ptr<GlGraphicsDevice>& device() const { return _device; }

    // Why no context can be made here, or none when one can (tests skip on a machine without EGL).
    static std::optional<std::string> Unavailable();

private:
    void* _display = nullptr;
    void* _context = nullptr;
    std::shared_ptr<GlGraphicsDevice> _device;
};

}  // namespace qzr::engine::gl
