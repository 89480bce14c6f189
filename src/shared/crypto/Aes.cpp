/*
 * Wraps OpenSSL's AES-256 in one-shot functions, each with its own context, so no state is shared
 * between calls. GcmEncrypt and GcmDecrypt mirror each other: key and nonce, then associated data,
 * then the text, then the tag. GcmEncrypt throws on failure, whereas the decrypting functions
 * return nothing for input they cannot open and throw only when no context can be created.
 */
#include "shared/crypto/Aes.h"

#include <openssl/evp.h>

#include <memory>

#include "base/Errors.h"

namespace qzr::shared::Aes {

namespace {

// Frees the context on every way out, including the throws and early returns below.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

CipherContext NewContext() {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throw base::InvalidOperationError("Cannot create a cipher context");
    }
    return ctx;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

// The condition chain stops at the first failure, so its order is the order of the calls. GCM
// requires that a nonce is never used twice with the same key; choosing it is up to the caller.
std::array<std::uint8_t, GcmTagSize> GcmEncrypt(std::span<const std::uint8_t> key,
                                                std::span<const std::uint8_t> nonce,
                                                std::string_view associated, std::string_view plain,
                                                std::span<std::uint8_t> cipher) {
    auto ctx = NewContext();
    int len = 0;
    std::array<std::uint8_t, GcmTagSize> tag{};
    // The sizes are checked first, because OpenSSL reads 32 key bytes and writes as many bytes as
    // the plain text has without knowing the spans' lengths.
    if (key.size() != 32 || cipher.size() < plain.size() ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(associated), static_cast<int>(associated.size())) !=
            1 ||
        EVP_EncryptUpdate(ctx.get(), cipher.data(), &len, Bytes(plain), static_cast<int>(plain.size())) !=
            1) {
        throw base::InvalidOperationError("Encryption failed");
    }
    // GCM is a stream mode: the final step writes nothing, but the tag is known only after it.
    if (EVP_EncryptFinal_ex(ctx.get(), cipher.data() + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1) {
        throw base::InvalidOperationError("Encryption failed");
    }
    return tag;
}

// The text is decrypted before it is verified, so plain must not leave this function until the
// final step has succeeded.
std::optional<std::string> GcmDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                                      std::string_view associated, std::span<const std::uint8_t> cipher,
                                      std::span<const std::uint8_t> tag) {
    if (key.size() != 32 || tag.size() != GcmTagSize) {
        return std::nullopt;
    }
    auto ctx = NewContext();
    int len = 0;
    std::string plain(cipher.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The cipher is chosen without key or nonce first, since the nonce length has to be set before
    // the nonce is passed. A null output marks the associated data, which is authenticated but
    // produces no text.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) !=
            1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(associated), static_cast<int>(associated.size())) !=
            1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, cipher.data(), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                            const_cast<std::uint8_t*>(tag.data())) != 1) {
        return std::nullopt;
    }
    std::size_t written = static_cast<std::size_t>(len);
    // This step compares the tag, which is why it was set beforehand. A mismatch in any input ends
    // here.
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &len) != 1) {
        return std::nullopt;
    }
    plain.resize(written + static_cast<std::size_t>(len));
    return plain;
}

std::optional<std::string> CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher) {
    if (key.size() != 32 || iv.size() != 16) {
        return std::nullopt;
    }
    auto ctx = NewContext();
    // OpenSSL may need up to one block more than the input while decrypting, hence the 16 spare
    // bytes.
    std::string plain(cipher.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int len = 0;
    int last = 0;
    // Update holds back the last block until Final has checked and removed its padding. For
    // "hello" in one 16-byte block, len is 0 and last is 5. Empty input, or a length that is no
    // multiple of 16, fails in Final.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, cipher.data(), static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + len, &last) != 1) {
        return std::nullopt;
    }
    // Cuts off the spare bytes and the padding. A result shows only that the padding was well
    // formed, as CBC carries no tag.
    plain.resize(static_cast<std::size_t>(len + last));
    return plain;
}

}  // namespace qzr::shared::Aes
