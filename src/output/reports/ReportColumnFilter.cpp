/*
 * Turns the text of a column's quick filter into wildcard terms and judges cell values, then whole
 * rows, by them. UpdateExpressions splits the text, sets how the terms combine and decides whether
 * the filter is valid. That validity also depends on the phrase sets, so they have to be filled
 * before it runs. ColumnMatch tests one value against the phrases and then the terms without
 * looking at validity; MatchColumnFilters does look, and skips the invalid filters.
 */
#include "output/reports/ReportColumnFilter.h"

#include "attributes/search/SearchRunParser.h"
#include "base/Errors.h"
#include "shared/text/SearchRegex.h"

namespace qzr::output {

// Only a "!" in front inverts: "!*test*" becomes Invert with the Text "*test*", while "a!b" keeps
// its "!" as an ordinary character. The regex is built from Text, so it never sees the leading
// "!".
ReportColumnFilterExpression::ReportColumnFilterExpression(std::string_view term) {
    Invert = !term.empty() && term.front() == '!';
    Text = std::string(Invert ? term.substr(1) : term);
    _regex = std::make_shared<const shared::SearchRegex>(
        attributes::SearchRunParser::ConvertSearchKeyToValidRegex(Text, true));
}

bool ReportColumnFilterExpression::Match(std::string_view value) const {
    // Comparing with Invert flips the answer for inverted terms: a hit gives true != true, which
    // is false.
    return _regex->IsMatch(value) != Invert;
}

bool ReportColumnFilter::MixesCombinations(std::string_view rawText) {
    return rawText.find('&') != std::string_view::npos && rawText.find('|') != std::string_view::npos;
}

void ReportColumnFilter::UpdateExpressions(const std::optional<std::string>& rawText) {
    const std::string text = rawText.value_or("");
    // Kept before the check below, so that a rejected text can still be read back through
    // FilterText.
    _filterText = text;
    _isValid = true;
    if (MixesCombinations(text)) {
        _isValid = false;
        _filterExpressions.clear();
        return;
    }
    // A text with neither sign leaves the mode as it was; a single term gives the same answer
    // under both.
    if (text.find('&') != std::string::npos) {
        _queryCombineMode = CombineOption::AND;
    } else if (text.find('|') != std::string::npos) {
        _queryCombineMode = CombineOption::OR;
    }
    _filterExpressions.clear();
    if (!text.empty()) {
        std::string_view rest = text;
        // Each pass takes the text up to the next sign, and the last takes what remains. Empty
        // pieces count as terms, so "a||" gives "a", "" and "", and an empty term matches only an
        // empty value.
        while (true) {
            const auto end = rest.find_first_of("&|");
            _filterExpressions.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
    }
    if (_filterExpressions.empty() && _hiddenPhrases.empty() && _showOnlyPhrases.empty()) {
        _isValid = false;
    }
}

bool ReportColumnFilter::ColumnMatch(std::string_view value) const {
    // Both phrase sets come before the terms and can only reject. A value found in both is
    // rejected by the second check, so hiding wins.
    if (!_showOnlyPhrases.empty() && !_showOnlyPhrases.contains(value)) {
        return false;
    }
    if (!_hiddenPhrases.empty() && _hiddenPhrases.contains(value)) {
        return false;
    }
    switch (_queryCombineMode) {
        case CombineOption::OR:
            for (const auto& expression : _filterExpressions) {
                if (expression.Match(value)) {
                    return true;
                }
            }
            return false;
        case CombineOption::AND:
            for (const auto& expression : _filterExpressions) {
                if (!expression.Match(value)) {
                    return false;
                }
            }
            // Also reached without any terms, which lets a filter made of phrases alone pass what
            // its sets allow.
            return true;
        default:
            throw base::ArgumentOutOfRangeError("QueryCombineMode");
    }
}

std::string ReportColumnFilter::ToString() const {
    std::string text = "Filter: ";
    for (std::size_t i = 0; i < _filterExpressions.size(); ++i) {
        text += (i > 0 ? ";" : "") + _filterExpressions[i].Text;
    }
    return text;
}

bool MatchColumnFilters(const std::vector<std::string>& cells, const std::vector<ReportColumnFilter>& filters,
                        CombineOption generalCombineMode) {
    // Static, because the lambda returns a reference that has to outlive its call.
    static const std::string Missing;
    const auto cell = [&cells](std::size_t i) -> const std::string& {
        return i < cells.size() ? cells[i] : Missing;
    };
    switch (generalCombineMode) {
        case CombineOption::AND:
            for (std::size_t i = 0; i < filters.size(); ++i) {
                if (filters[i].IsValid() && !filters[i].ColumnMatch(cell(i))) {
                    return false;
                }
            }
            return true;
        case CombineOption::OR:
            for (std::size_t i = 0; i < filters.size(); ++i) {
                if (filters[i].IsValid() && filters[i].ColumnMatch(cell(i))) {
                    return true;
                }
            }
            // Without a single valid filter no row passes here, whereas under AND every row does.
            return false;
        default:
            return false;
    }
}

}  // namespace qzr::output
