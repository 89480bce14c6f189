#pragma once

// QR codes of links: the modules of the code for a UTF-8 text, with the encoder's own error correction,
// and their picture with one pixel per module and the quiet zone around it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/images/ImageCodec.h"

namespace qzr::api {

struct QrCode {
    // The quiet zone the standard asks for, in modules on every side.
    static constexpr std::int32_t QuietZone = 4;

    std::int32_t Modules = 0;  // modules per side, without the quiet zone
    std::vector<bool> Dark;    // row by row, top row first

    // None when the text cannot be encoded (too long for any QR code).
    static std::optional<QrCode> Encode(std::string_view utf8);
    // Black modules on white, one pixel per module, with the quiet zone: a square of Modules + 8 pixels.
    shared::Image ToImage() const;
};

}  // namespace qzr::api
