#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>

#include "core/text/TypeName.h"

namespace qzr::core {

// One named member of an enumeration.
struct EnumName {
    std::int64_t value;
    std::string_view name;
};

// An enumeration whose boxed values show as their names, and that texts convert to by name, declares
// in its own namespace (found by argument-dependent lookup):
//     std::span<const EnumName> EnumNames(MyEnum);
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
};

// What a boxed enumeration value knows of its type.
struct EnumType {
    std::type_index type;
    std::string name;
    std::span<const EnumName> names;  // empty for an enumeration without names

    // A member name (ignoring case), several names joined by ',' (their bits combined), or an integer.
    std::optional<std::int64_t> Parse(std::string_view text) const;
    // The name of the member with that value, or empty.
    std::string_view NameOf(std::int64_t value) const;
};

template <typename E>
const EnumType& EnumTypeOf() {
    static const EnumType type = [] {
        std::span<const EnumName> names;
        if constexpr (NamedEnum<E>) {
            names = EnumNames(E{});
        }
        return EnumType{typeid(E), TypeName<E>(), names};
    }();
    return type;
}

// A dynamically typed value: what the GUI state store and the settings maps hold. Two values are equal
// when they are of the same kind (and, for enumerations and objects, the same type) and hold equal
// values; an int32 5 and an int64 5 are different values. Values of other types (dates, vectors,
// colours) are kept as objects, compared with their own operator== when they have one.
//
// The conversions (`ConvertTo`) follow the invariant culture: "." as the decimal point, "," accepted as
// a group separator when reading, floating-point numbers rounded to whole numbers halves to even, bool
// texts "True"/"False" in any case, enumerations by name ignoring case or by number.
class Value {
public:
    enum class Kind { None, Bool, Int32, Int64, Float, Double, String, Enum, Object };

