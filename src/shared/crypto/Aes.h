#pragma once

// AES-256 for the credentials the program stores: GCM for what it writes, CBC with PKCS#7 padding to read
// what older versions wrote.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qzr::shared::Aes {

constexpr std::size_t GcmTagSize = 16;

// Encrypts `plain` with a 32-byte key and a 12-byte nonce, authenticating `associated` as well. Writes
// the cipher text (as long as `plain`) to `cipher` and returns the tag. Raises base::InvalidOperationError
// when the cipher fails.
std::array<std::uint8_t, GcmTagSize> GcmEncrypt(std::span<const std::uint8_t> key,
                                                std::span<const std::uint8_t> nonce,
                                                std::string_view associated, std::string_view plain,
                                                std::span<std::uint8_t> cipher);
// The plain text, or nothing when key, nonce, associated data, cipher text or tag do not match.
std::optional<std::string> GcmDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                                      std::string_view associated, std::span<const std::uint8_t> cipher,
                                      std::span<const std::uint8_t> tag);

// The plain text of CBC cipher text with PKCS#7 padding (32-byte key, 16-byte vector), or nothing when it
// does not decrypt.
std::optional<std::string> CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher);

}  // namespace qzr::shared::Aes
