#pragma once

// The message digests of the program, on OpenSSL (which only this folder includes).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qzr::shared {

// SHA-256, fed in pieces: Update as often as needed, then Final once.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    void Update(std::string_view bytes);
    Digest Final();

    // The digest of one piece of data.
    static Digest Of(std::span<const std::uint8_t> bytes);
    static Digest Of(std::string_view bytes);

private:
    struct Context;
    Context* _context;
};

// The MD5 digest of `bytes`: for identifiers that files derive from names, never for security.
std::array<std::uint8_t, 16> Md5(std::string_view bytes);

}  // namespace qzr::shared
