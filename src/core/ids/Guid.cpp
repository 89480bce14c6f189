/*
 * Converts 128-bit identifiers between text, bytes and 64-bit halves, makes random ones, and
 * orders and hashes them. One table of pair positions drives both ParseDigits and ToString, so
 * reading and writing use the same layout. Numbers are assembled from bytes by shifts, which gives
 * the same result whatever the host's byte order; Hash instead copies the bytes in host order. The
 * only changing state outside the objects is the per-thread generator in NewGuid.
 */
#include "core/ids/Guid.h"

#include <algorithm>
#include <random>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::core {

namespace {

// Position in the byte form of each hexadecimal digit pair of the 32-digit text, in text order.
constexpr std::array<int, 16> kByteOfTextPair = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

constexpr char kHexDigits[] = "0123456789abcdef";

// Reads 32 hexadecimal digits, with hyphens after digits 8, 12, 16 and 20 when `hyphens` is set.
std::optional<Guid> ParseDigits(std::string_view text, bool hyphens) {
    // With the length fixed here, pos + 1 stays inside the text throughout: 32 digits, plus 4
    // hyphens when they are expected.
    if (text.size() != (hyphens ? 36u : 32u)) {
        return std::nullopt;
    }
    Guid::Bytes bytes{};
    std::size_t pos = 0;
    for (int pair = 0; pair < 16; ++pair) {
        // Pairs 4, 6, 8 and 10 start the second to fifth groups, since 8, 12, 16 and 20 digits lie
        // before them.
        if (hyphens && (pair == 4 || pair == 6 || pair == 8 || pair == 10)) {
            if (text[pos] != '-') {
                return std::nullopt;
            }
            ++pos;
        }
        const int high = base::Ascii::HexValue(text[pos]);
        const int low = base::Ascii::HexValue(text[pos + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // In "00112233-..." pair 0 (00) goes to byte 3 and pair 3 (33) to byte 0, which reverses
        // the first group.
        bytes[kByteOfTextPair[pair]] = static_cast<std::uint8_t>(high * 16 + low);
        pos += 2;
    }
    return Guid(bytes);
}

std::uint64_t ReadLittleEndian64(const Guid::Bytes& bytes, std::size_t offset) {
    std::uint64_t value = 0;
    // Starting from the highest byte leaves bytes[offset] in the lowest eight bits: 33 22 11 00 55
    // 44 77 66 reads as 0x6677445500112233.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[offset + i];
    }
    return value;
}

std::uint32_t ReadLittleEndian32(const Guid::Bytes& bytes, std::size_t offset) {
    // Each byte is widened to an unsigned 32-bit number before the shift, so a top byte of 0x80 or
    // more never reaches a sign bit.
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t ReadLittleEndian16(const Guid::Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace

Guid Guid::NewGuid() {
    // A generator per thread, seeded once from the system's entropy: asking the system for every
    // identifier costs a system call each, and sheets make tens of thousands of identifiers as they load.
    // Identifiers name things; nothing secret is made from them.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        // Two 64-bit draws fill all 16 bytes; the version and variant then overwrite 6 of the
        // bits, which leaves 122 random ones.
        const std::uint64_t word = generator();
        for (std::size_t j = 0; j < 8; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    // Version 4 in the high nibble of the third group (its high byte is byte 7), RFC 4122 variant.
    bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40);
    // Replaces the top two bits with binary 10, so the fourth group of the text starts with 8, 9,
    // a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Guid(bytes);
}

Guid Guid::FromByteArray(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 16) {
        throw base::ArgumentError("A GUID needs exactly 16 bytes, got " + std::to_string(bytes.size()) + ".");
    }
    Bytes copy{};
    std::copy(bytes.begin(), bytes.end(), copy.begin());
    return Guid(copy);
}

Guid Guid::FromHalves(std::uint64_t lo, std::uint64_t hi) {
    Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(lo >> (8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(hi >> (8 * i));
    }
    return Guid(bytes);
}

std::uint64_t Guid::Lo() const {
    return ReadLittleEndian64(_bytes, 0);
}

std::uint64_t Guid::Hi() const {
    return ReadLittleEndian64(_bytes, 8);
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    while (!text.empty() && base::Ascii::IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && base::Ascii::IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.size() == 32) {
        return ParseDigits(text, false);
    }
    // 38 is the hyphenated form plus two brackets. Mismatched brackets are left on, and
    // ParseDigits then refuses the length.
    if (text.size() == 38 &&
        ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))) {
        text = text.substr(1, 36);
    }
    return ParseDigits(text, true);
}

Guid Guid::Parse(std::string_view text) {
    if (auto guid = TryParse(text)) {
        return *guid;
    }
    // Quotes at most the first 64 characters, so a huge input does not end up whole in the
    // message.
    throw base::FormatError("Unrecognised GUID format: \"" + std::string(text.substr(0, 64)) + "\".");
}

std::string Guid::ToString(std::string_view format) const {
    char kind = format.empty() ? 'd' : format[0];
    if (format.size() > 1) {
        // Sends any longer format to the default case, so "DD" is refused rather than read as "D".
        kind = '?';
    }
    bool hyphens = true;
    char open = 0;
    char close = 0;
    switch (kind) {
        case 'd':
        case 'D':
            break;
        case 'n':
        case 'N':
            hyphens = false;
            break;
        case 'b':
        case 'B':
            open = '{';
            close = '}';
            break;
        case 'p':
        case 'P':
            open = '(';
            close = ')';
            break;
        default:
            throw base::FormatError("GUID format must be \"D\", \"N\", \"B\" or \"P\", got \"" +
                                    std::string(format) + "\".");
    }
    std::string text;
    // The longest form: 32 digits, 4 hyphens and 2 brackets.
    text.reserve(38);
    if (open) {
        text.push_back(open);
    }
    for (int pair = 0; pair < 16; ++pair) {
        if (hyphens && (pair == 4 || pair == 6 || pair == 8 || pair == 10)) {
            text.push_back('-');
        }
        const std::uint8_t byte = _bytes[kByteOfTextPair[pair]];
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0x0F]);
    }
    if (close) {
        text.push_back(close);
    }
    return text;
}

