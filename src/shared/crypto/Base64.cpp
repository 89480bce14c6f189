/*
 * Converts between bytes and Base64 with OpenSSL's block functions. The Encode overloads end in
 * the pointer version, while Decode checks the text itself before OpenSSL sees it.
 */
#include "shared/crypto/Base64.h"

#include <openssl/evp.h>

namespace qzr::shared::Base64 {

std::string Encode(const std::uint8_t* data, std::size_t size) {
    // Every started group of 3 bytes gives 4 characters: for 4 bytes, (4 + 2) / 3 = 2 groups and 8
    // characters. The NUL that OpenSSL adds falls on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    if (size == 0) {
        return out;
    }
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Encode(const std::vector<std::uint8_t>& bytes) {
    return Encode(bytes.data(), bytes.size());
}

std::string Encode(std::string_view bytes) {
    return Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/';
        if (c == '=') {
            // Padding may fill only the last two places.
            if (i + 2 < text.size()) {
                return std::nullopt;
            }
            // Once counted, padding makes any later character other than "=" invalid, so "QQ=A" is
            // refused.
            ++padding;
        } else if (!alpha || padding > 0) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> out(3 * (text.size() / 4));
    if (text.empty()) {
        return out;
    }
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // OpenSSL counts padding as zero bytes. "QQ==" decodes to 3 bytes, and taking off 2 leaves the
    // single byte of "A".
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

}  // namespace qzr::shared::Base64
