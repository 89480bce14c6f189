/*
 * Computes SHA-256 and MD5 through OpenSSL. A Sha256 object owns one digest context from
 * construction to destruction, and the static Of functions run the whole sequence on a temporary
 * object.
 */
#include "shared/crypto/Digests.h"

#include <openssl/evp.h>

#include "base/Errors.h"

namespace qzr::shared {

// Keeps the OpenSSL type out of the header.
struct Sha256::Context {
    EVP_MD_CTX* digest;
};

Sha256::Sha256() : _context(new Context{EVP_MD_CTX_new()}) {
    if (_context->digest == nullptr || EVP_DigestInit_ex(_context->digest, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so both allocations are released
        // here. Freeing a null context does nothing.
        EVP_MD_CTX_free(_context->digest);
        delete _context;
        throw base::InvalidOperationError("SHA-256 is not available");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(_context->digest);
    delete _context;
}

void Sha256::Update(std::span<const std::uint8_t> bytes) {
    EVP_DigestUpdate(_context->digest, bytes.data(), bytes.size());
}

void Sha256::Update(std::string_view bytes) {
    EVP_DigestUpdate(_context->digest, bytes.data(), bytes.size());
}

// Finalising ends the calculation: the context is not initialised again, so the object cannot
// start a second digest.
Sha256::Digest Sha256::Final() {
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(_context->digest, digest.data(), &length);
    return digest;
}

Sha256::Digest Sha256::Of(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

Sha256::Digest Sha256::Of(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

// Needs no context of its own, as EVP_Digest does all steps in one call.
std::array<std::uint8_t, 16> Md5(std::string_view bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
        throw base::InvalidOperationError("MD5 is not available");
    }
    return digest;
}

}  // namespace qzr::shared
