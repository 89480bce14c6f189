#include "platform/settings/CredentialCipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "shared/crypto/Aes.h"
#include "shared/crypto/Base64.h"
#include "shared/crypto/Random.h"

namespace qzr::platform {

namespace {

constexpr std::string_view Magic = "QZG1";
constexpr std::size_t KeySize = 32;
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;

class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return _fd; }

private:
    int _fd;
};

std::string Errno(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

std::vector<std::uint8_t> ReadKey(int fd, const std::filesystem::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw base::IOError(Errno("Cannot read", path));
    }
    if (st.st_uid != ::geteuid()) {
        throw base::IOError("The credential key " + path.string() + " belongs to another user");
    }
    if ((st.st_mode & 077) != 0) {
        // Someone widened the rights; take them back rather than keep a key others may read.
        core::Logger().LogWarning("The credential key " + path.string() + " was readable by others");
        ::fchmod(fd, 0600);
    }
    std::vector<std::uint8_t> key(KeySize + 1);
    std::size_t got = 0;
    while (got < key.size()) {
        ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw base::IOError(Errno("Cannot read", path));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got != KeySize) {
        throw base::IOError("The credential key " + path.string() + " is damaged");
    }
    key.resize(KeySize);
    return key;
}

}  // namespace

CredentialCipher::CredentialCipher(std::filesystem::path keyFile, std::string purpose)
    : _keyFile(std::move(keyFile)), _purpose(std::move(purpose)) {}

void CredentialCipher::SetLegacyKey(std::string_view keyBase64, std::string_view ivBase64) {
    auto key = shared::Base64::Decode(keyBase64);
    auto iv = shared::Base64::Decode(ivBase64);
    if (!key || key->size() != 32) {
        throw base::ArgumentError("The legacy credential key must be 32 bytes in Base64");
    }
    if (!iv || iv->size() != 16) {
        throw base::ArgumentError("The legacy credential vector must be 16 bytes in Base64");
    }
    _legacyKey = std::move(*key);
    _legacyIv = std::move(*iv);
}

std::vector<std::uint8_t> CredentialCipher::LoadKey(bool create) const {
    int fd = ::open(_keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        Fd guard(fd);
        return ReadKey(fd, _keyFile);
    }
    if (errno != ENOENT || !create) {
        if (errno == ENOENT) {
            return {};
        }
        throw base::IOError(Errno("Cannot read", _keyFile));
    }
    std::error_code ec;
    std::filesystem::create_directories(_keyFile.parent_path(), ec);
    std::vector<std::uint8_t> key(KeySize);
    if (!shared::RandomBytes(key)) {
        throw base::IOError("No random bytes for a credential key");
    }
    fd = ::open(_keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            // Another instance created it meanwhile: use theirs.
            return LoadKey(false);
        }
        throw base::IOError(Errno("Cannot create", _keyFile));
    }
    Fd guard(fd);
    if (::write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()) || ::fsync(fd) != 0) {
        ::unlink(_keyFile.c_str());
        throw base::IOError(Errno("Cannot write", _keyFile));
    }
    return key;
}

std::vector<std::uint8_t> CredentialCipher::Encrypt(std::string_view plainText) const {
    std::vector<std::uint8_t> key = LoadKey(true);
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    out.resize(Magic.size() + NonceSize + plainText.size() + TagSize);
    std::span<std::uint8_t> nonce(out.data() + Magic.size(), NonceSize);
    if (!shared::RandomBytes(nonce)) {
        throw base::IOError("No random bytes for a nonce");
    }
    std::span<std::uint8_t> cipher(nonce.data() + NonceSize, plainText.size());
    auto tag = shared::Aes::GcmEncrypt(key, nonce, _purpose, plainText, cipher);
    std::copy(tag.begin(), tag.end(), cipher.data() + cipher.size());
    return out;
}

std::string CredentialCipher::Decrypt(const std::vector<std::uint8_t>& data) const {
    bool current = data.size() >= Magic.size() + NonceSize + TagSize &&
                   std::equal(Magic.begin(), Magic.end(), data.begin());
    if (!current) {
        return DecryptLegacy(data);
    }
    std::vector<std::uint8_t> key = LoadKey(false);
    if (key.empty()) {
        throw base::FormatError("No credential key to decrypt with");
    }
    std::span<const std::uint8_t> nonce(data.data() + Magic.size(), NonceSize);
    std::size_t cipherSize = data.size() - Magic.size() - NonceSize - TagSize;
    std::span<const std::uint8_t> cipher(nonce.data() + NonceSize, cipherSize);
    std::span<const std::uint8_t> tag(cipher.data() + cipherSize, TagSize);
    auto plain = shared::Aes::GcmDecrypt(key, nonce, _purpose, cipher, tag);
    if (!plain) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    return std::move(*plain);
}

std::string CredentialCipher::DecryptLegacy(const std::vector<std::uint8_t>& data) const {
    if (_legacyKey.empty() || data.empty() || data.size() % 16 != 0) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    auto plain = shared::Aes::CbcDecrypt(_legacyKey, _legacyIv, data);
    if (!plain) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    return std::move(*plain);
}

}  // namespace qzr::platform
