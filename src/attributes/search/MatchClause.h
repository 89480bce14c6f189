#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/search/CompareOperationParser.h"
#include "shared/text/SearchRegex.h"

namespace qzr::attributes {

// Whether an attribute value text satisfies a clause. Clauses never change once made, and their predicates
// keep no state between calls, so match workers call them from any thread.
using MatchPredicate = std::function<bool(std::string_view)>;

// One term of a search text in one mode, compiled.
class MatchClause {
public:
    // The clauses of one search text share their mode's excluded names; none stands for no names.
    MatchClause(SearchMode searchMode, std::shared_ptr<const NameSet> excludedAttributes,
                const std::string& searchTerm);

    SearchMode GetSearchMode() const { return _searchMode; }
    const MatchPredicate& IsMatch() const { return _isMatch; }
    void SetIsMatch(MatchPredicate isMatch) {
        _isMatch = std::move(isMatch);
        _regex.reset();
    }
    // What IsMatch answers; a pattern clause asks its pattern directly, value by value without the
    // predicate's indirections.
    bool Matches(std::string_view value) const { return _regex ? _regex->IsMatch(value) : _isMatch(value); }
    const NameSet& ExcludedAttributes() const { return *_excludedAttributes; }
    void SetExcludedAttributes(NameSet excluded) {
        _excludedAttributes = std::make_shared<const NameSet>(std::move(excluded));
    }
    // The pattern behind the predicate, for the wildcard and loose modes; empty otherwise.
    const std::string& PatternText() const { return _patternText; }

private:
    SearchMode _searchMode;
    std::shared_ptr<const NameSet> _excludedAttributes;
    std::string _patternText;
    MatchPredicate _isMatch;
    // The pattern the predicate asks, while the predicate is the clause's own.
    std::shared_ptr<const shared::SearchRegex> _regex;
};

namespace SearchMatch {

// The state behind one clause's predicate.
struct SearchMatchFunction {
    std::string _searchValue;
    std::shared_ptr<const shared::SearchRegex> _regex;
    FloatPredicate _numberComparer;

    bool RegexMatches(std::string_view attributeValue) const;
    bool ValueEquals(std::string_view attributeValue) const;
    // The number at the start of the value (digits, at most one "," or ".", digits); text after it is
    // ignored, a sign or unit before it defeats the comparison.
    bool CompareFloat(std::string_view attributeValue) const;
};

MatchPredicate CreateMatcher(const MatchClause& options, const std::string& searchValue,
                             std::shared_ptr<const shared::SearchRegex> regex);
bool NeverMatch(std::string_view attributeValue);

}  // namespace SearchMatch

// The loose form of a term: tolerates up to two separators between letters and digits and wherever the
// term had punctuation or blanks, anywhere in the value.
class LooseSearch {
public:
    static constexpr std::string_view Separator = "[^a-zA-Z\\d]{0,2}";

    // An empty input is a base::InvalidOperationError.
    std::string TransformRegex(std::string_view baseRegex);
    bool SwitchedBetweenLetterAndNumber() const;

    static bool IsLetter(char32_t c);
    static bool IsDigit(char32_t c);

private:
    char32_t _previous = 0;
    char32_t _current = 0;
};

}  // namespace qzr::attributes
