#pragma once

// The pieces that the custom formats of DateTime and TimeSpan share: how a format string is walked
// (quoted literals, '\' escapes, "%c" for a lone letter), repeated letters, zero-padded numbers and
// fractions of a second. Only the time sources include it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Errors.h"

namespace qzr::core::detail {

inline constexpr const char* kBadFormat = "Input string was not in a correct format.";
inline constexpr int kMaxFractionDigits = 7;
inline constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// How often the character at `pos` repeats from there.
int RepeatCount(std::string_view format, std::size_t pos);
// The value in decimal, with leading zeros up to `width` digits.
void AppendPadded(std::string& out, std::int64_t value, int width);
// The text of the quoted literal at `pos` into `out`, with '\' escapes inside it; returns how many format
// characters it took, quotes included.
std::size_t ReadQuoted(std::string_view format, std::size_t pos, std::string& out);
// The first `length` digits of a fraction of a second given in ticks: "f" all of them, "F" without
// trailing zeros. Returns whether it wrote any digit.
bool AppendFraction(std::string& out, std::int64_t fractionTicks, char letter, int length);

// Walks a custom format: copies quoted literals and '\'-escaped characters to `out`, reads "%c" as the
// custom format "c" alone, and hands every other character, with how often it repeats from there, to
// `field(c, repeat)`, which appends what the character stands for and returns how many it used.
template <typename Field>
void WalkCustomFormat(std::string& out, std::string_view format, const Field& field) {
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::size_t length = 1;
        switch (c) {
            case '\'':
            case '"':
                length = ReadQuoted(format, i, out);
                break;
            case '%':
                if (i + 1 >= format.size() || format[i + 1] == '%') {
                    throw base::FormatError(kBadFormat);
                }
                WalkCustomFormat(out, format.substr(i + 1, 1), field);
                length = 2;
                break;
            case '\\':
                if (i + 1 >= format.size()) {
                    throw base::FormatError(kBadFormat);
                }
                out += format[i + 1];
                length = 2;
                break;
            default:
                length = static_cast<std::size_t>(field(c, RepeatCount(format, i)));
                break;
        }
        i += length;
    }
}

}  // namespace qzr::core::detail
