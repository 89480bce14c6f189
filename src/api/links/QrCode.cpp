/*
 * Turns text into a square grid of dark and light modules with libqrencode, and the grid into an
 * RGBA image with a light border. Encode copies the library's result, so a QrCode does not depend
 * on the library's memory.
 */
#include "api/links/QrCode.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace qzr::api {

std::optional<QrCode> QrCode::Encode(std::string_view utf8) {
    const std::string text(utf8);
    // The library reads a C string and would stop at the first zero byte, encoding only the text
    // before it.
    if (text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // The text as bytes: the encoder's own modes would read it as Latin-1 or Shift JIS.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_L), &QRcode_free);
    if (!code) {
        return std::nullopt;
    }
    QrCode result;
    result.Modules = code->width;
    result.Dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
    for (std::size_t i = 0; i < result.Dark.size(); ++i) {
        // The lowest bit is the colour; the higher bits describe the module's role.
        result.Dark[i] = (code->data[i] & 1U) != 0;
    }
    return result;
}

shared::Image QrCode::ToImage() const {
    shared::Image image;
    const std::int32_t side = Modules + 2 * QuietZone;
    image.width = side;
    image.height = side;
    // Starts white and opaque; dark modules clear only red, green and blue, so alpha stays 255.
    image.rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 255);
    for (std::int32_t y = 0; y < Modules; ++y) {
        for (std::int32_t x = 0; x < Modules; ++x) {
            if (Dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(Modules) +
                     static_cast<std::size_t>(x)]) {
                const std::size_t at =
                    (static_cast<std::size_t>(y + QuietZone) * static_cast<std::size_t>(side) +
                     static_cast<std::size_t>(x + QuietZone)) *
                    4;
                image.rgba[at] = image.rgba[at + 1] = image.rgba[at + 2] = 0;
            }
        }
    }
    return image;
}

}  // namespace qzr::api
