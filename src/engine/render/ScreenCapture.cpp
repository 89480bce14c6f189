#include "engine/render/ScreenCapture.h"

#include <fstream>
#include <vector>

#include "base/Errors.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

namespace qzr::engine {

std::unique_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::setActive(nullptr);
    auto texture = std::make_unique<Texture2D>(Screen::width(), Screen::height(), false);
    try {
        texture->ReadPixels(math::types::Rect(0.0F, 0.0F, static_cast<float>(Screen::width()),
                                              static_cast<float>(Screen::height())),
                            0, 0);
    } catch (...) {
        RenderTexture::setActive(previous);
        throw;
    }
    RenderTexture::setActive(previous);
    return texture;
}

std::unique_ptr<Texture2D> ScreenCapture::Capture(RenderTexture& source) {
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::setActive(&source);
    auto texture = std::make_unique<Texture2D>(source.width(), source.height(), false);
    try {
        texture->ReadPixels(math::types::Rect(0.0F, 0.0F, static_cast<float>(source.width()),
                                              static_cast<float>(source.height())),
                            0, 0);
    } catch (...) {
        RenderTexture::setActive(previous);
        throw;
    }
    RenderTexture::setActive(previous);
    return texture;
}

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    const std::vector<std::uint8_t> png = CaptureScreenshotAsTexture()->EncodeToPNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw base::IOError("Cannot write the screenshot '" + path + "'.");
    }
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file) {
        throw base::IOError("Cannot write the screenshot '" + path + "'.");
    }
}

}  // namespace qzr::engine
