/*
 * Looks a term up in the registered localizer, which is resolved anew for each call, and otherwise
 * shows the key or the caller's fallback.
 */
#include "attributes/keys_and_sets/AttributeTerms.h"

#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"

namespace qzr::attributes {

namespace {
const platform::ITermLocalizer* Localizer() {
    return core::InstanceLocator::Resolve<platform::ITermLocalizer>();
}
}  // namespace

std::string LocalizedTerm(std::string_view term) {
    const auto* localizer = Localizer();
    return localizer != nullptr ? localizer->Localize(term) : std::string(term);
}

std::string LocalizedTerm(std::string_view term, std::string_view fallback) {
    const auto* localizer = Localizer();
    std::string text = localizer != nullptr ? localizer->Localize(term) : std::string();
    // With fallback "Label", a localizer that answers the term "Tag" with "Tag" yields "Label".
    return text.empty() || text == term ? std::string(fallback) : text;
}

}  // namespace qzr::attributes
