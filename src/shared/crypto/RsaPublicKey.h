#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace qzr::shared {

// An RSA public key made from its modulus and exponent (big-endian bytes), checking RS256 signatures.
class RsaPublicKey {
public:
    // Nothing when the numbers make no RSA key.
    static std::optional<RsaPublicKey> FromComponents(std::span<const std::uint8_t> modulus,
                                                      std::span<const std::uint8_t> exponent);

    int Bits() const;
    // Whether `signature` is the RSASSA-PKCS1-v1_5 signature with SHA-256 of `signed`.
    bool VerifySha256(std::string_view signedData, std::string_view signature) const;

private:
    struct Key;
    explicit RsaPublicKey(std::shared_ptr<Key> key);
    std::shared_ptr<Key> _key;
};

}  // namespace qzr::shared