// Comparing the raw bytes would go wrong in the first three groups: 01000000 is stored as 00 00 00
// 01 and would sort before 00000001, stored as 01 00 00 00.
int Guid::CompareTo(const Guid& other) const {
    auto sign = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
    if (int c = sign(ReadLittleEndian32(_bytes, 0), ReadLittleEndian32(other._bytes, 0))) {
        return c;
    }
    if (int c = sign(ReadLittleEndian16(_bytes, 4), ReadLittleEndian16(other._bytes, 4))) {
        return c;
    }
    if (int c = sign(ReadLittleEndian16(_bytes, 6), ReadLittleEndian16(other._bytes, 6))) {
        return c;
    }
    // These bytes already stand in text order, so the first that differs decides.
    for (std::size_t i = 8; i < 16; ++i) {
        if (int c = sign(_bytes[i], other._bytes[i])) {
            return c;
        }
    }
    return 0;
}

std::size_t Guid::Hash() const noexcept {
    // The finaliser of splitmix64 on each half, the second half's result folded into the first's.
    const auto mix = [](std::uint64_t x) {
        x = (x ^ (x >> 30U)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27U)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31U);
    };
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::memcpy(&lo, _bytes.data(), 8);
    std::memcpy(&hi, _bytes.data() + 8, 8);
    // mix(0) is 0, so the added constant keeps a zero second half from dropping out. Mixing hi
    // before it meets lo also keeps two equal halves from cancelling out.
    return static_cast<std::size_t>(mix(lo ^ mix(hi + 0x9e3779b97f4a7c15ULL)));
}

std::int32_t Guid::GetHashCode() const {
    const std::uint32_t h = ReadLittleEndian32(_bytes, 0) ^ ReadLittleEndian32(_bytes, 4) ^
                            ReadLittleEndian32(_bytes, 8) ^ ReadLittleEndian32(_bytes, 12);
    return static_cast<std::int32_t>(h);
}

}  // namespace qzr::core
