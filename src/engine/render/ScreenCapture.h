#pragma once

// Pictures of the screen (or of a render texture) as textures and PNG files.

#include <memory>
#include <string>

namespace qzr::engine {

class RenderTexture;
class Texture2D;

class ScreenCapture {
public:
    // The current picture of the screen: the offscreen target when headless, else the window's framebuffer.
    static std::unique_ptr<Texture2D> CaptureScreenshotAsTexture();
    // The picture of a render texture.
    static std::unique_ptr<Texture2D> Capture(RenderTexture& source);
    // Writes the screen's picture as a PNG file; failures are base::IOError.
    static void CaptureScreenshot(const std::string& path);
};

}  // namespace qzr::engine
