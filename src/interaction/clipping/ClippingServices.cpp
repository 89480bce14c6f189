/*
 * Reaches the GUI state store and the localisation table through their getters, and falls back
 * quietly when either is absent.
 */
#include "interaction/clipping/ClippingServices.h"

#include <utility>

#include "core/state/GuiStateHandler.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction::clipping {

void ClippingServices::Publish(core::ConfigKey key, core::Value value) const {
    if (core::GuiStateHandler* store = GuiState ? GuiState() : nullptr) {
        store->Set(key, std::move(value));
    }
}

std::string ClippingServices::Localized(const char* key, const char* fallback) const {
    const platform::ITermLocalizer* localizer = Localizer ? Localizer() : nullptr;
    std::string text = localizer != nullptr ? localizer->Localize(key) : std::string();
    // An answer equal to the key counts as no translation, as an empty one does.
    return text.empty() || text == key ? std::string(fallback) : text;
}

}  // namespace qzr::interaction::clipping
