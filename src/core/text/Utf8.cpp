/*
 * Decodes, encodes, cuts, compares and converts UTF-8 text one code point at a time. Most
 * functions rest on Decode, which reads one sequence at a byte offset and reports its length, or
 * on Append, which writes one code point. The loops over UTF-8 advance by the reported length,
 * which is at least 1 before the end of the text, so they also finish on malformed input.
 * DecodeText joins the parts for the bytes of a file: it finds the byte order mark, strips it and
 * picks the conversion. Nothing is remembered between calls.
 */
#include "core/text/Utf8.h"

#include <algorithm>

#include "base/Errors.h"

namespace qzr::core::Utf8 {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

// The lead byte fixes how many continuation bytes follow and which range the second one may have.
// These ranges keep out overlong forms, surrogates and values above U+10FFFF, so the finished
// value needs no further check. Example: E2 82 AC starts with value 2 and needs 2 more bytes; 82
// makes it 0x82, AC makes it 0x20AC.
Decoded Decode(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return {ReplacementCharacter, 0, false};
    }
    // Without the cast, a platform with signed char would see bytes from 0x80 up as negative and
    // take them for ASCII.
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t needed = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        needed = 1;
        value = lead & 0x1F;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        needed = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            secondLow = 0xA0;  // overlong below
        } else if (lead == 0xED) {
            secondHigh = 0x9F;  // surrogates above
        }
    } else if (InRange(lead, 0xF0, 0xF4)) {
        needed = 3;
        value = lead & 0x07;
        if (lead == 0xF0) {
            secondLow = 0x90;  // overlong below
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;  // above U+10FFFF
        }
    } else {
        // 80 to C1 and F5 to FF cannot start a sequence. One byte is consumed so that the caller
        // resumes at the next.
        return {ReplacementCharacter, 1, false};
    }
    std::size_t length = 1;
    for (std::size_t i = 0; i < needed; ++i) {
        if (offset + length >= text.size()) {
            return {ReplacementCharacter, length, false};
        }
        const auto byte = static_cast<unsigned char>(text[offset + length]);
        const bool ok = i == 0 ? InRange(byte, secondLow, secondHigh) : InRange(byte, 0x80, 0xBF);
        // The offending byte is not counted in the length, so the caller decodes it again as a
        // possible start: F0 9F 98 followed by "z" gives one invalid result of length 3, then "z".
        if (!ok) {
            return {ReplacementCharacter, length, false};
        }
        value = (value << 6) | (byte & 0x3F);
        ++length;
    }
    return {value, length, true};
}

void Append(std::string& out, char32_t c) {
    // Replacing before the form is chosen keeps the output valid UTF-8; a surrogate would
    // otherwise be written as three bytes.
    if (IsSurrogate(c) || c > 0x10FFFF) {
        c = ReplacementCharacter;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E4 becomes 0xC0 | 3 = C3 and 0x80 | 0x24 = A4.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Encode(char32_t codePoint) {
    std::string out;
    Append(out, codePoint);
    return out;
}

// Not reversible for malformed text: an invalid sequence comes out as U+FFFD and its bytes are
// lost.
std::u32string ToCodePoints(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound and the loop does
    // not reallocate.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = Decode(text, i);
        out.push_back(d.codePoint);
        i += d.length;
    }
    return out;
}

std::string FromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        Append(out, c);
    }
    return out;
}

bool IsValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = Decode(text, i);
        // The flag decides, not the code point, because a properly encoded U+FFFD is valid text.
        if (!d.valid) {
            return false;
        }
        i += d.length;
    }
    return true;
}

std::string ReplaceInvalid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = Decode(text, i);
        if (d.valid) {
            out.append(text.substr(i, d.length));
        } else {
            Append(out, ReplacementCharacter);
        }
        i += d.length;
    }
    return out;
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        i += Decode(text, i).length;
    }
    return count;
}

// Walks from the start on each call, so the cost grows with the index.
std::size_t ByteOffset(std::string_view text, std::size_t index) {
    std::size_t offset = 0;
    for (std::size_t n = 0; n < index && offset < text.size(); ++n) {
        offset += Decode(text, offset).length;
    }
    return offset;
}

