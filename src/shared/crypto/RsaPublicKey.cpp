/*
 * Builds an RSA public key from its raw numbers and verifies SHA-256 signatures with it, using
 * OpenSSL 3's parameter interface. FromComponents is where the OpenSSL key is made; the result
 * shares it through a shared_ptr. Failures come back as an absent key or as false, not as OpenSSL
 * errors.
 */
#include "shared/crypto/RsaPublicKey.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace qzr::shared {

namespace {

// The free function is a template argument, so the deleter stores nothing and the unique_ptr stays
// as small as a plain pointer.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using BigNumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

// Reads the bytes with the most significant first: 01 00 01 is 65537.
BigNumPtr Number(std::span<const std::uint8_t> bytes) {
    return BigNumPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

}  // namespace

// Takes ownership of the key it is given. Copying is disabled because two owners would free it
// twice.
struct RsaPublicKey::Key {
    explicit Key(EVP_PKEY* key) : key(key) {}
    ~Key() { EVP_PKEY_free(key); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    EVP_PKEY* key;
};

RsaPublicKey::RsaPublicKey(std::shared_ptr<Key> key) : _key(std::move(key)) {}

std::optional<RsaPublicKey> RsaPublicKey::FromComponents(std::span<const std::uint8_t> modulus,
                                                         std::span<const std::uint8_t> exponent) {
    // The builder keeps only pointers to these numbers, so they must live until
    // OSSL_PARAM_BLD_to_param has run.
    BigNumPtr n = Number(modulus);
    BigNumPtr e = Number(exponent);
    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!build || !n || !e || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        return std::nullopt;
    }
    ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return std::nullopt;
    }
    return RsaPublicKey(std::make_shared<Key>(key));
}

// The length of the modulus in bits: 256 bytes with the top bit set give 2048.
int RsaPublicKey::Bits() const {
    return EVP_PKEY_get_bits(_key->key);
}

bool RsaPublicKey::VerifySha256(std::string_view signedData, std::string_view signature) const {
    DigestContextPtr context(EVP_MD_CTX_new());
    // No padding is chosen, so OpenSSL's default for RSA keys applies, PKCS#1 v1.5.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, _key->key) != 1) {
        return false;
    }
    // Only 1 means a valid signature. A mismatch gives 0 and other errors may be negative, which a
    // plain truth test would take for success.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(signedData.data()),
                            signedData.size()) == 1;
}

}  // namespace qzr::shared
