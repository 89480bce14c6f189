/*
 * Turns label text with colour tags into HTML in one pass from left to right. At each position a
 * well-formed opening tag becomes a span, a closing tag ends one if any is open, and any other
 * character goes through the escaping. The depth counter ties these together, so the output has
 * exactly one closing span for each opened one.
 */
#include "shell/RichText.h"

#include "base/Ascii.h"

namespace qzr::shell {

namespace {

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "<br>";
            break;
        default:
            out += c;
    }
}

// Takes '#' with 6 or 8 hex digits, hence the lengths 7 and 9. Colour names are refused, so their
// tags end up escaped as text.
bool IsColour(std::string_view value) {
    if (value.size() != 7 && value.size() != 9) {
        return false;
    }
    if (value[0] != '#') {
        return false;
    }
    for (char c : value.substr(1)) {
        if (!base::Ascii::IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string RichTextToHtml(std::string_view text) {
    constexpr std::string_view open = "<color=";
    constexpr std::string_view close = "</color>";
    std::string out;
    int depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(open)) {
            const std::size_t end = rest.find('>');
            // For "<color=#ff990080>" `end` is 16, the value is the 9 characters from 7 on, and
            // the span gets the first 7, "#ff9900".
            if (end != std::string_view::npos && IsColour(rest.substr(open.size(), end - open.size()))) {
                // Colours with alpha keep only their RGB part.
                out += "<span style=\"color:" + std::string(rest.substr(open.size(), 7)) + "\">";
                ++depth;
                i += end + 1;
                continue;
            }
        }
        // With no span open a closing tag is ordinary text and gets escaped.
        if (depth > 0 && rest.starts_with(close)) {
            out += "</span>";
            --depth;
            i += close.size();
            continue;
        }
        AppendEscaped(out, text[i]);
        ++i;
    }
    for (; depth > 0; --depth) {
        out += "</span>";
    }
    return out;
}

}  // namespace qzr::shell
