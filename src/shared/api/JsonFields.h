#pragma once

// Reading and writing record members by their exact JSON names; absent or null members keep their
// defaults, absent optional members are not written.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"

namespace qzr::shared::ApiModel::detail {

// The member as the field's type; a value of another kind is our error naming the member, not the JSON
// library's text.
template <typename T>
T Converted(const core::OrderedJson& value, const char* key) {
    try {
        return value.get<T>();
    } catch (const nlohmann::json::exception&) {
        throw base::FormatError(std::string("The member \"") + key + "\" holds a " + value.type_name() +
                                " where another kind of value belongs");
    }
}

// A whole number (or an enumeration sent as one) is taken only when the member holds a number that
// fits the field: 1e30 or 2^40 for an int is refused, never converted with an undefined result.
template <typename T>
T CheckedWholeNumber(const core::OrderedJson& value, const char* key) {
    using Number =
        std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    const auto refuse = [key] {
        return base::FormatError(std::string("The member \"") + key +
                                 "\" is no whole number of the expected range");
    };
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<Number>::max())) {
            throw refuse();
        }
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (!std::in_range<Number>(number)) {
            throw refuse();
        }
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        const auto number = value.get<double>();
        if (!std::isfinite(number) || number != std::trunc(number) ||
            number < static_cast<double>(std::numeric_limits<Number>::min()) ||
            number >= std::ldexp(1.0, std::numeric_limits<Number>::digits)) {
            throw refuse();
        }
        return static_cast<T>(static_cast<Number>(number));
    }
    return Converted<T>(value, key);  // texts, arrays and objects
}

template <typename T>
constexpr bool IsWholeNumber = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>;

template <typename T>
struct IsListOfWholeNumbers : std::false_type {};
template <typename U, typename A>
struct IsListOfWholeNumbers<std::vector<U, A>> : std::bool_constant<IsWholeNumber<U>> {};

template <typename T>
T ReadMember(const core::OrderedJson& value, const char* key) {
    if constexpr (IsWholeNumber<T>) {
        return CheckedWholeNumber<T>(value, key);
    } else if constexpr (IsListOfWholeNumbers<T>::value) {
        if (!value.is_array()) {
            return Converted<T>(value, key);
        }
        T list;
        list.reserve(value.size());
        for (const auto& item : value) {
            list.push_back(CheckedWholeNumber<typename T::value_type>(item, key));
        }
        return list;
    } else {
        return Converted<T>(value, key);
    }
}

template <typename T>
void Get(const core::OrderedJson& json, const char* key, T& field) {
    const auto it = json.find(key);
    if (it != json.end() && !it->is_null()) {
        field = ReadMember<T>(*it, key);
    }
}

template <typename T>
void Get(const core::OrderedJson& json, const char* key, std::optional<T>& field) {
    const auto it = json.find(key);
    if (it != json.end() && !it->is_null()) {
        field = ReadMember<T>(*it, key);
    } else {
        field.reset();
    }
}

template <typename T>
void Put(core::OrderedJson& json, const char* key, const T& value) {
    json[key] = value;
}

template <typename T>
void Put(core::OrderedJson& json, const char* key, const std::optional<T>& value) {
    if (value) {
        json[key] = *value;
    }
}

// One member of a record by its JSON name.
template <typename Record, typename T>
struct Member {
    const char* Name;
    T Record::*Pointer;
};

template <typename Record, typename T>
constexpr Member<Record, T> MakeMember(const char* name, T Record::*pointer) {
    return {name, pointer};
}

template <typename Record, typename... T>
void ReadMembers(const core::OrderedJson& json, Record& value, const Member<Record, T>&... members) {
    (Get(json, members.Name, value.*members.Pointer), ...);
}

template <typename Record, typename... T>
void WriteMembers(core::OrderedJson& json, const Record& value, const Member<Record, T>&... members) {
    json = core::OrderedJson::object();
    (Put(json, members.Name, value.*members.Pointer), ...);
}

}  // namespace qzr::shared::ApiModel::detail

// A record's JSON form written once: its members in the order they are written, each under its own name
// (`QZR_API_MEMBER(Name)`). `from_json` reads the members present, `to_json` writes an object of them all
// in that order. Used inside namespace qzr::shared::ApiModel.
#define QZR_API_JSON_RECORD(Record, ...)                           \
    void from_json(const core::OrderedJson& json, Record& value) { \
        using ThisRecord = Record;                                 \
        detail::ReadMembers(json, value, __VA_ARGS__);             \
    }                                                              \
    void to_json(core::OrderedJson& json, const Record& value) {   \
        using ThisRecord = Record;                                 \
        detail::WriteMembers(json, value, __VA_ARGS__);            \
    }
#define QZR_API_MEMBER(member) detail::MakeMember(#member, &ThisRecord::member)
