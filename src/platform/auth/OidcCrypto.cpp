/*
 * Turns bytes into unpadded Base64 URL text and back, and builds random tokens, PKCE challenges
 * and RS256 checks on that pair. A signature check reads the key first, so a malformed or short
 * key raises an error before the signature is looked at. No state is kept between calls.
 */
#include "platform/auth/OidcCrypto.h"

#include <cstdint>
#include <vector>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "shared/crypto/Base64.h"
#include "shared/crypto/Digests.h"
#include "shared/crypto/Random.h"
#include "shared/crypto/RsaPublicKey.h"

namespace qzr::platform::OidcCrypto {

namespace {

using Json = core::OrderedJson;

std::vector<std::uint8_t> Number(const Json& jwk, const char* name) {
    auto it = jwk.find(name);
    if (it == jwk.end() || !it->is_string()) {
        throw base::FormatError(std::string("The signing key has no \"") + name + "\"");
    }
    // An empty text decodes to no bytes and is refused like a malformed one, so the key is built
    // from at least one byte per component.
    auto bytes = Base64UrlDecode(it->get<std::string>());
    if (!bytes || bytes->empty()) {
        throw base::FormatError(std::string("The signing key's \"") + name + "\" is no Base64 URL text");
    }
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

shared::RsaPublicKey RsaKey(const Json& jwk) {
    if (!jwk.is_object() || jwk.value("kty", std::string()) != "RSA") {
        throw base::FormatError("The signing key is no RSA key");
    }
    std::vector<std::uint8_t> n = Number(jwk, "n");
    std::vector<std::uint8_t> e = Number(jwk, "e");
    auto key = shared::RsaPublicKey::FromComponents(n, e);
    if (!key) {
        throw base::FormatError("The signing key cannot be read");
    }
    // Shorter keys are too weak to trust a login on.
    if (key->Bits() < 2048) {
        throw base::FormatError("The signing key is shorter than 2048 bits");
    }
    return *key;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string text = shared::Base64::Encode(bytes);
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return text;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    std::string standard(text);
    while (!standard.empty() && standard.back() == '=') {
        standard.pop_back();
    }
    for (char& c : standard) {
        // Refused, or "+" and "-" would be two spellings of the same bytes.
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '+' || c == '/')
            return std::nullopt;
    }
    // A lone leftover character holds 6 bits, too few for a byte.
    if (standard.size() % 4 == 1) {
        return std::nullopt;
    }
    // 43 characters leave 3 over, so one '=' is added; the outer remainder keeps a full 44 from
    // gaining four.
    standard.append((4 - standard.size() % 4) % 4, '=');
    auto bytes = shared::Base64::Decode(standard);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::string RandomToken(std::size_t byteCount) {
    std::vector<std::uint8_t> bytes(byteCount);
    // Raising keeps the zero-filled buffer from going out as a token.
    if (!shared::RandomBytes(bytes)) {
        throw base::InvalidOperationError("The system's random source failed");
    }
    // The default 32 bytes give 44 characters with one '=', so 43 remain.
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string CodeChallengeS256(std::string_view verifier) {
    const shared::Sha256::Digest digest = shared::Sha256::Of(verifier);
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool VerifyRs256(const Json& jwk, std::string_view signingInput, std::string_view signature) {
    return RsaKey(jwk).VerifySha256(signingInput, signature);
}

}  // namespace qzr::platform::OidcCrypto
