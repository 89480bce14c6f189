#include "shared/collections/StringComparer.h"

#include <array>
#include <functional>

#include "core/text/Utf8.h"

namespace qzr::shared {

std::size_t IgnoreCaseHash::operator()(std::string_view text) const {
    // Most values are short ASCII texts: their upper case is made on the stack, with the same hash as
    // the general road gives.
    constexpr std::size_t kShort = 128;
    if (text.size() <= kShort) {
        std::array<char, kShort> upper;
        bool ascii = true;
        for (std::size_t i = 0; i < text.size() && ascii; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            ascii = c < 0x80;
            upper[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        }
        if (ascii) {
            return std::hash<std::string_view>()(std::string_view(upper.data(), text.size()));
        }
    }
    return std::hash<std::string>()(core::Utf8::ToUpperInvariant(text));
}

bool IgnoreCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return core::Utf8::EqualsIgnoreCase(a, b);
}

}  // namespace qzr::shared
