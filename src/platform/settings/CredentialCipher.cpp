#include "platform/settings/CredentialCipher.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "platform/settings/Base64.h"

namespace qzr::platform {

namespace {

constexpr std::string_view Magic = "QZG1";
constexpr std::size_t KeySize = 32;
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;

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
    auto key = Base64::Decode(keyBase64);
    auto iv = Base64::Decode(ivBase64);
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
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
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
    out.resize(Magic.size() + NonceSize);
    std::uint8_t* nonce = out.data() + Magic.size();
    if (RAND_bytes(nonce, static_cast<int>(NonceSize)) != 1) {
        throw base::IOError("No random bytes for a nonce");
    }
    auto ctx = NewContext();
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(_purpose.data()),
                          static_cast<int>(_purpose.size())) != 1) {
        throw base::InvalidOperationError("Encryption failed");
    }
    std::size_t start = out.size();
    out.resize(start + plainText.size() + TagSize);
    if (EVP_EncryptUpdate(ctx.get(), out.data() + start, &len,
                          reinterpret_cast<const unsigned char*>(plainText.data()),
                          static_cast<int>(plainText.size())) != 1) {
        throw base::InvalidOperationError("Encryption failed");
    }
    std::size_t written = static_cast<std::size_t>(len);
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + start + written, &len) != 1) {
        throw base::InvalidOperationError("Encryption failed");
    }
    written += static_cast<std::size_t>(len);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize),
                            out.data() + start + written) != 1) {
        throw base::InvalidOperationError("Encryption failed");
    }
    out.resize(start + written + TagSize);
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
    const std::uint8_t* nonce = data.data() + Magic.size();
    const std::uint8_t* cipher = nonce + NonceSize;
    std::size_t cipherSize = data.size() - Magic.size() - NonceSize - TagSize;
    std::vector<std::uint8_t> tag(cipher + cipherSize, cipher + cipherSize + TagSize);
    auto ctx = NewContext();
    int len = 0;
    std::string plain(cipherSize, '\0');
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(_purpose.data()),
                          static_cast<int>(_purpose.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                          static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize), tag.data()) != 1) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    std::size_t written = static_cast<std::size_t>(len);
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &len) != 1) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    plain.resize(written + static_cast<std::size_t>(len));
    return plain;
}

std::string CredentialCipher::DecryptLegacy(const std::vector<std::uint8_t>& data) const {
    if (_legacyKey.empty() || data.empty() || data.size() % 16 != 0) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    auto ctx = NewContext();
    std::string plain(data.size() + 16, '\0');
    int len = 0;
    int last = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, _legacyKey.data(), _legacyIv.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, data.data(),
                          static_cast<int>(data.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &last) != 1) {
        throw base::FormatError("The stored credentials do not decrypt");
    }
    plain.resize(static_cast<std::size_t>(len + last));
    return plain;
}

}  // namespace qzr::platform
