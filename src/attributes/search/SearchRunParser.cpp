/*
 * Turns a search text into runs of match clauses, and a wildcard term into a regular expression.
 * ParseCommands settles match-all texts first, refuses texts that mix both separators, then
 * splits, drops empty terms and checks their number before it builds clauses. Ordinary searches
 * get a strict run followed by a loose one. The conversion escapes a term before it puts in the
 * wildcards, and the order inside both tables matters as well.
 */
#include "attributes/search/SearchRunParser.h"

#include <map>
#include <string>
#include <utility>

#include "core/logging/IDebugLogger.h"

namespace qzr::attributes {

namespace {

// Written into a new text in one pass: replacing in place moves the rest of the text at every match.
void ReplaceAll(std::string& text, std::string_view key, std::string_view replacement) {
    std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return;
    }
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(key, from)) {
        result.append(text, from, at - from);
        result.append(replacement);
        // Going on behind the match keeps inserted text from being searched again. The key must
        // not be empty, or from would never advance.
        from = at + key.size();
    }
    result.append(text, from);
    text = std::move(result);
}

// Keeps empty pieces: "a|" gives "a" and "", and an empty text gives one empty term.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        terms.emplace_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return terms;
        }
        start = at + 1;
    }
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& SearchRunParser::SearchPatterns() {
    // "*" has to come before "%": the other way round "5%" would become "5.*" and then "5..*".
    static const std::vector<std::pair<std::string, std::string>> patterns{
        {"*", ".*"}, {"?", ".?"}, {"%", ".*"}, {"_", "."}};
    return patterns;
}

const std::vector<std::pair<std::string, std::string>>& SearchRunParser::EscapePatterns() {
    // The backslash comes first because the later entries add backslashes: with it last, "a.b"
    // would end as "a\\.b", a literal backslash and any character. "*" and "?" are absent because
    // they are wildcards here.
    static const std::vector<std::pair<std::string, std::string>> patterns{
        {"\\", "\\\\"}, {".", "\\."}, {"+", "\\+"}, {"(", "\\("}, {")", "\\)"}, {"{", "\\{"}, {"}", "\\}"},
        {"[", "\\["},   {"]", "\\]"}, {"|", "\\|"}, {"#", "\\#"}, {"$", "\\$"}, {"^", "\\^"}, {" ", "\\ "}};
    return patterns;
}

std::string SearchRunParser::ConvertSearchKeyToValidRegex(std::string_view pattern, bool matchWholeWord) {
    std::string result(pattern);
    // Escaping after the wildcards would escape their dots. "a.b*" becomes "a\.b*" here and
    // "a\.b.*" below.
    for (const auto& [key, replacement] : EscapePatterns()) {
        ReplaceAll(result, key, replacement);
    }
    for (const auto& [key, replacement] : SearchPatterns()) {
        ReplaceAll(result, key, replacement);
    }
    if (matchWholeWord) {
        // Added last, as the escape table would turn both anchors into literal characters.
        result = "^" + result + "$";
    }
    return result;
}

bool SearchRunParser::ContainsPatterns(std::string_view input) {
    return input.find_first_of("*?%_") != std::string_view::npos;
}

std::string SearchConfiguration::ToString() const {
    std::string text;
    for (std::size_t i = 0; i < SearchRuns.size(); ++i) {
        text += "run:\n";
    }
    return text;
}

std::optional<SearchConfiguration> SearchRunParser::ParseCommands(
    std::string_view searchCommand, const IAttributeKeyRepository* keys,
    const std::vector<std::string>& attributesToSearch, const SearchRefusal& refused) {
    SearchConfiguration configuration;
    // Each mode's excluded names once, shared by the clauses of that mode.
    std::map<SearchMode, std::shared_ptr<const NameSet>> excludedByMode;
    const auto excluded = [&](SearchMode mode) {
        // The first use of a mode inserts a null pointer here, which triggers the lookup below;
        // later uses get the same set.
        auto& names = excludedByMode[mode];
        if (!names) {
            names = std::make_shared<const NameSet>(
                keys != nullptr ? keys->ExcludedSearchAttributes(attributesToSearch, mode) : NameSet{});
        }
        return names;
    };

    // One wildcard run already takes in everything, so no loose run follows. The empty text is
    // ruled out first because find_first_not_of returns npos for it too.
    if (!searchCommand.empty() && searchCommand.find_first_not_of("*%") == std::string_view::npos) {
        SearchRun run;
        run.ValueCollectionDisplayType = SearchMode::Standard;
        run.MatchClauses.push_back(std::make_shared<const MatchClause>(
            SearchMode::UseWildcards, excluded(SearchMode::UseWildcards), std::string(searchCommand)));
        configuration.SearchRuns.push_back(std::move(run));
        return configuration;
    }
    const bool hasAnd = searchCommand.find('&') != std::string_view::npos;
    const bool hasOr = searchCommand.find('|') != std::string_view::npos;
    if (hasAnd && hasOr) {
        // Calling an empty std::function throws, so an unset callback is passed over.
        if (refused) {
            refused(CombinedSearchTerm);
        }
        return std::nullopt;
    }
    std::vector<std::string> terms;
    if (hasAnd) {
        configuration.CombineType = SearchConfiguration::CombineTypes::And;
        terms = Split(searchCommand, '&');
    } else if (hasOr) {
        terms = Split(searchCommand, '|');
    } else {
        terms.emplace_back(searchCommand);
    }
    // An empty term has nothing to match; it is left out rather than failing the whole search.
    std::erase_if(terms, [](const std::string& term) { return term.empty(); });
    // Reached by "" as well as "|"; only the log is told, not the refusal callback.
    if (terms.empty()) {
        core::Logger().LogWarning("The search text holds no term: \"" + std::string(searchCommand) + "\"");
        return std::nullopt;
    }
    // Counted without the empty terms, so extra separators do not use up the limit.
    if (terms.size() > MaxTerms) {
        core::Logger().LogWarning("A search text of " + std::to_string(terms.size()) + " terms was refused");
        if (refused) {
            refused(TooManyTermsTerm);
        }
        return std::nullopt;
    }

    SearchRun main;
    main.ValueCollectionDisplayType = SearchMode::Standard;
    SearchRun loose;
    loose.ValueCollectionDisplayType = SearchMode::Loose;
    for (const auto& term : terms) {
        // Only whether the term reads as a comparison counts here; the predicate is dropped and
        // the clause gets the text.
        if (CompareOperationParser::Create()->TrySetMatchFunctionFrom(term)) {
            auto clause =
                std::make_shared<const MatchClause>(SearchMode::Compare, excluded(SearchMode::Compare), term);
            // The copy must come before the move, which empties clause.
            main.MatchClauses.push_back(clause);
            loose.MatchClauses.push_back(std::move(clause));
        } else {
            main.MatchClauses.push_back(std::make_shared<const MatchClause>(
                SearchMode::UseWildcards, excluded(SearchMode::UseWildcards), term));
            loose.MatchClauses.push_back(
                std::make_shared<const MatchClause>(SearchMode::Loose, excluded(SearchMode::Loose), term));
        }
    }
    // The strict run goes first; the tests rely on index 0 for it and 1 for the loose one.
    configuration.SearchRuns.push_back(std::move(main));
    configuration.SearchRuns.push_back(std::move(loose));
    return configuration;
}

}  // namespace qzr::attributes
