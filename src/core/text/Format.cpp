/*
 * Expands composite format texts by scanning them once from left to right. FormatComposite
 * alternates between copying literal text and parsing one placeholder, with a single position
 * carried through both, and calls the argument's own formatter through an ArgumentRef as soon as
 * the placeholder is complete. The list form of Format only wraps its arguments in such
 * references. Malformed input ends in a FormatError, so a partly built text is never returned.
 */
#include "core/text/Format.h"

#include "base/Errors.h"
#include "core/text/Utf8.h"

namespace qzr::core {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kIndexOutOfRange =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
// Index and width stop growing here, as the composite texts of the platform did.
constexpr int kLimit = 1'000'000;

[[noreturn]] void BadFormat() {
    throw base::FormatError(kBadFormat);
}

}  // namespace

namespace detail {

// Accepts X or x followed by nothing or by digits only: "X" and "x8" pass, "X2a" does not.
// FormatValue asks this for negative integers, so that an 8-bit -1 is written from 255 and not
// from a sign-extended 64-bit value.
bool IsHexFormat(std::string_view format) {
    if (format.empty() || (format[0] != 'X' && format[0] != 'x')) {
        return false;
    }
    for (std::size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') {
            return false;
        }
    }
    return true;
}

std::string FormatComposite(std::string_view composite, std::span<const ArgumentRef> arguments) {
    std::string out;
    out.reserve(composite.size() + 16 * arguments.size());
    const std::size_t length = composite.size();
    std::size_t pos = 0;
    char ch = '\0';
    while (true) {
        // Literal text up to the next placeholder.
        while (pos < length) {
            ch = composite[pos++];
            if (ch == '}') {
                if (pos < length && composite[pos] == '}') {
                    pos++;
                } else {
                    // A single closing brace outside a placeholder is an error, not literal text.
                    BadFormat();
                }
            } else if (ch == '{') {
                if (pos < length && composite[pos] == '{') {
                    pos++;
                } else {
                    // Steps back onto the brace so that the position stays below the length.
                    // Otherwise a text ending in "{" would look finished at the check below
                    // instead of being rejected.
                    pos--;
                    break;
                }
            }
            out.push_back(ch);
        }
        if (pos == length) {
            break;
        }
        pos++;  // the opening brace
        // The index must follow the brace directly, so "{ 0}" is refused although spaces are
        // accepted after the number.
        if (pos == length || composite[pos] < '0' || composite[pos] > '9') {
            BadFormat();
        }
        int index = 0;
        ch = composite[pos];
        do {
            index = index * 10 + (ch - '0');
            pos++;
            if (pos == length) {
                BadFormat();
            }
            // With the limit tested before each further digit, the value can reach at most
            // 9,999,999 and cannot overflow an int.
            ch = composite[pos];
        } while (ch >= '0' && ch <= '9' && index < kLimit);
        if (index >= static_cast<int>(arguments.size())) {
            throw base::FormatError(kIndexOutOfRange);
        }
        // The condition also loads ch, which afterwards holds the first character that is not a
        // space; the tests for a comma and a colon depend on that.
        while (pos < length && (ch = composite[pos]) == ' ') {
            pos++;
        }
        bool leftJustify = false;
        int width = 0;
        if (ch == ',') {
            pos++;
            while (pos < length && composite[pos] == ' ') {
                pos++;
            }
            if (pos == length) {
                BadFormat();
            }
            ch = composite[pos];
            // The sign must touch the digits: "{0, -5}" is valid, "{0,- 5}" is not.
            if (ch == '-') {
                leftJustify = true;
                pos++;
                if (pos == length) {
                    BadFormat();
                }
                ch = composite[pos];
            }
            if (ch < '0' || ch > '9') {
                BadFormat();
            }
            do {
                width = width * 10 + (ch - '0');
                pos++;
                if (pos == length) {
                    BadFormat();
                }
                ch = composite[pos];
            } while (ch >= '0' && ch <= '9' && width < kLimit);
        }
        while (pos < length && (ch = composite[pos]) == ' ') {
            pos++;
        }
        std::string itemFormat;
        if (ch == ':') {
            pos++;
            while (true) {
                if (pos == length) {
                    BadFormat();
                }
                ch = composite[pos++];
                if (ch == '{') {
                    if (pos < length && composite[pos] == '{') {
                        pos++;
                    } else {
                        BadFormat();
                    }
                } else if (ch == '}') {
                    // Doubled braces are resolved here first, so the first two of three closing
                    // braces belong to the format: "{0:N2}}}" passes "N2}" on to the argument.
                    if (pos < length && composite[pos] == '}') {
                        pos++;
                    } else {
                        pos--;
                        break;
                    }
                }
                itemFormat.push_back(ch);
            }
        }
        // Also catches what the steps above left unread, such as the remaining digits of a width
        // that hit the limit, or a text that ended in spaces.
        if (pos == length || composite[pos] != '}') {
            BadFormat();
        }
        pos++;

        const ArgumentRef& argument = arguments[static_cast<std::size_t>(index)];
        const std::string text = argument.format(argument.value, itemFormat);
        // Width counts characters, not bytes.
        const int characters = static_cast<int>(Utf8::CodePointCount(text));
        // A text longer than the width gives a negative pad and is written whole, never cut. For
        // "{0,-10}" and "abc" the pad is 7, added after the text.
        const int pad = width - characters;
        if (!leftJustify && pad > 0) {
            out.append(static_cast<std::size_t>(pad), ' ');
        }
        out += text;
        if (leftJustify && pad > 0) {
            out.append(static_cast<std::size_t>(pad), ' ');
        }
    }
    return out;
}

}  // namespace detail

std::string Format(std::string_view composite, const std::vector<FormatArgument>& args) {
    std::vector<detail::ArgumentRef> refs;
    refs.reserve(args.size());
    for (const FormatArgument& argument : args) {
        // The reference points into args, which is enough because the formatting finishes before
        // this function returns. The lambda captures nothing, as it must to convert to the plain
        // function pointer in ArgumentRef.
        refs.push_back(detail::ArgumentRef{&argument, [](const void* v, std::string_view format) {
                                               return static_cast<const FormatArgument*>(v)->ToString(format);
                                           }});
    }
    return detail::FormatComposite(composite, refs);
}

}  // namespace qzr::core
