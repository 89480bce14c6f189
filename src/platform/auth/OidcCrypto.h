#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/OrderedJsonFwd.h"

namespace qzr::platform::OidcCrypto {

// Base64 with the URL alphabet and without padding, as JSON web tokens and PKCE write it.
std::string Base64UrlEncode(std::string_view bytes);
// Absent for text outside the URL alphabet (padding is accepted and ignored).
std::optional<std::string> Base64UrlDecode(std::string_view text);

// `byteCount` bytes from the system's random source, as Base64 URL text.
std::string RandomToken(std::size_t byteCount = 32);
// The PKCE S256 challenge of a code verifier: Base64 URL of its SHA-256 digest.
std::string CodeChallengeS256(std::string_view verifier);

// Checks an RS256 signature over `signingInput` with the RSA key of a JSON web key ("kty" "RSA", "n",
// "e"). Raises base::FormatError for a key that is no usable RSA key.
bool VerifyRs256(const core::OrderedJson& jwk, std::string_view signingInput, std::string_view signature);

}  // namespace qzr::platform::OidcCrypto
