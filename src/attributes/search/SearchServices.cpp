/*
 * Reports a refused search text through one path: the term is localised once, then shown in a
 * message box if one is present now, else logged.
 */
#include "attributes/search/SearchServices.h"

#include <string>

#include "attributes/keys_and_sets/AttributeTerms.h"
#include "core/logging/IDebugLogger.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::attributes {

void ShowSearchRefusal(const SearchServices& services, const char* term) {
    const std::string text = LocalizedTerm(term);
    if (auto* boxes = services.Boxes()) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogError(text);
    }
}

}  // namespace qzr::attributes
