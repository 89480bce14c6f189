/*
 * Handles the pieces of a custom format string for the walker in the header, which moves on by the
 * lengths reported here. RepeatCount and ReadQuoted measure how much of the format a piece takes,
 * while AppendPadded and AppendFraction write numbers. Output is appended to the caller's string,
 * so text written before a throw stays there.
 */
#include "core/time/FormatText.h"

namespace qzr::core::detail {

int RepeatCount(std::string_view format, std::size_t pos) {
    const char c = format[pos];
    std::size_t end = pos + 1;
    while (end < format.size() && format[end] == c) {
        ++end;
    }
    return static_cast<int>(end - pos);
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    out += digits;
}

std::size_t ReadQuoted(std::string_view format, std::size_t pos, std::string& out) {
    const std::size_t begin = pos;
    const char quote = format[pos++];
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c == quote) {
            // Counts both quotes and any backslashes, so it can exceed the number of characters
            // appended.
            return pos - begin;
        }
        if (c == '\\') {
            if (pos >= format.size()) {
                throw base::FormatError(kBadFormat);
            }
            out += format[pos++];
        } else {
            out += c;
        }
    }
    throw base::FormatError(std::string("Cannot find a matching quote character for the character '") +
                            quote + "'.");
}

bool AppendFraction(std::string& out, std::int64_t fractionTicks, char letter, int length) {
    if (length > kMaxFractionDigits) {
        throw base::FormatError(kBadFormat);
    }
    // Cuts further digits off without rounding: 1234567 ticks at length 3 are divided by 10000,
    // giving 123.
    std::int64_t digits = fractionTicks / kPow10[kMaxFractionDigits - length];
    int width = length;
    if (letter == 'F') {
        // 5000000 ticks at length 3 go from 500 to 5 with width 1; a zero fraction reaches width 0
        // and writes nothing.
        while (width > 0 && digits % 10 == 0) {
            digits /= 10;
            --width;
        }
    }
    if (width == 0) {
        return false;
    }
    AppendPadded(out, digits, width);
    return true;
}

}  // namespace qzr::core::detail