std::string Substring(std::string_view text, std::size_t start, std::size_t length) {
    std::size_t begin = 0;
    for (std::size_t n = 0; n < start; ++n) {
        // Checked before each step, so a start equal to the code point count passes: with 5 code
        // points, 5 gives an empty text and 6 throws.
        if (begin >= text.size()) {
            throw base::ArgumentOutOfRangeError("Start index " + std::to_string(start) +
                                          " is beyond the end of the text.");
        }
        begin += Decode(text, begin).length;
    }
    std::size_t end = begin;
    // With the default length npos, it is the end of the text that stops this loop.
    for (std::size_t n = 0; n < length && end < text.size(); ++n) {
        end += Decode(text, end).length;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string Left(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, ByteOffset(text, count)));
}

char32_t ToUpperInvariant(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    }
    if (c == 0xB5) {
        return 0x39C;
    }
    // 0xF7 is the division sign, which sits among the lower-case letters.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c >= 0x100 && c <= 0x17E) {
        // By parity alone 0x131 would turn into 0x130, which is not its partner.
        if (c == 0x131) {
            return c;
        }
        // Upper and lower case are neighbours here, but the parity changes between runs: U+0101
        // goes to U+0100, while U+013A goes to U+0139. 0x138 and 0x149 fall in neither run and
        // stay.
        const bool oddLower = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x17A);
        if ((oddLower && (c & 1)) || (evenLower && !(c & 1))) {
            return c - 1;
        }
        return c;
    }
    if (c == 0x3AC) {
        return 0x386;
    }
    if (c >= 0x3AD && c <= 0x3AF) {
        return c - 0x25;
    }
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) {
        return c - 0x20;
    }
    // Final sigma shares its capital with 0x3C3, so lower-casing the result gives 0x3C3 and not
    // 0x3C2. The range above leaves it out for that reason.
    if (c == 0x3C2) {
        return 0x3A3;
    }
    if (c == 0x3CC) {
        return 0x38C;
    }
    if (c == 0x3CD || c == 0x3CE) {
        return c - 0x3F;
    }
    if (c >= 0x430 && c <= 0x44F) {
        return c - 0x20;
    }
    if (c >= 0x450 && c <= 0x45F) {
        return c - 0x50;
    }
    return c;
}

char32_t ToLowerInvariant(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    }
    // 0xD7 is the multiplication sign, not a letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (c >= 0x100 && c <= 0x17E) {
        // Its even value would otherwise turn it into 0x131.
        if (c == 0x130) {
            return c;
        }
        // Mirrors the runs of the upper-case mapping. The last one starts at 0x179 because 0x178
        // pairs with 0xFF and has been handled above.
        const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179);
        if ((evenUpper && !(c & 1)) || (oddUpper && (c & 1))) {
            return c + 1;
        }
        return c;
    }
    if (c == 0x386) {
        return 0x3AC;
    }
    if (c >= 0x388 && c <= 0x38A) {
        return c + 0x25;
    }
    if (c == 0x38C) {
        return 0x3CC;
    }
    if (c == 0x38E || c == 0x38F) {
        return c + 0x3F;
    }
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) {
        return c + 0x20;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}

namespace {

// Both maps used with this keep the byte length of a code point: ASCII stays ASCII, and the other
// changed letters stay within the two-byte range. The reserved size is therefore enough.
template <typename Map>
std::string MapCase(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = Decode(text, i);
        if (d.valid) {
            Append(out, map(d.codePoint));
        } else {
            out.append(text.substr(i, d.length));  // case mapping leaves foreign bytes alone
        }
        i += d.length;
    }
    return out;
}

std::u32string UpperCodePoints(std::string_view text) {
    std::u32string out = ToCodePoints(text);
    for (char32_t& c : out) {
        c = ToUpperInvariant(c);
    }
    return out;
}

}  // namespace

std::string ToUpperInvariant(std::string_view text) {
    // The lambda picks the code point overload; the bare name is overloaded, so Map could not be
    // deduced from it.
    return MapCase(text, [](char32_t c) { return ToUpperInvariant(c); });
}

std::string ToLowerInvariant(std::string_view text) {
    return MapCase(text, [](char32_t c) { return ToLowerInvariant(c); });
}

