#pragma once

// Records written as JSON objects and read back: each record names its members once, in a `Schema`
// specialisation, as (JSON key, member pointer) pairs. Writing gives every member under its key in that
// order; reading matches keys to members without regard to letter case, ignores unknown keys and leaves a
// missing (or null) member at its default. A value of the wrong kind raises base::FormatError naming the key.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "core/time/DateTime.h"

namespace qzr::remote::signalling {

using Json = core::OrderedJson;

template <class Record, class Member>
struct Field {
    std::string_view Key;
    Member Record::*Pointer;
};

template <class Record, class Member>
constexpr Field<Record, Member> MakeField(std::string_view key, Member Record::*pointer) {
    return {key, pointer};
}

// Specialise with `static constexpr auto Fields = std::make_tuple(MakeField(...), ...);`.
template <class Record>
struct Schema;

// Maps are JSON objects whose member names are the keys (whole-number keys in decimal); reading fills
// the map in place, so that it keeps its key comparison.
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

std::int64_t ParseMapKey(std::string_view key);

// Date-times as ISO 8601 text: yyyy-MM-ddTHH:mm:ss, a point and one to seven fraction digits only when
// the fraction is not zero, then Z for UTC, the offset (+hh:mm) for local time and nothing for a time of
// unspecified kind. Reading gives UTC for Z, local time for an offset (converted to this machine's time
// zone) and unspecified without either; other text gives nothing.
std::string FormatIsoDateTime(const core::DateTime& value);
std::optional<core::DateTime> ParseIsoDateTime(std::string_view text);

template <class T, class = void>
struct HasSchema : std::false_type {};
template <class T>
struct HasSchema<T, std::void_t<decltype(Schema<T>::Fields)>> : std::true_type {};

// The member of `object` whose key equals `key` without regard to case; null when none.
const Json* FindMember(const Json& object, std::string_view key);
[[noreturn]] void ThrowWrongKind(std::string_view key, std::string_view expected);

template <class T>
Json ToJson(const T& value);
template <class T>
void ReadJson(const Json& json, std::string_view key, T& value);

template <class T>
Json WriteValue(const std::optional<T>& value, std::optional<T>*);
template <class T>
Json WriteValue(const std::vector<T>& values, std::vector<T>*);
template <class T>
void ReadValue(const Json& json, std::string_view key, std::optional<T>& value, std::optional<T>*);
template <class T>
void ReadValue(const Json& json, std::string_view key, std::vector<T>& values, std::vector<T>*);

template <class T>
Json WriteValue(const T& value) {
    if constexpr (HasSchema<T>::value) {
        Json object = Json::object();
        std::apply(
            [&](const auto&... field) {
                ((object[std::string(field.Key)] = WriteValue(value.*(field.Pointer))), ...);
            },
            Schema<T>::Fields);
        return object;
    } else if constexpr (IsMap<T>::value) {
        Json object = Json::object();
        for (const auto& [key, item] : value) {
            if constexpr (std::is_integral_v<std::decay_t<decltype(key)>>) {
                object[std::to_string(key)] = WriteValue(item);
            } else {
                object[std::string(key)] = WriteValue(item);
            }
        }
        return object;
    } else if constexpr (std::is_same_v<T, core::Guid>) {
        return value.ToString();
    } else if constexpr (std::is_same_v<T, core::DateTime>) {
        return FormatIsoDateTime(value);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(value);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                         std::is_arithmetic_v<T>) {
        return value;
    } else {
        return WriteValue(value, static_cast<T*>(nullptr));
    }
}
template <class T>
Json WriteValue(const std::optional<T>& value, std::optional<T>*) {
    return value ? WriteValue(*value) : Json(nullptr);
}
template <class T>
Json WriteValue(const std::vector<T>& values, std::vector<T>*) {
    Json array = Json::array();
    for (const T& value : values) {
        array.push_back(WriteValue(value));
    }
    return array;
}

template <class T>
void ReadValue(const Json& json, std::string_view key, T& value) {
    if constexpr (HasSchema<T>::value) {
        if (!json.is_object()) {
            ThrowWrongKind(key, "an object");
        }
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        if (const Json* member = FindMember(json, field.Key); member && !member->is_null()) {
                            ReadValue(*member, field.Key, value.*(field.Pointer));
                        }
                    }(),
                    ...);
            },
            Schema<T>::Fields);
    } else if constexpr (IsMap<T>::value) {
        if (!json.is_object()) {
            ThrowWrongKind(key, "an object");
        }
        value.clear();
        for (auto it = json.begin(); it != json.end(); ++it) {
            typename T::mapped_type item{};
            if (!it.value().is_null()) {
                ReadValue(it.value(), it.key(), item);
            }
            if constexpr (std::is_integral_v<typename T::key_type>) {
                const std::int64_t number = ParseMapKey(it.key());
                if (number < static_cast<std::int64_t>(std::numeric_limits<typename T::key_type>::min()) ||
                    number > static_cast<std::int64_t>(std::numeric_limits<typename T::key_type>::max())) {
                    ThrowWrongKind(it.key(), "a key in range");
                }
                value.insert_or_assign(static_cast<typename T::key_type>(number), std::move(item));
            } else {
                value.insert_or_assign(typename T::key_type(it.key()), std::move(item));
            }
        }
    } else if constexpr (std::is_same_v<T, core::DateTime>) {
        const auto parsed = json.is_string() ? ParseIsoDateTime(json.get<std::string>()) : std::nullopt;
        if (!parsed) {
            ThrowWrongKind(key, "a date and time");
        }
        value = *parsed;
    } else if constexpr (std::is_same_v<T, core::Guid>) {
        if (!json.is_string()) {
            ThrowWrongKind(key, "a GUID text");
        }
        const auto guid = core::Guid::TryParse(json.get<std::string>());
        if (!guid) {
            ThrowWrongKind(key, "a GUID text");
        }
        value = *guid;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            ThrowWrongKind(key, "a text");
        }
        value = json.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            ThrowWrongKind(key, "true or false");
        }
        value = json.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> number{};
        ReadValue(json, key, number);
        value = static_cast<T>(number);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number()) {
            ThrowWrongKind(key, "a number");
        }
        value = json.get<T>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!json.is_number_integer() && !json.is_number_unsigned()) {
            ThrowWrongKind(key, "a whole number");
        }
        if constexpr (std::is_unsigned_v<T>) {
            if (json.is_number_integer() && !json.is_number_unsigned()) {
                ThrowWrongKind(key, "a whole number not below 0");
            }
            value = json.get<T>();
        } else {
            const auto number = json.get<std::int64_t>();
            if (json.is_number_unsigned() &&
                json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
                ThrowWrongKind(key, "a whole number in range");
            }
            if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                number > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                ThrowWrongKind(key, "a whole number in range");
            }
            value = static_cast<T>(number);
        }
    } else {
        ReadValue(json, key, value, static_cast<T*>(nullptr));
    }
}
template <class T>
void ReadValue(const Json& json, std::string_view key, std::optional<T>& value, std::optional<T>*) {
    if (json.is_null()) {
        value.reset();
        return;
    }
    T inner{};
    ReadValue(json, key, inner);
    value = std::move(inner);
}
template <class T>
void ReadValue(const Json& json, std::string_view key, std::vector<T>& values, std::vector<T>*) {
    if (!json.is_array()) {
        ThrowWrongKind(key, "a list");
    }
    values.clear();
    values.reserve(json.size());
    for (const Json& item : json) {
        T value{};
        if (!item.is_null()) {
            ReadValue(item, key, value);
        }
        values.push_back(std::move(value));
    }
}

template <class T>
Json ToJson(const T& value) {
    return WriteValue(value);
}

// Reads a record from a JSON value (members missing from it keep their defaults).
template <class T>
T FromJson(const Json& json) {
    T value{};
    if (!json.is_null()) {
        ReadValue(json, "", value);
    }
    return value;
}

// Reads a record from JSON text; raises base::FormatError for text that is no JSON or no such record.
template <class T>
T FromJsonText(std::string_view text);

Json ParseJsonText(std::string_view text);

// The deepest nesting of objects and arrays in a JSON text, strings aside; one pass over the text, so that
// a reader can refuse text whose reading would recurse deeper than it takes.
std::size_t JsonNesting(std::string_view text);

template <class T>
T FromJsonText(std::string_view text) {
    return FromJson<T>(ParseJsonText(text));
}

template <class T>
std::string ToJsonText(const T& value) {
    return ToJson(value).dump();
}

}  // namespace qzr::remote::signalling
