#pragma once

// What the owners of the clipping modes share: their texts come from the localisation table (the English
// text while none is registered).

#include <string>

#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction::clipping::detail {

inline std::string Localized(const char* key, const char* fallback) {
    const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
    std::string text = localizer != nullptr ? localizer->Localize(key) : std::string();
    return text.empty() || text == key ? std::string(fallback) : text;
}

}  // namespace qzr::interaction::clipping::detail
