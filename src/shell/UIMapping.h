#pragma once

// Which GUI state key a menu element stands for, so a menu element needs to carry only its identifier.

#include <string>
#include <string_view>

#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Value.h"
#include "interaction/input/UiIds.h"

namespace qzr::shell {

// The element's name for messages; a value that names no member shows as its number.
std::string UiidName(interaction::UIID uiid);

class UIMapping {
public:
    using UIID = interaction::UIID;

    // The mapped key, or Unknown when the element has none.
    static core::ConfigKey Get(UIID uiid);
    static bool HasKey(UIID uiid);

    // The store's value under the mapped key read as T; T's default while there is no store.
    template <typename T>
    static T GetValue(UIID uiid) {
        const core::GuiStateHandler* store = core::GuiStateHandler::Instance();
        if (store == nullptr) {
            return T{};
        }
        return store->GetValue<T>(Get(uiid));
    }

    // Writes the mapped key when the element has one and the store is initialised; else nothing.
    static void SetValue(UIID uiid, core::Value value);
    // False while the store is not initialised.
    static bool GetBoolValue(UIID uiid);
};

class UIIDParser {
public:
    // Reads a member name (white space removed, any letter case) or a decimal number; on failure logs a
    // warning, leaves `uiid` as it was and returns false.
    static bool TryParseUIID(std::string_view text, interaction::UIID& uiid);
};

}  // namespace qzr::shell