    Value() = default;
    Value(std::nullopt_t) {}             // NOLINT(google-explicit-constructor): "no value" reads naturally
    Value(bool value) : _data(value) {}  // NOLINT(google-explicit-constructor)
    template <std::integral I>
    requires(!std::same_as<I, bool>) Value(I value) {  // NOLINT(google-explicit-constructor)
        if constexpr (sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>)) {
            _data = static_cast<std::int32_t>(value);
        } else {
            _data = static_cast<std::int64_t>(value);
        }
    }
    Value(float value) : _data(value) {}                          // NOLINT(google-explicit-constructor)
    Value(double value) : _data(value) {}                         // NOLINT(google-explicit-constructor)
    Value(std::string value) : _data(std::move(value)) {}         // NOLINT(google-explicit-constructor)
    Value(std::string_view value) : _data(std::string(value)) {}  // NOLINT(google-explicit-constructor)
    Value(const char* value) : _data(std::string(value)) {}       // NOLINT(google-explicit-constructor)
    template <typename E>
    requires std::is_enum_v<E> Value(E value)  // NOLINT(google-explicit-constructor)
        : _data(EnumBox{&EnumTypeOf<E>(), static_cast<std::int64_t>(value)}) {}
    template <typename T>
    Value(const std::optional<T>& value) {  // NOLINT(google-explicit-constructor)
        if (value) {
            *this = Value(*value);
        }
    }

    // Boxes a value of any other copyable type.
    template <typename T>
    static Value Object(T value) {
        Value result;
        result._data = std::shared_ptr<const ObjectBox>(std::make_shared<ObjectHolder<T>>(std::move(value)));
        return result;
    }

    Kind GetKind() const { return static_cast<Kind>(_data.index()); }
    bool IsNone() const { return GetKind() == Kind::None; }
    bool HasValue() const { return !IsNone(); }

    // True when the value is exactly of type T (no conversion).
    template <typename T>
    bool Is() const {
        if constexpr (std::is_enum_v<T>) {
            const auto* e = std::get_if<EnumBox>(&_data);
            return e != nullptr && e->type->type == typeid(T);
        } else if constexpr (IsBuiltin<T>()) {
            return std::holds_alternative<T>(_data);
        } else {
            return ObjectPointer<T>() != nullptr;
        }
    }

    // The value when it is exactly of type T, otherwise none.
    template <typename T>
    std::optional<T> As() const {
        if (!Is<T>()) {
            return std::nullopt;
        }
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(std::get<EnumBox>(_data).value);
        } else if constexpr (IsBuiltin<T>()) {
            return std::get<T>(_data);
        } else {
            return *ObjectPointer<T>();
        }
    }

    // The stored text, or null when the value is no text.
    const std::string* AsString() const { return std::get_if<std::string>(&_data); }

    // The value converted to T, or none when it does not convert (none converts to nothing).
    template <typename T>
    std::optional<T> ConvertTo() const {
        if constexpr (std::same_as<T, Value>) {
            return *this;
        } else if constexpr (std::same_as<T, bool>) {
            return ToBoolean();
        } else if constexpr (std::is_enum_v<T>) {
            const auto v = ToEnum(EnumTypeOf<T>());
            return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
        } else if constexpr (std::integral<T>) {
            return ToInteger<T>();
        } else if constexpr (std::same_as<T, float>) {
            return ToSingle();
        } else if constexpr (std::same_as<T, double>) {
            return ToDouble();
        } else if constexpr (std::same_as<T, std::string>) {
            if (IsNone()) {
                return std::nullopt;
            }
            return ToString();
        } else {
            return As<T>();
        }
    }

    // The value converted to the kind of `model` (and to its enumeration type); an object converts only
    // from an object of the same type. None when it does not convert.
    std::optional<Value> ConvertLike(const Value& model) const;

    std::optional<bool> ToBoolean() const;
    // Whole numbers; floating-point values are rounded halves to even; out of range gives none.
    std::optional<std::int64_t> ToInt64() const;
    std::optional<std::uint64_t> ToUInt64() const;
    std::optional<double> ToDouble() const;
    std::optional<float> ToSingle() const;
    // The numeric value of a member of `type`: from that enumeration, an integer, or a text.
    std::optional<std::int64_t> ToEnum(const EnumType& type) const;

    // The invariant text: empty for none, "True"/"False", shortest round-trip numbers ("0.1", "1E+17",
    // "Infinity"), an enumeration's member name (its number when it has none), an object's type name.
    std::string ToString() const;
    // "none", "bool", "int32", "int64", "float", "double", "string", or the enumeration's or object's type.
    std::string TypeName() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    struct EnumBox {
        const EnumType* type;
        std::int64_t value;
    };

    struct ObjectBox {
        virtual ~ObjectBox() = default;
        virtual std::type_index Type() const = 0;
        virtual std::string TypeName() const = 0;
        virtual bool Equals(const ObjectBox& other) const = 0;
    };

    template <typename T>
    struct ObjectHolder final : ObjectBox {
        explicit ObjectHolder(T v) : value(std::move(v)) {}
        std::type_index Type() const override { return typeid(T); }
        std::string TypeName() const override { return core::TypeName<T>(); }
        bool Equals(const ObjectBox& other) const override {
            if (other.Type() != Type()) {
                return false;
            }
            if constexpr (std::equality_comparable<T>) {
                return value == static_cast<const ObjectHolder&>(other).value;
            } else {
                return this == &other;
            }
        }
        T value;
    };

    template <typename T>
    static constexpr bool IsBuiltin() {
        return std::same_as<T, bool> || std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t> ||
               std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::string>;
    }

    template <typename T>
    const T* ObjectPointer() const {
        const auto* box = std::get_if<std::shared_ptr<const ObjectBox>>(&_data);
        if (box == nullptr || (*box)->Type() != typeid(T)) {
            return nullptr;
        }
        return &static_cast<const ObjectHolder<T>&>(**box).value;
    }

    template <typename T>
    std::optional<T> ToInteger() const {
        if constexpr (std::is_signed_v<T>) {
            const auto v = ToInt64();
            if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max()) {
                return std::nullopt;
            }
            return static_cast<T>(*v);
        } else {
            const auto v = ToUInt64();
            if (!v || *v > std::numeric_limits<T>::max()) {
                return std::nullopt;
            }
            return static_cast<T>(*v);
        }
    }

    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, EnumBox,
                 std::shared_ptr<const ObjectBox>>
        _data;
};

bool operator==(const Value& a, const Value& b);

}  // namespace qzr::core
