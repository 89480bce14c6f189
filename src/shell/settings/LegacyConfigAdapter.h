#pragma once

// Turns configuration documents of versions 0 to 2 (all views in one array, the settings and comments
// inside a view) into the current layout before they are read.

#include <cstdint>

#include "core/json/OrderedJson.h"

namespace qzr::shell::settings {

class LegacyConfigAdapter {
public:
    static constexpr const char* ViewsKey = "Views";
    static constexpr const char* DefaultViewName = "Default View";
    static constexpr const char* CommonSettings = "CommonSettings";
    static constexpr const char* UserSettings = "UserSettings";
    static constexpr const char* Tags = "Tags";
    static constexpr const char* Comments = "Comments";
    static constexpr const char* CurrentViewSettings = "CurrentViewSettings";

    // The document in the current layout; versions 3 and above come back unchanged. A broken legacy
    // document raises base::FormatError.
    static core::OrderedJson Upgrade(core::OrderedJson data, std::int64_t version);
    // Splits a legacy view into the new view object; what stays in `legacyView` are its settings.
    static core::OrderedJson UpgradeView(core::OrderedJson& legacyView);
    static bool IsDefaultView(const core::OrderedJson& view);
};

}  // namespace qzr::shell::settings
