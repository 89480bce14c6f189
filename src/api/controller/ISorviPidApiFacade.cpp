/*
 * Escapes a drawing path byte by byte, leaving letters, digits and URI punctuation as they are.
 */
#include "api/controller/ISorviPidApiFacade.h"

#include "base/Ascii.h"

namespace qzr::api {

std::string EscapeUriString(std::string_view path) {
    // The percent sign is not among them, so "%20" becomes "%2520".
    static constexpr std::string_view Kept = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        // Unsigned, so that a byte such as 0xC3 shifts to 12 and gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (base::Ascii::IsLetterOrDigit(c) || Kept.find(c) != std::string_view::npos) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += Digits[byte >> 4U];
            escaped += Digits[byte & 0x0FU];
        }
    }
    return escaped;
}

}  // namespace qzr::api
