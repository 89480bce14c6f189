#pragma once

// The search input as other parts of the program use it: the search panel registers itself in the
// service locator under this face. The PDF viewer's "search in 3D" puts its text into the input and
// searches; a query of the external interface that found nothing falls back to a search for its values.

#include <string>

#include "shared/api/ApiCommandMessage.h"

namespace qzr::model::render {
class BackgroundColorController;
}

namespace qzr::attributes {

class ISearchInputItem {
public:
    virtual ~ISearchInputItem() = default;

    // Clears the input, aborts a running search and empties every results list.
    virtual void ClearResult() = 0;
    virtual void SetInputText(const std::string& text) = 0;
    // Searches the input's text when it is valid input.
    virtual void StartSearch() = 0;
    // Clears the results, searches `text` and, once the hits are in, focuses the first hit of the 3D
    // model's results.
    virtual void SearchFromPdfViewer(const std::string& text) = 0;
};

class SearchInputUtils {
public:
    // The values of the command's condition pairs (keys dropped, a pair without value an empty piece),
    // joined with "|" when the condition combines with OR, otherwise with "&".
    static std::string FallbackSearchText(const shared::ApiModel::ApiCommandMessage& apiCommand);
    // Puts the fallback text into `input` after clearing its results; searches it only when the command's
    // query found no element, and then clears the model's background highlight in `background` (if any).
    static void SetSearchFallback(ISearchInputItem& input,
                                  model::render::BackgroundColorController* background,
                                  const shared::ApiModel::ApiCommandMessage& apiCommand, bool noHit);
};

}  // namespace qzr::attributes
