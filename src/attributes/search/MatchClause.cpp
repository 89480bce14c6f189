/*
 * Turns one search term and its mode into a predicate over attribute value text. The MatchClause
 * constructor has the term made into pattern text for the wildcard and loose modes, compiles it
 * and hands the result to CreateMatcher, which picks the test: the pattern, an equality that
 * ignores case, or a number comparison. The test and its data sit in a shared SearchMatchFunction,
 * so copies of a predicate work on one state. An unknown mode or an unusable comparison is logged
 * and gives a clause that matches nothing.
 */
#include "attributes/search/MatchClause.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

#include "attributes/search/SearchRunParser.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

MatchClause::MatchClause(SearchMode searchMode, std::shared_ptr<const NameSet> excludedAttributes,
                         const std::string& searchTerm)
    : _searchMode(searchMode),
      _excludedAttributes(excludedAttributes ? std::move(excludedAttributes)
                                             : std::make_shared<const NameSet>()) {
    // Standard and Compare keep the term as typed; the pattern modes replace it below with their
    // pattern text.
    std::string value = searchTerm;
    switch (searchMode) {
        case SearchMode::UseWildcards:
            _patternText = SearchRunParser::ConvertSearchKeyToValidRegex(searchTerm, true);
            break;
        case SearchMode::Loose:
            _patternText = LooseSearch().TransformRegex(
                SearchRunParser::ConvertSearchKeyToValidRegex(searchTerm, false));
            break;
        case SearchMode::Standard:
        case SearchMode::Compare:
            break;
        default:
            core::Logger().LogError("Searchmode not implemented: " +
                                    std::to_string(static_cast<std::int32_t>(searchMode)));
            value.clear();
            break;
    }
    // An empty pattern leaves _regex null, and RegexMatches then answers false whatever the value.
    if (!_patternText.empty()) {
        _regex = std::make_shared<const shared::SearchRegex>(_patternText);
        value = _patternText;
    }
    // Comes last because CreateMatcher reads the mode through *this and needs the compiled
    // pattern, which the clause also keeps for Matches.
    _isMatch = SearchMatch::CreateMatcher(*this, value, _regex);
}

namespace SearchMatch {

bool SearchMatchFunction::RegexMatches(std::string_view attributeValue) const {
    return _regex && _regex->IsMatch(attributeValue);
}

bool SearchMatchFunction::ValueEquals(std::string_view attributeValue) const {
    return core::Utf8::EqualsIgnoreCase(attributeValue, _searchValue);
}

// Copies the leading number by hand so that either decimal sign becomes a point: "12,5 mm" gives
// "12.5", and "1.234,5" stops at the second sign with "1.234". A value such as "-3" or "abc"
// yields no digit and fails.
bool SearchMatchFunction::CompareFloat(std::string_view attributeValue) const {
    std::string number;
    std::size_t i = 0;
    bool digit = false;
    while (i < attributeValue.size() && attributeValue[i] >= '0' && attributeValue[i] <= '9') {
        number += attributeValue[i++];
        digit = true;
    }
    if (i < attributeValue.size() && (attributeValue[i] == ',' || attributeValue[i] == '.')) {
        number += '.';
        ++i;
    }
    while (i < attributeValue.size() && attributeValue[i] >= '0' && attributeValue[i] <= '9') {
        number += attributeValue[i++];
        digit = true;
    }
    if (!digit) {
        return false;
    }
    const auto value = CompareOperationParser::ParseNumber(number);
    return value && _numberComparer(*value);
}

bool NeverMatch(std::string_view) {
    return false;
}

MatchPredicate CreateMatcher(const MatchClause& options, const std::string& searchValue,
                             std::shared_ptr<const shared::SearchRegex> regex) {
    auto function = std::make_shared<SearchMatchFunction>();
    function->_searchValue = searchValue;
    function->_regex = std::move(regex);
    switch (options.GetSearchMode()) {
        case SearchMode::UseWildcards:
        case SearchMode::Loose:
            return [function](std::string_view value) { return function->RegexMatches(value); };
        case SearchMode::Compare: {
            auto comparer = CompareOperationParser::Create()->TrySetMatchFunctionFrom(searchValue);
            if (!comparer) {
                core::Logger().LogError("searchValue not a valid for SearchMode.Compare");
                return NeverMatch;
            }
            function->_numberComparer = std::move(*comparer);
            return [function](std::string_view value) { return function->CompareFloat(value); };
        }
        case SearchMode::Standard:
            return [function](std::string_view value) { return function->ValueEquals(value); };
        default:
            core::Logger().LogError("Searchmode not supported: " +
                                    std::to_string(static_cast<std::int32_t>(options.GetSearchMode())));
            return NeverMatch;
    }
}

}  // namespace SearchMatch

namespace {

// Created once, on first use, and kept, so letter tests do not depend on the program's global
// locale. Null when newlocale fails.
locale_t UnicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

bool LooseSearch::IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// ASCII is decided without the locale. Beyond it, a null locale makes every character a
// non-letter, and TransformRegex then puts a separator in its place.
bool LooseSearch::IsLetter(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    const locale_t locale = UnicodeLocale();
    return locale != static_cast<locale_t>(nullptr) && iswalpha_l(static_cast<wint_t>(c), locale) != 0;
}

bool LooseSearch::SwitchedBetweenLetterAndNumber() const {
    return (IsLetter(_previous) && IsDigit(_current)) || (IsDigit(_previous) && IsLetter(_current));
}

// Walks the text once, comparing each character with the one before. "DN100" becomes
// "^.*DN[^a-zA-Z\d]{0,2}100.*$": the gap goes in where N meets 1. In "A-B" the dash itself gives
// way to the gap.
std::string LooseSearch::TransformRegex(std::string_view baseRegex) {
    if (baseRegex.empty()) {
        throw base::InvalidOperationError("A loose pattern needs at least one character");
    }
    const std::u32string characters = core::Utf8::ToCodePoints(baseRegex);
    std::string result = "^.*";
    // Seeded with the first character, so that one never counts as a switch and nothing left from
    // an earlier call plays a part.
    _previous = characters.front();
    for (const char32_t c : characters) {
        _current = c;
        if (!IsLetter(c) && !IsDigit(c)) {
            result += Separator;
        } else if (SwitchedBetweenLetterAndNumber()) {
            result += Separator;
            core::Utf8::Append(result, c);
        } else {
            core::Utf8::Append(result, c);
        }
        _previous = c;
    }
    result += ".*$";
    return result;
}

}  // namespace qzr::attributes
