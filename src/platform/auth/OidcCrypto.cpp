#include "platform/auth/OidcCrypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "platform/settings/Base64.h"

namespace qzr::platform::OidcCrypto {

namespace {

using Json = nlohmann::ordered_json;

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using BigNumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

BigNumPtr Number(const Json& jwk, const char* name) {
    auto it = jwk.find(name);
    if (it == jwk.end() || !it->is_string()) {
        throw base::FormatError(std::string("The signing key has no \"") + name + "\"");
    }
    auto bytes = Base64UrlDecode(it->get<std::string>());
    if (!bytes || bytes->empty()) {
        throw base::FormatError(std::string("The signing key's \"") + name + "\" is no Base64 URL text");
    }
    return BigNumPtr(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                               static_cast<int>(bytes->size()), nullptr));
}

KeyPtr RsaKey(const Json& jwk) {
    if (!jwk.is_object() || jwk.value("kty", std::string()) != "RSA") {
        throw base::FormatError("The signing key is no RSA key");
    }
    BigNumPtr n = Number(jwk, "n");
    BigNumPtr e = Number(jwk, "e");
    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!build || !n || !e || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        throw base::FormatError("The signing key cannot be read");
    }
    ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        throw base::FormatError("The signing key cannot be read");
    }
    KeyPtr result(key);
    // Shorter keys are too weak to trust a login on.
    if (EVP_PKEY_get_bits(key) < 2048) {
        throw base::FormatError("The signing key is shorter than 2048 bits");
    }
    return result;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string text = Base64::Encode(bytes);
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
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '+' || c == '/')
            return std::nullopt;
    }
    if (standard.size() % 4 == 1) {
        return std::nullopt;
    }
    standard.append((4 - standard.size() % 4) % 4, '=');
    auto bytes = Base64::Decode(standard);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::string RandomToken(std::size_t byteCount) {
    std::string bytes(byteCount, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(byteCount)) != 1) {
        throw base::InvalidOperationError("The system's random source failed");
    }
    return Base64UrlEncode(bytes);
}

std::string CodeChallengeS256(std::string_view verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool VerifyRs256(const Json& jwk, std::string_view signingInput, std::string_view signature) {
    KeyPtr key = RsaKey(jwk);
    DigestContextPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(signingInput.data()),
                            signingInput.size()) == 1;
}

}  // namespace qzr::platform::OidcCrypto
