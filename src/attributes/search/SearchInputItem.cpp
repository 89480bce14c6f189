/*
 * Turns the condition of an external command into search text and puts it into the search input.
 * FallbackSearchText parses the pairs and joins their values; SetSearchFallback shows the result
 * and, when the command had no hit, searches it.
 */
#include "attributes/search/SearchInputItem.h"

#include "core/text/Utf8.h"
#include "model/render/ColorControllers.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::attributes {

namespace {

// The combine option of a condition: a name without regard to case or its decimal value; OR is 2.
bool CombinesWithOr(const std::optional<std::string>& mode) {
    // Without a mode the values are joined with "&".
    if (!mode) {
        return false;
    }
    const std::string text = core::Utf8::Trim(*mode);
    return core::Utf8::EqualsIgnoreCase(text, "OR") || text == "2";
}

}  // namespace

std::string SearchInputUtils::FallbackSearchText(const shared::ApiModel::ApiCommandMessage& apiCommand) {
    const auto pairs = shared::PredicateParser::ParseAttributes(apiCommand.Condition.value_or(""));
    const char* separator = CombinesWithOr(apiCommand.ConditionCombineMode) ? "|" : "&";
    std::string text;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Values Pump, none and Valve joined with OR give "Pump||Valve": the piece without a value
        // keeps its separators.
        if (i > 0) {
            text += separator;
        }
        text += pairs[i].second.value_or("");
    }
    return text;
}

void SearchInputUtils::SetSearchFallback(ISearchInputItem& input,
                                         model::render::BackgroundColorController* background,
                                         const shared::ApiModel::ApiCommandMessage& apiCommand, bool noHit) {
    const std::string text = FallbackSearchText(apiCommand);
    // ClearResult also empties the input, so the text has to be set after it, and before
    // StartSearch, which reads the input.
    input.ClearResult();
    input.SetInputText(text);
    if (!noHit) {
        return;
    }
    input.StartSearch();
    if (background != nullptr) {
        background->ClearHighlight();
    }
}

}  // namespace qzr::attributes
