/*
 * Converts, prints and compares dynamically typed values, reporting a conversion that does not
 * work as an empty optional. The switches run on the kind, which is the index of the variant's
 * current alternative, so the std::get in a case always matches what is stored. Whole numbers meet
 * in ToInt64 and ToUInt64, from which the header's ToInteger narrows with a range check.
 * ConvertLike chooses among the same conversions at run time, from the kind of a model value. A
 * boxed enumeration carries a pointer to its EnumType, which parses texts and finds names for it.
 */
#include "core/text/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/Ascii.h"
#include "math/text/NumberText.h"

namespace qzr::core {
namespace {

std::optional<std::int64_t> RoundToInt64(double value) {
    // NaN has to go first: it fails both range comparisons below and would reach the cast, which
    // is undefined for it. Infinities need no test of their own, as the range check catches them.
    if (std::isnan(value)) {
        return std::nullopt;
    }
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The bounds are -2^63 and 2^63, both exact as doubles. The largest int64, 2^63 - 1, is not;
    // it would round up to 2^63, so the upper test is >= against the first value that no longer
    // fits.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::optional<std::int64_t> EnumType::Parse(std::string_view text) const {
    text = base::Ascii::Trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // A leading digit or sign makes the whole text one integer, which is not checked against the
    // members, so "42" is accepted even when no member has that value. Numbers are not taken
    // inside a list: in "A,1" the "1" is looked up as a name.
    if (base::Ascii::IsDigit(text.front()) || text.front() == '-' || text.front() == '+') {
        return math::TryParseInt64(text);
    }
    std::int64_t combined = 0;
    // Takes one comma-separated part per round and ORs its value in. With members A = 1 and C = 4,
    // "a, C" gives 1 | 4 = 5. One unknown part fails the whole text.
    while (true) {
        const auto comma = text.find(',');
        // Without a comma, find gives npos and substr(0, npos) takes all the rest, so the last
        // part needs no special case.
        const std::string_view part = base::Ascii::Trim(text.substr(0, comma));
        bool found = false;
        for (const auto& entry : names) {
            if (base::Ascii::EqualsIgnoreCase(entry.name, part)) {
                combined |= entry.value;
                found = true;
                break;
            }
        }
        if (!found) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            return combined;
        }
        // After a trailing comma the text is now empty, and the next round looks up an empty name.
        // That is why "A," fails instead of counting as "A".
        text.remove_prefix(comma + 1);
    }
}

// Only an exact value has a name; a combination such as 1 | 4 is not split into its members. When
// members share a value, the first in the list wins.
std::string_view EnumType::NameOf(std::int64_t value) const {
    for (const auto& entry : names) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

std::optional<Value> Value::ConvertLike(const Value& model) const {
    // Keeps a failed conversion apart from the value "none". Handing the empty optional itself to
    // Value would pick its optional constructor and return a present Value of kind None.
    const auto wrap = [](const auto& converted) -> std::optional<Value> {
        if (!converted) {
            return std::nullopt;
        }
        return Value(*converted);
    };
    switch (model.GetKind()) {
        case Kind::None:
            // A model without a kind asks for nothing, so whatever is held passes unchanged, none
            // included.
            return *this;
        case Kind::Bool:
            return wrap(ToBoolean());
        case Kind::Int32:
            return wrap(ToInteger<std::int32_t>());
        case Kind::Int64:
            return wrap(ToInt64());
        case Kind::Float:
            return wrap(ToSingle());
        case Kind::Double:
            return wrap(ToDouble());
        case Kind::String:
            // ToString gives an empty text for none, so without this test a missing value would
            // turn into a present "".
            if (IsNone()) {
                return std::nullopt;
            }
            return Value(ToString());
        case Kind::Enum: {
            const EnumType* type = std::get<EnumBox>(model._data).type;
            const auto v = ToEnum(*type);
            if (!v) {
                return std::nullopt;
            }
            // The enumeration is known only at run time, through the model's box, so the templated
            // constructor cannot be used. The result is put together by hand and shares the
            // model's EnumType pointer.
            Value result;
            result._data = EnumBox{type, *v};
            return result;
        }
        case Kind::Object: {
            const auto* mine = std::get_if<std::shared_ptr<const ObjectBox>>(&_data);
            if (mine == nullptr ||
                (*mine)->Type() != std::get<std::shared_ptr<const ObjectBox>>(model._data)->Type()) {
                return std::nullopt;
            }
            // Copies the shared pointer, not the object; both values then refer to the same const
            // box.
            return *this;
        }
    }
    return std::nullopt;
}

std::optional<bool> Value::ToBoolean() const {
    switch (GetKind()) {
        case Kind::Bool:
            return std::get<bool>(_data);
        case Kind::Int32:
            return std::get<std::int32_t>(_data) != 0;
        case Kind::Int64:
            return std::get<std::int64_t>(_data) != 0;
        case Kind::Float:
            // Any number but zero is true. -0.0 compares equal to zero and gives false, while NaN
            // compares unequal and gives true.
            return std::get<float>(_data) != 0;
        case Kind::Double:
            return std::get<double>(_data) != 0;
        case Kind::Enum:
            return std::get<EnumBox>(_data).value != 0;
        case Kind::String: {
            const std::string_view text = base::Ascii::Trim(std::get<std::string>(_data));
            if (base::Ascii::EqualsIgnoreCase(text, "True")) {
                return true;
            }
            if (base::Ascii::EqualsIgnoreCase(text, "False")) {
                return false;
            }
            // Numeric texts are not read as truth values: the number 1 is true, but the text "1"
            // gives none.
            return std::nullopt;
        }
        case Kind::None:
        case Kind::Object:
            break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::ToInt64() const {
    switch (GetKind()) {
        case Kind::Bool:
            return std::get<bool>(_data) ? 1 : 0;
        case Kind::Int32:
            return std::get<std::int32_t>(_data);
        case Kind::Int64:
            return std::get<std::int64_t>(_data);
        case Kind::Float:
            return RoundToInt64(std::get<float>(_data));
        case Kind::Double:
            return RoundToInt64(std::get<double>(_data));
        case Kind::Enum:
            return std::get<EnumBox>(_data).value;
        case Kind::String:
            // Texts are parsed as whole numbers and never rounded: the number 2.5 gives 2, the
            // text "2.5" gives none.
            return math::TryParseInt64(std::get<std::string>(_data));
        case Kind::None:
        case Kind::Object:
            break;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Value::ToUInt64() const {
    // Texts are parsed here and not through ToInt64, which ends at 2^63 - 1; so
    // "18446744073709551615", the largest uint64, can still be read.
    if (const auto* text = AsString()) {
        const std::string_view trimmed = base::Ascii::Trim(*text);
        if (trimmed.empty() || trimmed.front() == '-') {
            // A minus sign is refused except in "-0", which is still zero. An empty text also ends
            // up here and gives none.
            return trimmed == "-0" ? std::optional<std::uint64_t>(0) : std::nullopt;
        }
        std::uint64_t value = 0;
        // std::from_chars does not accept a leading '+', so it is cut off first. A lone "+" leaves
        // no digits and is refused below.
        const std::string_view digits = trimmed.front() == '+' ? trimmed.substr(1) : trimmed;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character it cannot use and still reports success, so
        // "12abc" is caught only by the test that the end was reached.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return value;
    }
    // Other kinds pass through int64, with its rounding and its limit: 2.5 gives 2, and a double
    // of 1e19 gives none although a uint64 could hold it.
    const auto v = ToInt64();
    if (!v || *v < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*v);
}

std::optional<double> Value::ToDouble() const {
    switch (GetKind()) {
        case Kind::Bool:
            return std::get<bool>(_data) ? 1.0 : 0.0;
        case Kind::Int32:
            return std::get<std::int32_t>(_data);
        case Kind::Int64:
            // A double holds whole numbers exactly only up to 2^53; beyond that the nearest one is
            // taken, so 9007199254740993 becomes 9007199254740992.
            return static_cast<double>(std::get<std::int64_t>(_data));
        case Kind::Float:
            return std::get<float>(_data);
        case Kind::Double:
            return std::get<double>(_data);
        case Kind::Enum:
            return static_cast<double>(std::get<EnumBox>(_data).value);
        case Kind::String:
            return math::TryParseDouble(std::get<std::string>(_data));
        case Kind::None:
        case Kind::Object:
            break;
    }
    return std::nullopt;
}

std::optional<float> Value::ToSingle() const {
    // Texts are parsed straight to float. Going through double would round twice and could land on
    // a neighbouring float.
    if (const auto* text = AsString()) {
        return math::TryParseFloat(*text);
    }
    const auto v = ToDouble();
    return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
}

std::optional<std::int64_t> Value::ToEnum(const EnumType& type) const {
    switch (GetKind()) {
        case Kind::Enum: {
            const auto& box = std::get<EnumBox>(_data);
            // Compares the C++ types, so the same number from another enumeration does not
            // convert.
            if (box.type->type != type.type) {
                return std::nullopt;
            }
            return box.value;
        }
        // Integers are taken as they are, without checking that a member has the value. Bools and
        // floating-point numbers are refused below, even whole ones such as 1.0.
        case Kind::Int32:
            return std::get<std::int32_t>(_data);
        case Kind::Int64:
            return std::get<std::int64_t>(_data);
        case Kind::String:
            return type.Parse(std::get<std::string>(_data));
        case Kind::None:
        case Kind::Bool:
        case Kind::Float:
        case Kind::Double:
        case Kind::Object:
            break;
    }
    return std::nullopt;
}

std::string Value::ToString() const {
    switch (GetKind()) {
        case Kind::None:
            return {};
        case Kind::Bool:
            return std::get<bool>(_data) ? "True" : "False";
        case Kind::Int32:
            return std::to_string(std::get<std::int32_t>(_data));
        case Kind::Int64:
            return std::to_string(std::get<std::int64_t>(_data));
        case Kind::Float:
            return math::ToInvariantString(std::get<float>(_data));
        case Kind::Double:
            return math::ToInvariantString(std::get<double>(_data));
        case Kind::String:
            return std::get<std::string>(_data);
        case Kind::Enum: {
            const auto& box = std::get<EnumBox>(_data);
            const std::string_view name = box.type->NameOf(box.value);
            // A value without a member name prints as its number, which Parse reads back, so the
            // text still converts to the same value.
            return name.empty() ? std::to_string(box.value) : std::string(name);
        }
        case Kind::Object:
            return std::get<std::shared_ptr<const ObjectBox>>(_data)->TypeName();
    }
    return {};
}

std::string Value::TypeName() const {
    switch (GetKind()) {
        case Kind::None:
            return "none";
        case Kind::Bool:
            return "bool";
        case Kind::Int32:
            return "int32";
        case Kind::Int64:
            return "int64";
        case Kind::Float:
            return "float";
        case Kind::Double:
            return "double";
        case Kind::String:
            return "string";
        case Kind::Enum:
            return std::get<EnumBox>(_data).type->name;
        case Kind::Object:
            return std::get<std::shared_ptr<const ObjectBox>>(_data)->TypeName();
    }
    return {};
}

bool operator==(const Value& a, const Value& b) {
    // Different alternatives are never equal, so an int32 5 differs from an int64 5. The test also
    // makes the std::get calls on b below valid, since the switch looks only at a.
    if (a._data.index() != b._data.index()) {
        return false;
    }
    switch (a.GetKind()) {
        case Value::Kind::None:
            return true;
        case Value::Kind::Bool:
            return std::get<bool>(a._data) == std::get<bool>(b._data);
        case Value::Kind::Int32:
            return std::get<std::int32_t>(a._data) == std::get<std::int32_t>(b._data);
        case Value::Kind::Int64:
            return std::get<std::int64_t>(a._data) == std::get<std::int64_t>(b._data);
        case Value::Kind::Float: {
            // NaN equals NaN here: writing "not a number" twice is no change.
            const float x = std::get<float>(a._data);
            const float y = std::get<float>(b._data);
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Value::Kind::Double: {
            const double x = std::get<double>(a._data);
            const double y = std::get<double>(b._data);
            // Besides NaN, the usual comparison holds, so 0.0 equals -0.0 although their texts
            // differ.
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Value::Kind::String:
            return std::get<std::string>(a._data) == std::get<std::string>(b._data);
        case Value::Kind::Enum: {
            const auto& x = std::get<Value::EnumBox>(a._data);
            const auto& y = std::get<Value::EnumBox>(b._data);
            return x.type->type == y.type->type && x.value == y.value;
        }
        case Value::Kind::Object: {
            const auto& x = std::get<std::shared_ptr<const Value::ObjectBox>>(a._data);
            const auto& y = std::get<std::shared_ptr<const Value::ObjectBox>>(b._data);
            // The pointer test makes copies that share a box equal at once, even if the object's
            // own operator== would deny it, as for a type with a NaN member. Otherwise Equals
            // checks the types before comparing contents.
            return x == y || x->Equals(*y);
        }
    }
    return false;
}

}  // namespace qzr::core
