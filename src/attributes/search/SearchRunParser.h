#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attributes/search/MatchClause.h"

namespace qzr::attributes {

class IAttributeKeyRepository;

// Told the term of the text that says why a search text was refused.
using SearchRefusal = std::function<void(const char* term)>;

// The clauses of one pass over the values; the hits of a run are collected and shown under its mode.
struct SearchRun {
    SearchMode ValueCollectionDisplayType = SearchMode::Standard;
    // A comparison clause stands in both runs of a configuration as one object.
    std::vector<std::shared_ptr<const MatchClause>> MatchClauses;
};

// A parsed search text: its runs and how their terms combine.
struct SearchConfiguration {
    enum class CombineTypes : std::int32_t { Or = 0, And = 1 };

    std::vector<SearchRun> SearchRuns;
    CombineTypes CombineType = CombineTypes::Or;

    // One line "run:" per run.
    std::string ToString() const;
};

// The search text syntax: wildcard patterns ("*" and "%" any run of characters, "?" at most one, "_"
// exactly one), loose patterns, comparisons, terms joined by "&" (all) or "|" (any).
class SearchRunParser {
public:
    static constexpr const char* CombinedSearchTerm =
        "Attributes/Search/SearchRunParser/TXT_ACombinedSearchIsNotPossible";
    // A search text of more terms than MaxTerms is refused with this message: each term costs a compiled
    // pattern in every run, and no one searches for thousands of things at once.
    static constexpr const char* TooManyTermsTerm =
        "Attributes/Search/SearchRunParser/TXT_TooManySearchTerms";
    static constexpr std::size_t MaxTerms = 1000;

    // Wildcards, applied in this order after escaping.
    static const std::vector<std::pair<std::string, std::string>>& SearchPatterns();
    // Characters of the regular-expression syntax, escaped in this order.
    static const std::vector<std::pair<std::string, std::string>>& EscapePatterns();

    static std::string ConvertSearchKeyToValidRegex(std::string_view pattern, bool matchWholeWord);
    static bool ContainsPatterns(std::string_view input);

    // None when the text mixes "&" and "|" or holds more than MaxTerms terms (`refused` is told either
    // way, when set), or holds no term at all. Empty terms between separators are left out. The clauses
    // leave out what `keys` (the source's; none: nothing) exclude from each mode's search.
    static std::optional<SearchConfiguration> ParseCommands(
        std::string_view searchCommand, const IAttributeKeyRepository* keys,
        const std::vector<std::string>& attributesToSearch, const SearchRefusal& refused);
};

}  // namespace qzr::attributes
