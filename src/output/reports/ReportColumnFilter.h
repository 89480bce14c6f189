#pragma once

// The quick filter of one report column: wildcard terms joined by "&" (all) or "|" (any), and two sets of
// cell values, those hidden and those that alone may show.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shared/collections/StringComparer.h"

namespace qzr::shared {
class SearchRegex;
}

namespace qzr::output {

// How terms, or the filters of several columns, combine.
enum class CombineOption : std::int32_t { Default = 0, AND = 1, OR = 2 };

// One term: "*" and "%" any run of characters, "?" at most one, "_" exactly one, matched against the
// whole value ignoring case; a leading "!" keeps the values that do not match.
class ReportColumnFilterExpression {
public:
    explicit ReportColumnFilterExpression(std::string_view term);

    bool Match(std::string_view value) const;

    std::string Text;
    bool Invert = false;

private:
    // Shared by copies: the filters are copied when columns move.
    std::shared_ptr<const shared::SearchRegex> _regex;
};

using PhraseSet = std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

class ReportColumnFilter {
public:
    static constexpr const char* CombinationsNotPossible = "Combinations of AND/OR not possible";

    ReportColumnFilter() = default;

    const std::vector<ReportColumnFilterExpression>& FilterExpressions() const { return _filterExpressions; }
    void SetFilterExpressions(std::vector<ReportColumnFilterExpression> value) {
        _filterExpressions = std::move(value);
    }
    const PhraseSet& HiddenPhrases() const { return _hiddenPhrases; }
    PhraseSet& HiddenPhrases() { return _hiddenPhrases; }
    void SetHiddenPhrases(PhraseSet value) { _hiddenPhrases = std::move(value); }
    const PhraseSet& ShowOnlyPhrases() const { return _showOnlyPhrases; }
    PhraseSet& ShowOnlyPhrases() { return _showOnlyPhrases; }
    void SetShowOnlyPhrases(PhraseSet value) { _showOnlyPhrases = std::move(value); }
    CombineOption QueryCombineMode() const { return _queryCombineMode; }
    void SetQueryCombineMode(CombineOption value) { _queryCombineMode = value; }
    bool IsValid() const { return _isValid; }
    void SetIsValid(bool value) { _isValid = value; }
    const std::string& FilterText() const { return _filterText; }
    void SetFilterText(std::string value) { _filterText = std::move(value); }

    // Parses a quick-filter text. A text that mixes "&" and "|" makes the filter invalid (it then filters
    // nothing, not even by its phrases); the report tab tells the user with CombinationsNotPossible, as
    // MixesCombinations says. Whoever changes a phrase set calls it again with the current text.
    void UpdateExpressions(const std::optional<std::string>& rawText);
    static bool MixesCombinations(std::string_view rawText);

    // Whether a cell value passes this column; the filter's validity is the row's business.
    bool ColumnMatch(std::string_view value) const;

    // "Filter: " and the terms joined by ";".
    std::string ToString() const;

private:
    std::vector<ReportColumnFilterExpression> _filterExpressions;
    PhraseSet _hiddenPhrases;
    PhraseSet _showOnlyPhrases;
    CombineOption _queryCombineMode = CombineOption::AND;
    bool _isValid = false;
    std::string _filterText;
};

// Whether a row of cells passes the filters (filter i against cell i; a missing cell counts as empty).
// AND: no valid filter fails its cell; OR: some valid filter matches its cell; Default: no row passes.
bool MatchColumnFilters(const std::vector<std::string>& cells, const std::vector<ReportColumnFilter>& filters,
                        CombineOption generalCombineMode);

}  // namespace qzr::output
