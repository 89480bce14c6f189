/*
 * Turns hexadecimal texts into colours and back. The readers all go through the local Parse, which
 * gives a colour or nothing; they replace nothing by opaque black, and the bool overloads also
 * report whether the text could be read. Float colours are built from the 8-bit result, so both
 * forms follow one reading.
 */
#include "shared/colors/ColorHelper.h"

#include <array>
#include <optional>

#include "base/Ascii.h"
#include "core/text/Format.h"

namespace qzr::shared {

namespace {

std::optional<math::types::Color32> Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        // Only one "#" is dropped: "##FF0000" keeps seven characters and fails the length check.
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 255 and is overwritten only when the text has a fourth pair.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int high = base::Ascii::HexValue(text[2 * i]);
        const int low = base::Ascii::HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "7f" this is 7 * 16 + 15 = 127.
        channels[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return math::types::Color32(channels[0], channels[1], channels[2], channels[3]);
}

const math::types::Color32 OpaqueBlack(0, 0, 0, 255);

}  // namespace

math::types::Color ColorHelper::GetColorFromHex(std::string_view text) {
    return math::types::Color(Parse(text).value_or(OpaqueBlack));
}

bool ColorHelper::TryGetColorFromHex(std::string_view text, math::types::Color& color) {
    const auto parsed = Parse(text);
    // The output is written on failure as well, so the caller's earlier value does not survive.
    color = math::types::Color(parsed.value_or(OpaqueBlack));
    return parsed.has_value();
}

bool ColorHelper::TryGetColorFromHex(std::string_view text, math::types::Color32& color) {
    const auto parsed = Parse(text);
    color = parsed.value_or(OpaqueBlack);
    return parsed.has_value();
}

math::types::Color32 ColorHelper::TryGetColorFromHex(std::string_view text) {
    return Parse(text).value_or(OpaqueBlack);
}

std::string ColorHelper::GetHexFromColor(const math::types::Color32& color, bool withAlpha) {
    if (withAlpha) {
        return core::Format("#{0:X2}{1:X2}{2:X2}{3:X2}", color.r, color.g, color.b, color.a);
    }
    return core::Format("#{0:X2}{1:X2}{2:X2}", color.r, color.g, color.b);
}

}  // namespace qzr::shared
