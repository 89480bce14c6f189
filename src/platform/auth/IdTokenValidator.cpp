#include "platform/auth/IdTokenValidator.h"

#include <cstdint>

#include "platform/auth/OidcCrypto.h"

namespace qzr::platform {

namespace {

using Json = core::OrderedJson;

Json DecodePart(std::string_view part, const char* what) {
    auto text = OidcCrypto::Base64UrlDecode(part);
    if (!text) {
        throw TokenValidationError(std::string("The identity token's ") + what + " is no Base64 URL text");
    }
    Json json = Json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        throw TokenValidationError(std::string("The identity token's ") + what + " is no JSON object");
    }
    return json;
}

const Json* FindKey(const Json& keySet, const std::optional<std::string>& kid) {
    auto keys = keySet.find("keys");
    if (keys == keySet.end() || !keys->is_array()) {
        return nullptr;
    }
    const Json* only = nullptr;
    int candidates = 0;
    for (const auto& key : *keys) {
        if (!key.is_object() || key.value("kty", std::string()) != "RSA") {
            continue;
        }
        if (key.contains("use") && key["use"] != "sig") {
            continue;
        }
        if (key.contains("alg") && key["alg"] != "RS256") {
            continue;
        }
        if (kid) {
            if (key.value("kid", std::string()) == *kid) {
                return &key;
            }
            continue;
        }
        only = &key;
        ++candidates;
    }
    // Without a key id the token can only name the set's one signing key.
    return candidates == 1 ? only : nullptr;
}

// The latest time a token may name: the end of the year 9999. Seconds beyond it mean no moment a
// login can have, and adding the clock skew to them could overflow.
constexpr std::int64_t kLatestSeconds = 253'402'300'799;

// A time claim: a JSON number of seconds since 1970 up to kLatestSeconds. A fraction of a second is
// dropped; a text, a negative number or one beyond the range is refused, naming the claim.
std::int64_t Seconds(const Json& claims, const char* name, bool required) {
    auto it = claims.find(name);
    if (it == claims.end()) {
        if (required) {
            throw TokenValidationError(std::string("The identity token has no \"") + name + "\" time");
        }
        return 0;
    }
    const auto outOfRange = [name] {
        return TokenValidationError(std::string("The identity token's \"") + name +
                                    "\" is no time between 1970 and 9999");
    };
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(kLatestSeconds)) {
            throw outOfRange();
        }
        return static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value < 0 || value > kLatestSeconds) {
            throw outOfRange();
        }
        return value;
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // Also false for NaN.
        if (!(value >= 0.0 && value <= static_cast<double>(kLatestSeconds))) {
            throw outOfRange();
        }
        return static_cast<std::int64_t>(value);
    }
    throw TokenValidationError(std::string("The identity token's \"") + name + "\" is no number");
}

}  // namespace

Json IdTokenValidator::Validate(std::string_view token, const Json& keySet) const {
    const std::size_t first = token.find('.');
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        throw TokenValidationError("The identity token is no signed JSON web token");
    }
    const Json header = DecodePart(token.substr(0, first), "header");
    const Json claims = DecodePart(token.substr(first + 1, second - first - 1), "claims");
    auto signature = OidcCrypto::Base64UrlDecode(token.substr(second + 1));
    if (!signature) {
        throw TokenValidationError("The identity token's signature is no Base64 URL text");
    }

    const std::string alg = header.value("alg", std::string());
    if (alg != "RS256") {
        throw TokenValidationError("The identity token is signed with an algorithm that is not accepted: \"" +
                                   alg + "\"");
    }
    std::optional<std::string> kid;
    if (auto it = header.find("kid"); it != header.end() && it->is_string()) {
        kid = it->get<std::string>();
    }
    const Json* key = FindKey(keySet, kid);
    if (key == nullptr) {
        throw UnknownSigningKeyError("The identity token is signed with a key the provider does not publish");
    }
    bool valid = false;
    try {
        valid = OidcCrypto::VerifyRs256(*key, token.substr(0, second), *signature);
    } catch (const base::FormatError& e) {
        throw TokenValidationError(e.what());
    }
    if (!valid) {
        throw TokenValidationError("The identity token's signature is not valid");
    }

    if (claims.value("iss", std::string()) != Issuer) {
        throw TokenValidationError("The identity token comes from another issuer");
    }
    bool audienceMatches = false;
    std::size_t audienceCount = 0;
    if (auto aud = claims.find("aud"); aud != claims.end()) {
        if (aud->is_string()) {
            audienceCount = 1;
            audienceMatches = *aud == ClientId;
        } else if (aud->is_array()) {
            audienceCount = aud->size();
            for (const auto& a : *aud) {
                audienceMatches = audienceMatches || (a.is_string() && a == ClientId);
            }
        }
    }
    if (!audienceMatches) {
        throw TokenValidationError("The identity token was issued for another client");
    }
    if ((audienceCount > 1 || claims.contains("azp")) && claims.value("azp", std::string()) != ClientId) {
        throw TokenValidationError("The identity token was issued for another client");
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(Now.time_since_epoch()).count();
    const std::int64_t skew = ClockSkew.count();
    if (Seconds(claims, "exp", true) + skew <= now) {
        throw TokenValidationError("The identity token has expired");
    }
    if (Seconds(claims, "iat", true) - skew > now) {
        throw TokenValidationError("The identity token was issued in the future; check the clock");
    }
    if (claims.contains("nbf") && Seconds(claims, "nbf", false) - skew > now) {
        throw TokenValidationError("The identity token is not valid yet; check the clock");
    }
    if (!claims.contains("sub") || !claims["sub"].is_string()) {
        throw TokenValidationError("The identity token names no user");
    }
    if (Nonce) {
        auto nonce = claims.find("nonce");
        if (nonce == claims.end() || !nonce->is_string() || *nonce != *Nonce) {
            throw TokenValidationError("The identity token does not belong to this login (nonce mismatch)");
        }
    }
    return claims;
}

}  // namespace qzr::platform
