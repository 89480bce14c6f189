#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace qzr::shared {

// A pattern made from a user's or a file's text, matched in time linear in the value whatever the pattern
// (no backtracking), ignoring case (a pattern that starts with "(?-i)" heeds it), with "." also matching a
// line break. The program's one regular expression type: searches, and patterns of files and settings. A
// pattern that does not compile (or would need more memory than a search may take) matches nothing; the
// failure is logged once.
class SearchRegex {
public:
    explicit SearchRegex(const std::string& pattern);
    ~SearchRegex();
    SearchRegex(const SearchRegex&) = delete;
    SearchRegex& operator=(const SearchRegex&) = delete;

    bool Ok() const;
    const std::string& Pattern() const { return _pattern; }
    // True when the pattern matches somewhere in the value; anchors in the pattern pin it to the ends.
    bool IsMatch(std::string_view value) const;
    // The text of the pattern's first group in the leftmost match; none without a match (or a group).
    std::optional<std::string> FirstGroup(std::string_view value) const;

private:
    // Patterns that only pin a plain ASCII text to the start, the end, both or neither ("^text$",
    // "^text.*$", "^.*text$", "^.*text.*$", as searches make them): an ASCII value is compared directly,
    // which gives the pattern's answer, since ASCII letters fold only among themselves.
    struct Literal {
        std::string Lower;
        bool AtStart = false;
        bool AtEnd = false;
    };
    static std::optional<Literal> LiteralOf(std::string_view pattern);
    bool LiteralMatch(std::string_view value) const;
    // A text pinned to the start or the end, where the value's bytes at that end decide; none where the
    // regex must.
    std::optional<bool> AnchoredLiteralMatch(std::string_view value) const;

    std::string _pattern;
    std::optional<Literal> _literal;
    std::unique_ptr<re2::RE2> _regex;
    // The compiled pattern once it compiled; none when it did not.
    const re2::RE2* _usable = nullptr;
};

}  // namespace qzr::shared
