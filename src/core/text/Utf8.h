#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzr::core::Utf8 {

// Text is UTF-8 in std::string. Where the program counts or cuts characters it counts Unicode code
// points. A byte sequence that is not valid UTF-8 (a stray continuation byte, a truncated or overlong
// sequence, an encoded surrogate, a value above U+10FFFF) counts as one U+FFFD per maximal invalid
// subpart, the way decoders that follow the Unicode recommendation replace it.

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

struct Decoded {
    char32_t codePoint = ReplacementCharacter;  // U+FFFD when not valid
    std::size_t length = 0;                     // bytes consumed; at least 1 unless at the end
    bool valid = false;
};

// Decodes the code point that starts at byte `offset`. At or past the end: length 0.
Decoded Decode(std::string_view text, std::size_t offset);

// Appends the UTF-8 form of a code point; a surrogate or a value above U+10FFFF appends U+FFFD.
void Append(std::string& out, char32_t codePoint);
std::string Encode(char32_t codePoint);

std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view codePoints);

bool IsValid(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD.
std::string ReplaceInvalid(std::string_view text);

std::size_t CodePointCount(std::string_view text);
// The byte offset of code point `index`, or text.size() when the text has no more code points.
std::size_t ByteOffset(std::string_view text, std::size_t index);
// Code points [start, start + length), length clamped at the end of the text; a start beyond the
// code point count raises ArgumentOutOfRangeError. Invalid sequences are kept as they are.
std::string Substring(std::string_view text, std::size_t start, std::size_t length = std::string_view::npos);
// The first `count` code points (all of them when the text is shorter).
std::string Left(std::string_view text, std::size_t count);

// Invariant simple case mapping, one code point to one, for: ASCII, Latin-1 Supplement (U+00C0..U+00FF,
// with U+00FF <-> U+0178 and U+00B5 -> U+039C), Latin Extended-A (U+0100..U+017E), basic Greek
// (U+0386..U+03CE) and basic Cyrillic (U+0400..U+045F). Other code points, and the language-specific
// U+0130, U+0131 and U+017F, map to themselves; letters without a single-letter counterpart (U+00DF)
// stay as they are.
char32_t ToUpperInvariant(char32_t codePoint);
char32_t ToLowerInvariant(char32_t codePoint);
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);

// Ordinal comparison ignoring case: both sides upper-cased code point by code point, then compared by
// code point value. Negative, 0 or positive.
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

// Unicode white space (the Zs, Zl and Zp categories, U+0009..U+000D and U+0085).
bool IsWhiteSpace(char32_t codePoint);
// True when the text is empty or holds only white space.
bool IsBlank(std::string_view text);
std::string Trim(std::string_view text);
std::string TrimStart(std::string_view text);
std::string TrimEnd(std::string_view text);

// UTF-16. Invalid UTF-8 becomes U+FFFD; an unpaired surrogate becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);

// Byte order marks at the start of a text file.
enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE };
ByteOrderMark DetectByteOrderMark(std::string_view bytes);
std::size_t ByteOrderMarkLength(ByteOrderMark mark);
// Bytes of a UTF-16 text without a mark, in the given byte order; an odd last byte becomes U+FFFD.
std::string FromUtf16Bytes(std::string_view bytes, bool bigEndian);
// A text file's bytes as UTF-8: the mark decides the encoding and is removed; without one the bytes
// are read as UTF-8. Invalid sequences become U+FFFD.
std::string DecodeText(std::string_view bytes);

}  // namespace qzr::core::Utf8
