#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::platform {

// Authenticated encryption of stored credentials under a random key of this user.
//
// The key (32 random bytes) lives in a file of its own that only its owner may read, created on the
// first encryption. Each encryption draws a fresh 96-bit nonce; the result is
//   "QZG1" | nonce (12) | AES-256-GCM cipher text | tag (16)
// and the associated data binds it to the purpose it was written for, so a value cannot be moved to
// another key unnoticed.
//
// An installation may also name the key and vector of the older fixed-vector CBC form, which is then
// still read (never written).
class CredentialCipher {
public:
    explicit CredentialCipher(std::filesystem::path keyFile, std::string purpose = "ProjectsAuthentication");

    static constexpr std::string_view KeyFileName = "credentials.key";

    // Older form: AES-256-CBC with PKCS#7 padding under a 32-byte key and a 16-byte vector given as
    // Base64 texts. Raises base::ArgumentError for texts of another length.
    void SetLegacyKey(std::string_view keyBase64, std::string_view ivBase64);

    // Raises base::IOError when no key can be created or read.
    std::vector<std::uint8_t> Encrypt(std::string_view plainText) const;
    // The plain text; raises base::FormatError for data that does not decrypt under the key (wrong key,
    // corrupt or truncated data), and base::IOError when the key file exists but cannot be read.
    std::string Decrypt(const std::vector<std::uint8_t>& data) const;

    const std::filesystem::path& KeyFile() const { return _keyFile; }

private:
    std::vector<std::uint8_t> LoadKey(bool create) const;
    std::string DecryptLegacy(const std::vector<std::uint8_t>& data) const;

    std::filesystem::path _keyFile;
    std::string _purpose;
    std::vector<std::uint8_t> _legacyKey;
    std::vector<std::uint8_t> _legacyIv;
};

}  // namespace qzr::platform
