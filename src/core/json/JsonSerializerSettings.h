#pragma once

// Reading and writing records as JSON objects, the way stored files and peers expect them: members in
// declaration order, converters for value types that have a form of their own, and a class chosen by a
// discriminator member where a record is one of several subclasses.
//
// A record lists its members once, in declaration order, with a static template:
//
//     struct Marker {
//         std::string Name;
//         math::Vector3D Position;
//         template <class V> static void VisitJsonFields(V& v) {
//             v("Name", &Marker::Name);
//             v("Position", &Marker::Position);
//         }
//     };
//
// A subclass visits its base first (Base::VisitJsonFields(v)). A polymorphic base that is written
// through a pointer declares `virtual void WriteJson(core::OrderedJson&, const JsonSerializerSettings&)
// const`, which each subclass implements as `settings.WriteFields(*this, out)`, so the object's own
// class decides which members are written.
//
// Reading matches member names exactly first and then without regard to case; members the JSON does not
// have keep their constructor defaults, as do non-nullable members given as null.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>
#include "base/TypeTraits.h"
#include "core/json/OrderedJson.h"

#include "base/Errors.h"
#include "core/text/TypeName.h"
#include "core/text/Value.h"

namespace qzr::core {

class JsonSerializerSettings;

// A converter gives one value type its own JSON form.
class JsonConverter {
public:
    virtual ~JsonConverter() = default;
    virtual std::type_index ValueType() const = 0;
    // A converter that cannot write leaves writing to the default form of the value.
    virtual bool CanWrite() const { return true; }
};

template <typename T>
class JsonValueConverter : public JsonConverter {
public:
    std::type_index ValueType() const final { return typeid(T); }
    virtual core::OrderedJson Write(const T& value, const JsonSerializerSettings& settings) const = 0;
    // None for JSON null.
    virtual std::optional<T> Read(const core::OrderedJson& json,
                                  const JsonSerializerSettings& settings) const = 0;
};

// The member of an object with that name: an exact match first, else (with ignoreCase) one that differs
// only in case. Null when absent or when `json` is no object.
const core::OrderedJson* FindJsonMember(const core::OrderedJson& json, std::string_view name,
                                        bool ignoreCase);

// The deepest nesting of arrays and objects in a JSON text, counted outside strings, so that outside
// text can be refused before a parser or a writer recurses through it.
std::int32_t JsonNestingDepth(std::string_view text);
// At least the number of values (arrays, objects, members and scalars) a parser of the JSON text would
// build, counted outside strings, so that outside text can be refused before a parse costs memory out of
// proportion to it.
std::int64_t JsonValueCount(std::string_view text);

// A single-precision number as JSON: the double of its shortest text, so that 0.1F is written "0.1"
// rather than the digits of its binary value.
core::OrderedJson JsonFloat(float value);

// A JSON scalar (null, bool, number, text) as a boxed value; objects and arrays give none.
Value JsonScalarToValue(const core::OrderedJson& json);

namespace detail {
using base::IsOptional;
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
concept HasJsonFields = requires(int& dummy) {
    T::template VisitJsonFields<int>(dummy);
};
template <typename T>
concept PolymorphicJsonWriter = requires(const T& value, core::OrderedJson& out,
                                         const JsonSerializerSettings& settings) {
    value.WriteJson(out, settings);
};
}  // namespace detail

class JsonSerializerSettings {
public:
    std::vector<std::shared_ptr<const JsonConverter>> Converters;
    // Serialize lays the text out with two blanks per level.
    bool Indented = true;

    // The first converter for T, or null.
    template <typename T>
    const JsonValueConverter<T>* FindConverter() const {
        for (const auto& converter : Converters) {
            if (converter && converter->ValueType() == typeid(T)) {
                return dynamic_cast<const JsonValueConverter<T>*>(converter.get());
            }
        }
        return nullptr;
    }
    template <typename T>
    bool HasConverter() const {
        return FindConverter<T>() != nullptr;
    }