// Decodes both sides in step and stops at the first difference, without building upper-case
// copies. If one text is the beginning of the other, the longer is greater. Invalid sequences
// compare as U+FFFD, so two texts with different invalid bytes can be equal.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const Decoded da = Decode(a, i);
        const Decoded db = Decode(b, j);
        const char32_t ca = ToUpperInvariant(da.codePoint);
        const char32_t cb = ToUpperInvariant(db.codePoint);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        i += da.length;
        j += db.length;
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return CompareIgnoreCase(a, b) == 0;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    // Needed for an empty text: std::search would return begin, which is also end there, and that
    // reads as not found.
    if (part.empty()) {
        return true;
    }
    // Searching code points rather than bytes lets letters of either case match and keeps a match
    // from starting inside a character.
    const std::u32string haystack = UpperCodePoints(text);
    const std::u32string needle = UpperCodePoints(part);
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

// Byte range [begin, end) of the text without leading and trailing white space.
std::pair<std::size_t, std::size_t> ContentRange(std::string_view text) {
    // Starts reversed, so begin < end holds only once content was found. For " a b " the range
    // becomes [1, 4): the first letter sets begin, and each later one moves end.
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = Decode(text, i);
        // Invalid bytes count as content, so trimming never removes them.
        if (!(d.valid && IsWhiteSpace(d.codePoint))) {
            begin = std::min(begin, i);
            end = i + d.length;
        }
        i += d.length;
    }
    return begin < end ? std::make_pair(begin, end) : std::make_pair(text.size(), text.size());
}

}  // namespace

bool IsBlank(std::string_view text) {
    return ContentRange(text).first == text.size();
}

std::string Trim(std::string_view text) {
    const auto [begin, end] = ContentRange(text);
    return std::string(text.substr(begin, end - begin));
}

std::string TrimStart(std::string_view text) {
    return std::string(text.substr(ContentRange(text).first));
}

std::string TrimEnd(std::string_view text) {
    const auto [begin, end] = ContentRange(text);
    // For blank text both ends equal text.size(), and cutting at end would keep all the white
    // space; hence the 0.
    return std::string(text.substr(0, begin == text.size() ? 0 : end));
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = Decode(text, i);
        const char32_t c = d.codePoint;
        if (c >= 0x10000) {
            // U+1F600 minus 0x10000 is 0xF600; its upper bits 0x3D give D83D and its lower ten
            // bits 0x200 give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += d.length;
    }
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            Append(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Skips the low half, which would otherwise be read again as unpaired and add a
            // U+FFFD.
            ++i;
        } else {
            Append(out, unit);  // an unpaired surrogate becomes U+FFFD
        }
    }
    return out;
}

ByteOrderMark DetectByteOrderMark(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The size is tested first, so at() never reads past the end of a short text.
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        return ByteOrderMark::Utf8;
    }
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        return ByteOrderMark::Utf16LE;
    }
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        return ByteOrderMark::Utf16BE;
    }
    return ByteOrderMark::None;
}

std::size_t ByteOrderMarkLength(ByteOrderMark mark) {
    switch (mark) {
        case ByteOrderMark::Utf8:
            return 3;
        case ByteOrderMark::Utf16LE:
        case ByteOrderMark::Utf16BE:
            return 2;
        case ByteOrderMark::None:
            break;
    }
    return 0;
}

std::string FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Stops before an odd last byte, which is handled after the loop.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 3D D8 give 0xD83D in little endian order and 0x3DD8 in big endian order.
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    std::string out = FromUtf16(units);
    if (bytes.size() % 2 != 0) {
        Append(out, ReplacementCharacter);
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    const std::string_view body = bytes.substr(ByteOrderMarkLength(mark));
    switch (mark) {
        case ByteOrderMark::Utf16LE:
            return FromUtf16Bytes(body, false);
        case ByteOrderMark::Utf16BE:
            return FromUtf16Bytes(body, true);
        case ByteOrderMark::Utf8:
        case ByteOrderMark::None:
            break;
    }
    // Only the leading mark has been removed; the same three bytes further on stay in the text as
    // U+FEFF.
    return ReplaceInvalid(body);
}

}  // namespace qzr::core::Utf8
