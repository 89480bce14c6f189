#pragma once

// Colours as the hexadecimal texts of colour files, attribute values and command parameters.

#include <string>
#include <string_view>

#include "math/types/Color.h"
#include "math/types/Color32.h"

namespace qzr::shared {

class ColorHelper {
public:
    // An optional leading "#", then exactly 6 or 8 hexadecimal digits: red, green, blue and optional
    // alpha, each pair divided by 255 (alpha 1 with six digits). Any other text gives opaque black.
    static math::types::Color GetColorFromHex(std::string_view text);
    // The same reading; false and opaque black for any other text.
    static bool TryGetColorFromHex(std::string_view text, math::types::Color& color);
    static bool TryGetColorFromHex(std::string_view text, math::types::Color32& color);
    // The same reading as an 8-bit colour (alpha 255 with six digits), opaque black for any other text.
    static math::types::Color32 TryGetColorFromHex(std::string_view text);

    // "#RRGGBB", or "#RRGGBBAA" with alpha, in upper-case hexadecimal digits.
    static std::string GetHexFromColor(const math::types::Color32& color, bool withAlpha = false);
};

}  // namespace qzr::shared