    template <typename T>
    core::OrderedJson ToJson(const T& value) const {
        if (const auto* converter = FindConverter<T>(); converter != nullptr && converter->CanWrite()) {
            return converter->Write(value, *this);
        }
        if constexpr (detail::IsOptional<T>::value) {
            return value ? ToJson(*value) : core::OrderedJson(nullptr);
        } else if constexpr (detail::IsSharedPtr<T>::value) {
            using U = typename T::element_type;
            if (!value) {
                return nullptr;
            }
            if constexpr (detail::PolymorphicJsonWriter<U>) {
                core::OrderedJson out = core::OrderedJson::object();
                value->WriteJson(out, *this);
                return out;
            } else {
                return ToJson(*value);
            }
        } else if constexpr (detail::IsVector<T>::value) {
            core::OrderedJson out = core::OrderedJson::array();
            for (const auto& element : value) {
                out.push_back(ToJson(element));
            }
            return out;
        } else if constexpr (std::is_same_v<T, core::OrderedJson>) {
            return value;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<std::int64_t>(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return JsonFloat(value);
        } else if constexpr (std::is_arithmetic_v<T> || std::is_convertible_v<const T&, std::string_view>) {
            return value;
        } else if constexpr (detail::HasJsonFields<T>) {
            core::OrderedJson out = core::OrderedJson::object();
            WriteFields(value, out);
            return out;
        } else if constexpr (std::is_constructible_v<core::OrderedJson, const T&>) {
            return core::OrderedJson(value);
        } else {
            throw base::NotSupportedError("No JSON converter writes " + TypeName<T>());
        }
    }

    // Writes the members T declares, in order, into `out`.
    template <typename T>
    void WriteFields(const T& value, core::OrderedJson& out) const {
        FieldWriter<T> writer{this, &value, &out};
        T::VisitJsonFields(writer);
    }

    template <typename T>
    T FromJson(const core::OrderedJson& json) const {
        T value{};
        ReadInto(value, json);
        return value;
    }

    // Fills the members of an existing record from a JSON object.
    template <typename T>
    void Populate(T& value, const core::OrderedJson& json) const {
        if (!json.is_object()) {
            throw base::FormatError("Unexpected JSON " + std::string(json.type_name()) + " when reading " +
                                    TypeName<T>());
        }
        FieldReader<T> reader{this, &value, &json};
        T::VisitJsonFields(reader);
    }

    template <typename T>
    std::string Serialize(const T& value) const {
        return ToJson(value).dump(Indented ? 2 : -1);
    }
    template <typename T>
    T Deserialize(std::string_view text) const {
        return FromJson<T>(Parse(text));
    }
    // Parses JSON text; malformed text is a FormatError.
    static core::OrderedJson Parse(std::string_view text);

    // Reads a JSON value into `value`. JSON null leaves a non-nullable value as it is.
    template <typename T>
    void ReadInto(T& value, const core::OrderedJson& json) const {
        if (const auto* converter = FindConverter<T>()) {
            if (auto read = converter->Read(json, *this)) {
                value = std::move(*read);
            }
            return;
        }
        if constexpr (detail::IsOptional<T>::value) {
            using U = typename T::value_type;
            if (json.is_null()) {
                value.reset();
            } else {
                U inner{};
                ReadInto(inner, json);
                value = std::move(inner);
            }
        } else if constexpr (detail::IsSharedPtr<T>::value) {
            using U = typename T::element_type;
            if (json.is_null()) {
                value.reset();
            } else if constexpr (std::is_abstract_v<U>) {
                throw base::FormatError("No JSON converter creates the abstract type " + TypeName<U>());
            } else {
                auto inner = std::make_shared<U>();
                ReadInto(*inner, json);
                value = std::move(inner);
            }
        } else if (json.is_null()) {
            return;
        } else if constexpr (detail::IsVector<T>::value) {
            if (!json.is_array()) {
                throw base::FormatError("Unexpected JSON " + std::string(json.type_name()) +
                                        " when reading a list");
            }
            value.clear();
            for (const auto& element : json) {
                typename T::value_type item{};
                ReadInto(item, element);
                value.push_back(std::move(item));
            }
        } else if constexpr (std::is_same_v<T, core::OrderedJson>) {
            value = json;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) {
                throw base::FormatError("Unexpected JSON " + std::string(json.type_name()) +
                                        " when reading a text");
            }
            value = json.template get<std::string>();
        } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            const auto converted = JsonScalarToValue(json).ConvertTo<T>();
            if (!json.is_primitive() || !converted) {
                throw base::FormatError("Could not convert " + json.dump() + " to " + TypeName<T>());
            }
            value = *converted;
        } else if constexpr (detail::HasJsonFields<T>) {
            Populate(value, json);
        } else if constexpr (requires(const core::OrderedJson& j, T& v) {
                                 nlohmann::adl_serializer<T>::from_json(j, v);
                             }) {
            value = json.template get<T>();
        } else {
            throw base::NotSupportedError("No JSON converter reads " + TypeName<T>());
        }
    }

private:
    template <typename T>
    struct FieldWriter {
        const JsonSerializerSettings* settings;
        const T* object;
        core::OrderedJson* out;
        template <typename Owner, typename M>
        void operator()(const char* name, M Owner::*member) {
            (*out)[name] = settings->ToJson(object->*member);
        }
    };
    template <typename T>
    struct FieldReader {
        const JsonSerializerSettings* settings;
        T* object;
        const core::OrderedJson* json;
        template <typename Owner, typename M>
        void operator()(const char* name, M Owner::*member) {
            if (const auto* found = FindJsonMember(*json, name, true)) {
                settings->ReadInto(object->*member, *found);
            }
        }
    };
};

}  // namespace qzr::core
