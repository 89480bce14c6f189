/*
 * Brings up an OpenGL context on EGL with no surface at all and ties the life of a graphics device
 * to it. The constructor goes from display to context to device, since each step needs the one
 * before, and the destructor undoes them in reverse. MakeCurrent serves both the setup, when there
 * is no device yet, and later switches back to this context.
 */
#include "engine/gl/EglHeadlessContext.h"

#include <epoxy/egl.h>

#include <string>

#include "base/Errors.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/gl/GlGraphicsDevice.h"

namespace qzr::engine::gl {

namespace {

// Must run straight after the failing call: eglGetError reports the most recent EGL call and
// resets the error. An uninitialised display, for example, ends in "failed (0x3001)".
std::string EglError(const char* step) {
    return std::string("EGL: ") + step + " failed (0x" + [] {
        char text[16];
        std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(eglGetError()));
        return std::string(text);
    }() + ")";
}

}  // namespace

EglHeadlessContext::EglHeadlessContext() {
    // The extension is asked of EGL_NO_DISPLAY because it belongs to the client library and has to
    // be known before a display exists. The first test keeps that query from running where there
    // is no EGL library.
    if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        throw base::NotSupportedError("EGL: the surfaceless platform is not available.");
    }
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        throw base::NotSupportedError(EglError("eglGetPlatformDisplayEXT"));
    }
    if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        throw base::NotSupportedError(EglError("eglInitialize"));
    }
    _display = display;
    // A constructor that throws never gets its destructor run, so from here on the catch block has
    // to release the display and, once made, the context.
    try {
        if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
            throw base::NotSupportedError(EglError("eglBindAPI"));
        }
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        if (eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
            config = nullptr;  // surfaceless contexts may do without a config
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            4,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            5,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            throw base::NotSupportedError(EglError("eglCreateContext for OpenGL 4.5 core"));
        }
        // Stored before MakeCurrent, which reads the member, and so that the catch block finds the
        // context if a later step fails.
        _context = context;
        MakeCurrent();
        _device = GlGraphicsDevice::Create();
        engine::GraphicsDevice::setCurrent(_device);
    } catch (...) {
        if (_context != nullptr) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, _context);
        }
        eglTerminate(display);
        throw;
    }
}

EglHeadlessContext::~EglHeadlessContext() {
    // Another device may have been installed since; only this context's own device is taken down.
    if (engine::GraphicsDevice::current() == _device) {
        engine::GraphicsDevice::setCurrent(nullptr);
    }
    // Objects still holding handles find the device gone and do not call into a dead context.
    _device.reset();
    // A context that is still current is only marked for deletion by eglDestroyContext, so it is
    // released first.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(_display, _context);
    eglTerminate(_display);
}

void EglHeadlessContext::MakeCurrent() {
    if (eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) != EGL_TRUE) {
        throw base::InvalidOperationError(EglError("eglMakeCurrent"));
    }
    // Empty during construction, when the device can only be created after the context is current;
    // the constructor installs it itself.
    if (_device) {
        engine::GraphicsDevice::setCurrent(_device);
    }
}

// Tries the full setup and tears it down again. A successful probe ends with no current context or
// device, so it belongs before the creation of the context that is to stay.
std::optional<std::string> EglHeadlessContext::Unavailable() {
    try {
        EglHeadlessContext probe;
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

}  // namespace qzr::engine::gl
