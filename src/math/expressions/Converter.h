#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qzr::math {

class Converter {
public:
    Converter() = delete;

    // "0aFF" -> {10, 255}. Both letter cases are accepted. Throws base::FormatError when the text has an
    // odd length or holds a character that is not a hexadecimal digit.
    static std::vector<std::uint8_t> HexToByteArray(std::string_view value);
};

}  // namespace qzr::math
