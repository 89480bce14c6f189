#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace qzr::core {

// A 128-bit identifier held as the 16 bytes that model files and saved files carry: the first group
// (4 bytes) and the second and third groups (2 bytes each) least significant byte first, then the last
// 8 bytes in the order of the text form. "00112233-4455-6677-8899-aabbccddeeff" is therefore stored as
// 33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff.
class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The all-zero identifier.
    constexpr Guid() = default;
    constexpr explicit Guid(const Bytes& bytes) : _bytes(bytes) {}

    static constexpr Guid Empty() { return Guid(); }
    // A random version-4 identifier.
    static Guid NewGuid();

    // From the 16-byte form; any other length is an ArgumentError.
    static Guid FromByteArray(std::span<const std::uint8_t> bytes);
    const Bytes& ToByteArray() const { return _bytes; }

    // The two fixed 64-bit halves of the protobuf GUID message: Lo is bytes 0..7, Hi bytes 8..15, each
    // read as a little-endian number, so that the bytes go onto the wire unchanged.
    static Guid FromHalves(std::uint64_t lo, std::uint64_t hi);
    std::uint64_t Lo() const;
    std::uint64_t Hi() const;

    // Accepts the forms ToString writes ("D", "N", "B", "P"), in any letter case, with surrounding
    // white space. Parse raises FormatError for anything else.
    static Guid Parse(std::string_view text);
    static std::optional<Guid> TryParse(std::string_view text);

    // Lower-case hexadecimal digits. "D" (or empty): 8-4-4-4-12 with hyphens; "N": 32 digits;
    // "B": the "D" form in braces; "P": the "D" form in parentheses. The letter's case does not matter;
    // another format is a FormatError.
    std::string ToString(std::string_view format = "D") const;

    bool IsEmpty() const { return *this == Guid(); }

    // Order of the groups as numbers (first group, then second, then third, then the last 8 bytes),
    // which is also the order of the text form. -1, 0 or 1.
    int CompareTo(const Guid& other) const;
    // The four little-endian 32-bit words of the byte form, combined by exclusive or. Identifiers whose
    // words cancel out all share it: hashed containers use Hash() instead.
    std::int32_t GetHashCode() const;
    // A hash of all 128 bits, mixed so that identifiers made from counters or with related words spread
    // as random ones do. Only for hashed containers in memory: its value is never stored.
    std::size_t Hash() const noexcept;

    // Two word comparisons rather than a call of memcmp: GUIDs are compared in every look-up of a model.
    friend constexpr bool operator==(const Guid& a, const Guid& b) {
        if (std::is_constant_evaluated()) {
            return a._bytes == b._bytes;
        }
        std::uint64_t x[2];
        std::uint64_t y[2];
        std::memcpy(x, a._bytes.data(), 16);
        std::memcpy(y, b._bytes.data(), 16);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    friend std::strong_ordering operator<=>(const Guid& a, const Guid& b) { return a.CompareTo(b) <=> 0; }

private:
    Bytes _bytes{};
};

}  // namespace qzr::core

template <>
struct std::hash<qzr::core::Guid> {
    std::size_t operator()(const qzr::core::Guid& guid) const noexcept { return guid.Hash(); }
};
