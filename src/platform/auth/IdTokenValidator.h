#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"

namespace qzr::platform {

// A token refused by the validator; the message says why, in words a user can act on, and never
// contains the token.
class TokenValidationError : public base::FormatError {
public:
    using base::FormatError::FormatError;
};

// The token names a signing key that the key set does not hold (the provider may have rotated its keys).
class UnknownSigningKeyError : public TokenValidationError {
public:
    using TokenValidationError::TokenValidationError;
};

// Checks an OpenID Connect identity token: an RS256 signature by a key of the provider's key set, the
// issuer, the audience (and the authorised party when there are several), the expiry and issue times
// within the clock skew, and the nonce of the login that asked for it.
struct IdTokenValidator {
    std::string Issuer;
    std::string ClientId;
    // Required when set; a refreshed token may carry none.
    std::optional<std::string> Nonce;
    std::chrono::system_clock::time_point Now = std::chrono::system_clock::now();
    std::chrono::seconds ClockSkew{300};

    // The token's claims. Raises TokenValidationError (UnknownSigningKeyError for a key the set lacks).
    core::OrderedJson Validate(std::string_view token, const core::OrderedJson& keySet) const;
};

}  // namespace qzr::platform
