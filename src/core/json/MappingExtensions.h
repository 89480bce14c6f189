#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Errors.h"
#include "base/Generator.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/text/Format.h"

// Typed reads from parsed JSON maps (settings files, API payloads). A map that may be absent is passed
// by pointer.
namespace qzr::core::MappingExtensions {

namespace detail {

inline const core::OrderedJson* Member(const core::OrderedJson* dictionary, std::string_view key) {
    if (dictionary == nullptr || dictionary->is_null()) {
        throw base::ArgumentNullError("dictionary");
    }
    return FindJsonMember(*dictionary, key, false);
}

// Whether a stored JSON value is exactly of kind T (no conversion).
template <typename T>
bool IsOfKind(const core::OrderedJson& json) {
    if constexpr (std::is_same_v<T, bool>) {
        return json.is_boolean();
    } else if constexpr (std::is_integral_v<T>) {
        return json.is_number_integer();
    } else if constexpr (std::is_floating_point_v<T>) {
        return json.is_number_float();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return json.is_string();
    } else if constexpr (std::is_same_v<T, core::OrderedJson>) {
        return json.is_object();
    } else {
        return false;
    }
}

// A convertible value: numbers, truth values and invariant number texts, as the boxed value converts.
template <typename T>
T Convert(const core::OrderedJson& json) {
    const auto converted = json.is_primitive() ? JsonScalarToValue(json).ConvertTo<T>() : std::nullopt;
    if (!converted) {
        throw base::FormatError("Could not convert " + json.dump() + " to " + TypeName<T>());
    }
    return *converted;
}

}  // namespace detail

// The value under the key as T:
// - an absent key gives T's default (0 for numbers, none for optionals);
// - numbers, bools and enumerations are converted from the stored value; one that does not convert is
//   a FormatError;
// - a text (std::string) or a map (ordered_json) is the stored value when it is one, else empty;
// - an optional T is the stored value when it is of T's kind, else none;
// - lists are refused with "This function does not support Lists. Please use TryGetList!".
// An absent map is an ArgumentNullError naming "dictionary".
template <typename T>
T TryGetValue(const core::OrderedJson* dictionary, std::string_view key) {
    if constexpr (core::detail::IsVector<T>::value) {
        throw base::NotSupportedError("This function does not support Lists. Please use TryGetList!");
    } else {
        const core::OrderedJson* member = detail::Member(dictionary, key);
        if (member == nullptr) {
            return T{};
        }
        if constexpr (core::detail::IsOptional<T>::value) {
            using U = typename T::value_type;
            if (!detail::IsOfKind<U>(*member)) {
                return std::nullopt;
            }
            return member->template get<U>();
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, core::OrderedJson>) {
            return detail::IsOfKind<T>(*member) ? member->template get<T>() : T{};
        } else {
            static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "TryGetValue reads values and texts");
            return detail::Convert<T>(*member);
        }
    }
}

// The list under the key, its elements converted to T as it is walked: none for an absent key; JSON
// null elements stay none; an element that does not convert is a FormatError when it is reached. A value
// that is no list is the error "Can't cast '<kind>' to IEnumerable!". The map must outlive the walk.
template <typename T>
std::optional<base::Generator<std::optional<T>>> TryGetList(const core::OrderedJson* dictionary,
                                                            std::string_view key) {
    const core::OrderedJson* member = detail::Member(dictionary, key);
    if (member == nullptr) {
        return std::nullopt;
    }
    if (!member->is_array()) {
        throw base::InvalidOperationError(Format("Can't cast '{0}' to IEnumerable!", member->type_name()));
    }
    return [](const core::OrderedJson* list) -> base::Generator<std::optional<T>> {
        for (const auto& element : *list) {
            if (element.is_null()) {
                co_yield std::optional<T>();
            } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, core::OrderedJson>) {
                if (!detail::IsOfKind<T>(element)) {
                    throw base::FormatError("Could not convert " + element.dump() + " to " + TypeName<T>());
                }
                co_yield std::optional<T>(element.template get<T>());
            } else {
                co_yield std::optional<T>(detail::Convert<T>(element));
            }
        }
    }(member);
}

}  // namespace qzr::core::MappingExtensions
