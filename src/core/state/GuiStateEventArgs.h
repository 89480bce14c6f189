#pragma once

#include "base/TypeTraits.h"
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/state/ConfigKey.h"
#include "core/text/Value.h"

namespace qzr::core {

namespace detail {

using base::IsOptional;

// Logs the warning of a GUI state value that does not convert to the type a reader asked for.
void LogGuiStateConversionFailed(ConfigKey key, const Value& value, std::string_view targetType);

template <typename T>
std::string GuiStateTypeName() {
    if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return "int32";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "int64";
    } else {
        return TypeName<T>();
    }
}

// The reading rule of the GUI state store: no value gives T's default (none for an optional T); a
// value of type T is returned as it is; anything else is converted with the invariant culture, and a
// value that does not convert is logged and gives the default.
template <typename T>
T ReadGuiStateValue(ConfigKey key, const Value& value) {
    if constexpr (IsOptional<T>::value) {
        using U = typename T::value_type;
        if (value.IsNone()) {
            return std::nullopt;
        }
        auto converted = value.ConvertTo<U>();
        if (!converted) {
            LogGuiStateConversionFailed(key, value, GuiStateTypeName<U>());
        }
        return converted;
    } else {
        if (value.IsNone()) {
            return T{};
        }
        auto converted = value.ConvertTo<T>();
        if (!converted) {
            LogGuiStateConversionFailed(key, value, GuiStateTypeName<T>());
            return T{};
        }
        return std::move(*converted);
    }
}

}  // namespace detail

// Sent before a GUI state value changes. A handler may cancel the change (`Abort`) or put another value
// in `NewValue`, which is then stored instead.
struct GuiStateChangingEventArgs {
    ConfigKey Key = ConfigKey::Unknown;
    Value OldValue;
    Value NewValue;
    bool Abort = false;
};

// Sent after a GUI state value changed.
struct GuiStateChangedEventArgs {
    ConfigKey Key = ConfigKey::Unknown;
    Value OldValue;
    Value NewValue;

    bool HasNewValue() const { return NewValue.HasValue(); }

    // The new value read as the store reads values (GuiStateHandler::GetValue).
    template <typename T>
    T GetNewValue() const {
        return detail::ReadGuiStateValue<T>(Key, NewValue);
    }
};

}  // namespace qzr::core
