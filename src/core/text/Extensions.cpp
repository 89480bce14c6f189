/*
 * Answers blank and containment questions about text, splits file bytes into lines, builds query
 * strings and writes colours as hex. Blank tests, case folding and decoding are left to Utf8, so
 * the overloads differ mainly in how they treat a missing text: blank for IsNullOrWhiteSpace, an
 * error for ContainsIgnoreCase. The stream form of GetTextLines hands its content to the byte
 * form, and both AddQueryParam forms take their separator from one helper.
 */
#include "core/text/Extensions.h"

#include <algorithm>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "math/text/NumberText.h"

namespace qzr::core::Extensions {

bool IsNullOrWhiteSpace(const std::string* text) {
    return text == nullptr || Utf8::IsBlank(*text);
}

bool IsNullOrWhiteSpace(std::string_view text) {
    return Utf8::IsBlank(text);
}

bool IsNullOrWhiteSpace(const std::optional<std::string>& text) {
    return !text || Utf8::IsBlank(*text);
}

// The null test must come first, because a string_view cannot be built from a null pointer.
bool IsNullOrWhiteSpace(const char* text) {
    return text == nullptr || Utf8::IsBlank(text);
}

bool ContainsIgnoreCase(const std::string* text, std::string_view part) {
    if (text == nullptr) {
        throw base::ArgumentNullError("text");
    }
    return Utf8::ContainsIgnoreCase(*text, part);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return Utf8::ContainsIgnoreCase(text, part);
}

base::Generator<std::string> GetTextLines(std::string bytes) {
    const std::string text = Utf8::DecodeText(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        // The last line may lack a terminator; it then runs to the end of the text.
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end;
        if (start < text.size()) {
            start += (text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ? 2 : 1;
        }
        if (!Utf8::IsBlank(line)) {
            co_yield line;
        }
    }
}

base::Generator<std::string> GetTextLines(std::unique_ptr<std::istream> stream) {
    if (!stream) {
        co_return;
    }
    // The whole content is needed to know its encoding before the first line; files read this way are
    // configuration and link lists, small enough to hold.
    std::string bytes{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
    // The content is already in memory, so the stream is released before the first line is handed
    // out, not held while the caller works through the lines.
    stream.reset();
    for (auto& line : GetTextLines(std::move(bytes))) {
        co_yield line;
    }
}

std::string EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 could turn into a
        // negative table index below. As unsigned it splits into 0xC and 0x3 and gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

namespace {
std::string WithQuerySeparator(std::string_view url) {
    std::string out(url);
    // The empty test guards back(), which needs at least one character. An empty URL goes on to
    // receive "?".
    if (!out.empty() && (out.back() == '?' || out.back() == '&')) {
        return out;
    }
    out.push_back(out.find('?') == std::string::npos ? '?' : '&');
    return out;
}
}  // namespace

std::string AddQueryParam(std::string_view url, std::string_view key, std::string_view value) {
    return WithQuerySeparator(url) + EscapeDataString(key) + "=" + EscapeDataString(value);
}

std::string AddQueryParam(std::string_view url, std::string_view queryFragment) {
    return WithQuerySeparator(url) + std::string(queryFragment);
}

std::string ToHexString(const math::types::Color32& color, bool withAlpha) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "#";
    const std::uint8_t channels[] = {color.r, color.g, color.b, color.a};
    for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
        out.push_back(kHex[channels[i] >> 4]);
        out.push_back(kHex[channels[i] & 0x0F]);
    }
    return out;
}

std::string ToHexString(const math::types::Color& color, bool withAlpha) {
    return ToHexString(math::types::Color32(color), withAlpha);
}

math::types::Color32 ReplaceAlpha(const math::types::Color32& color, std::uint8_t alpha) {
    return {color.r, color.g, color.b, alpha};
}

bool IsLayerActive(std::int32_t mask, int layer) {
    // Checked before the shift, since shifting by a negative count or by 32 and more is undefined.
    if (layer < 0 || layer > 31) {
        return false;
    }
    // Unsigned arithmetic keeps layer 31, the sign bit of the mask, as ordinary as the others.
    return (static_cast<std::uint32_t>(mask) & (1U << layer)) != 0;
}

}  // namespace qzr::core::Extensions
