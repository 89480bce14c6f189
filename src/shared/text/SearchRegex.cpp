#include "shared/text/SearchRegex.h"

#include <re2/re2.h>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "core/logging/IDebugLogger.h"

namespace qzr::shared {

namespace {

// Enough for any pattern a search text of some thousand characters makes; a longer one fails to compile.
constexpr std::int64_t MaxPatternMemory = 8 << 20;
// Longer patterns come from no sensible search text and would take long to parse.
constexpr std::size_t MaxPatternLength = 64 * 1024;

re2::RE2::Options SearchOptions() {
    re2::RE2::Options options;
    options.set_case_sensitive(false);
    options.set_dot_nl(true);
    options.set_log_errors(false);
    options.set_max_mem(MaxPatternMemory);
    return options;
}

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: no byte may have its top bit.
    constexpr std::uint64_t TopBits = 0x8080'8080'8080'8080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & TopBits) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsLower(std::string_view text, std::string_view lower) {
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (Lower(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<SearchRegex::Literal> SearchRegex::LiteralOf(std::string_view pattern) {
    if (pattern.size() < 2 || pattern.front() != '^' || pattern.back() != '$') {
        return std::nullopt;
    }
    std::string_view body = pattern.substr(1, pattern.size() - 2);
    Literal literal;
    literal.AtStart = !body.starts_with(".*");
    if (!literal.AtStart) {
        body.remove_prefix(2);
    }
    // A final ".*" that is not an escaped dot followed by a star.
    literal.AtEnd = true;
    if (body.ends_with(".*")) {
        std::size_t backslashes = 0;
        for (std::size_t i = body.size() - 2; i > 0 && body[i - 1] == '\\'; --i) {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            literal.AtEnd = false;
            body.remove_suffix(2);
        }
    }
    constexpr std::string_view Special = "\\.^$|?*+()[]{}";
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') {
            return std::nullopt;
        }
        if (c == '\\') {
            // Only an escaped punctuation character stands for itself.
            if (i + 1 >= body.size()) {
                return std::nullopt;
            }
            c = body[++i];
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 || byte < 0x20 || std::isalnum(byte) != 0) {
                return std::nullopt;
            }
        } else if (Special.find(c) != std::string_view::npos) {
            return std::nullopt;
        }
        literal.Lower.push_back(Lower(c));
    }
    return literal;
}

bool SearchRegex::LiteralMatch(std::string_view value) const {
    const auto& literal = *_literal;
    const std::string_view needle = literal.Lower;
    if (value.size() < needle.size()) {
        return false;
    }
    if (literal.AtStart && literal.AtEnd) {
        return value.size() == needle.size() && EqualsLower(value, needle);
    }
    if (literal.AtStart) {
        return EqualsLower(value, needle);
    }
    if (literal.AtEnd) {
        return EqualsLower(value.substr(value.size() - needle.size()), needle);
    }
    if (needle.empty()) {
        return true;
    }
    const char first = needle.front();
    const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    const std::size_t last = value.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if ((value[i] == first || value[i] == upper) && EqualsLower(value.substr(i + 1), needle.substr(1))) {
            return true;
        }
    }
    return false;
}

SearchRegex::SearchRegex(const std::string& pattern) : _pattern(pattern) {
    if (pattern.size() > MaxPatternLength) {
        core::Logger().LogError("Search pattern cannot be used (longer than " +
                                std::to_string(MaxPatternLength) + " characters): " + pattern.substr(0, 100) +
                                "...");
        return;
    }
    _regex = std::make_unique<re2::RE2>(pattern, SearchOptions());
    if (!_regex->ok()) {
        core::Logger().LogError("Search pattern cannot be used (" + _regex->error() + "): " + pattern);
        return;
    }
    _usable = _regex.get();
    _literal = LiteralOf(pattern);
}

SearchRegex::~SearchRegex() = default;

bool SearchRegex::Ok() const {
    return _usable != nullptr;
}

std::optional<bool> SearchRegex::AnchoredLiteralMatch(std::string_view value) const {
    // Every character is one byte at least and folds to one character: a value of fewer bytes than the
    // text never matches, and where the bytes compared are ASCII they decide alone.
    const auto& literal = *_literal;
    const std::string_view needle = literal.Lower;
    if (value.size() < needle.size()) {
        return false;
    }
    if (literal.AtStart) {
        for (std::size_t i = 0; i < needle.size(); ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c >= 0x80) {
                return std::nullopt;
            }
            if (Lower(static_cast<char>(c)) != needle[i]) {
                return false;
            }
        }
        // Pinned to both ends: any further byte is a further character.
        return !literal.AtEnd || value.size() == needle.size();
    }
    const std::string_view tail = value.substr(value.size() - needle.size());
    if (!IsAscii(tail)) {
        return std::nullopt;
    }
    return EqualsLower(tail, needle);
}

bool SearchRegex::IsMatch(std::string_view value) const {
    if (_literal && _usable != nullptr) {
        if (_literal->AtStart || _literal->AtEnd) {
            if (const auto decided = AnchoredLiteralMatch(value)) {
                return *decided;
            }
        } else if (IsAscii(value)) {
            return LiteralMatch(value);
        }
    }
    // The unanchored match without submatches: what a partial match without arguments does, without the
    // argument handling around it.
    return _usable != nullptr && _usable->Match(re2::StringPiece(value.data(), value.size()), 0, value.size(),
                                                re2::RE2::UNANCHORED, nullptr, 0);
}

std::optional<std::string> SearchRegex::FirstGroup(std::string_view value) const {
    if (_usable == nullptr || _usable->NumberOfCapturingGroups() < 1) {
        return std::nullopt;
    }
    re2::StringPiece groups[2];
    if (!_usable->Match(re2::StringPiece(value.data(), value.size()), 0, value.size(), re2::RE2::UNANCHORED,
                        groups, 2)) {
        return std::nullopt;
    }
    return std::string(groups[1].data(), groups[1].size());
}

}  // namespace qzr::shared
