#include "math/expressions/Converter.h"

#include <string>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::math {

std::vector<std::uint8_t> Converter::HexToByteArray(std::string_view value) {
    // Aspect codes come from a configuration workbook that people edit by hand; a stray character must
    // not turn silently into a wrong bit pattern.
    if (value.size() % 2 != 0) {
        throw base::FormatError("Hexadecimal text has an odd number of digits: " + std::string(value));
    }
    std::vector<std::uint8_t> bytes(value.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = base::Ascii::HexValue(value[2 * i]);
        const int low = base::Ascii::HexValue(value[2 * i + 1]);
        if (high < 0 || low < 0) {
            throw base::FormatError("Hexadecimal text holds a character that is not a hexadecimal digit: " +
                                    std::string(value));
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

}  // namespace qzr::math
