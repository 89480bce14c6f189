#pragma once

// The value forms of the workflow server's records beyond those of the shared JSON field tables: byte arrays
// as Base64, loosely typed property values and the property maps whose keys compare without regard to case.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/time/DateTime.h"
#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::workflow {

using Json = signalling::Json;

using DateTime = core::DateTime;

// Bytes that travel as Base64 text.
struct Bytes {
    std::vector<std::uint8_t> Data;
    bool operator==(const Bytes&) const = default;
};

// A decimal number as the panel's number editor produces it (JSON readers give doubles instead); written as a
// number with a decimal point.
struct Decimal {
    double Value = 0;
    bool operator==(const Decimal&) const = default;
};

// A loosely typed value, kept by its run-time kind. Text in the date-time form is read as a date-time,
// integral numbers as 64-bit integers, other numbers as doubles; objects and arrays stay JSON trees.
struct LooseValue {
    using Variant =
        std::variant<std::monostate, std::string, std::int64_t, double, bool, DateTime, Json, Decimal>;
    Variant Data;

    LooseValue() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, LooseValue> && std::is_constructible_v<Variant, T>)
        LooseValue(T value)
        : Data(std::move(value)) {}
    LooseValue(const char* text) : Data(std::string(text)) {}
    LooseValue(std::int32_t number) : Data(static_cast<std::int64_t>(number)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(Data); }
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&Data);
    }
    bool operator==(const LooseValue&) const = default;
};

// Text that may be null, as the server's text members are: a new record holds null, and text read as null
// is written as null again, apart from the empty text. Read as a string, null is the empty text.
class NullableText {
public:
    NullableText() = default;
    NullableText(std::nullopt_t) {}
    NullableText(std::string value) : _value(std::move(value)) {}
    NullableText(const char* value) : _value(std::string(value)) {}

    bool IsNull() const { return !_value.has_value(); }
    const std::string& str() const { return _value ? *_value : Empty(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    // Null equals only null; text compares as text.
    bool operator==(const NullableText&) const = default;
    friend bool operator==(const NullableText& a, std::string_view b) { return a._value && *a._value == b; }
    friend bool operator==(const NullableText& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const NullableText& a, const std::string& b) { return a == std::string_view(b); }
    friend std::string operator+(const NullableText& a, std::string_view b) {
        return a.str() + std::string(b);
    }
    friend std::string operator+(std::string_view a, const NullableText& b) {
        return std::string(a) + b.str();
    }
    friend std::string operator+(const std::string& a, const NullableText& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const NullableText& b) { return a + b.str(); }

private:
    static const std::string& Empty();
    std::optional<std::string> _value;
};

Json WriteValue(const NullableText& value, NullableText*);
void ReadValue(const Json& json, std::string_view key, NullableText& value, NullableText*);

// A record or null that may refer to a record not yet complete (an organisation's permissions name their
// organisation). Copies copy the record.
template <class T>
class Nullable {
public:
    Nullable() = default;
    Nullable(T value) : _value(std::make_unique<T>(std::move(value))) {}
    Nullable(const Nullable& other) : _value(other._value ? std::make_unique<T>(*other._value) : nullptr) {}
    Nullable(Nullable&&) noexcept = default;
    Nullable& operator=(const Nullable& other) {
        if (this != &other) {
            _value = other._value ? std::make_unique<T>(*other._value) : nullptr;
        }
        return *this;
    }
    Nullable& operator=(Nullable&&) noexcept = default;
    ~Nullable() = default;

    explicit operator bool() const { return _value != nullptr; }
    const T& operator*() const { return *_value; }
    const T* operator->() const { return _value.get(); }
    T* get() { return _value.get(); }
    void reset() { _value.reset(); }

private:
    std::unique_ptr<T> _value;
};

template <class T>
Json WriteValue(const Nullable<T>& value, Nullable<T>*) {
    return value ? signalling::WriteValue(*value) : Json(nullptr);
}
template <class T>
void ReadValue(const Json& json, std::string_view key, Nullable<T>& value, Nullable<T>*) {
    if (json.is_null()) {
        value.reset();
        return;
    }
    T inner{};
    signalling::ReadValue(json, key, inner);
    value = Nullable<T>(std::move(inner));
}

// Ordinal comparison without regard to case: Status and status are one key.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using PropertyMap = std::map<std::string, LooseValue, CaseInsensitiveLess>;

// A property map that keeps its keys in the order they arrived (a revision lists its changes so); keys still
// compare without regard to case, and setting a key again replaces its value where it stands.
class OrderedPropertyMap {
public:
    using Entry = std::pair<std::string, LooseValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    OrderedPropertyMap() = default;
    OrderedPropertyMap(std::initializer_list<Entry> entries);

    // The value under `key`, letter case aside; null when none.
    const LooseValue* Find(std::string_view key) const;
    void Set(std::string key, LooseValue value);
    void Clear() { _entries.clear(); }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    bool operator==(const OrderedPropertyMap&) const = default;

private:
    std::vector<Entry> _entries;
};

// The workflow server's answers nest their records (folders in folders, permissions naming organisations)
// no deeper than this; reading follows the nesting.
inline constexpr std::size_t MaxAnswerNesting = 100;

// An answer of the server (or a record file it made) as JSON; raises base::FormatError for text that is no
// JSON or nests deeper than MaxAnswerNesting.
Json ParseWorkflowAnswer(std::string_view text);

// An answer read as a record or list; raises base::FormatError as ParseWorkflowAnswer does, and for a value
// of the wrong kind.
template <class T>
T ReadWorkflowAnswer(std::string_view text) {
    T value{};
    signalling::ReadValue(ParseWorkflowAnswer(text), "answer", value);
    return value;
}

Json WriteValue(const Bytes& value, Bytes*);
void ReadValue(const Json& json, std::string_view key, Bytes& value, Bytes*);
Json WriteValue(const LooseValue& value, LooseValue*);
void ReadValue(const Json& json, std::string_view key, LooseValue& value, LooseValue*);
Json WriteValue(const OrderedPropertyMap& value, OrderedPropertyMap*);
void ReadValue(const Json& json, std::string_view key, OrderedPropertyMap& value, OrderedPropertyMap*);

}  // namespace qzr::remote::workflow
