#pragma once

// The read and write routines generated from the field tables (FieldTable.h), on protozero's wire-level
// reader and writer. Include it only in sources: it pulls protozero in.

#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/pbf_writer.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"
#include "model/schema/WireReader.h"

namespace qzr::model::wire {

using Writer = protozero::pbf_writer;
using WireType = protozero::pbf_wire_type;

[[noreturn]] void Fail(const std::string& message);
[[noreturn]] void FailWireType(const Reader& reader);
[[noreturn]] void FailUnexpectedType(const std::type_info& type);
[[noreturn]] void FailNullElement(std::uint32_t field);

inline void Expect(const Reader& reader, WireType type) {
    if (reader.wire_type() != type) {
        FailWireType(reader);
    }
}

template <class T>
concept Polymorphic = requires {
    SubtypeTable<T>::Subtypes;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
void WriteMessage(Writer& writer, const T& value);
template <class T>
void ReadMessage(Reader& reader, T& value);
template <Polymorphic Base>
void ReadPolymorphic(Reader& reader, std::shared_ptr<Base>& value);

template <class C>
struct Codec;

template <>
struct Codec<Int32> {
    static constexpr bool Packable = true;
    static void Write(Writer& w, std::uint32_t n, std::int32_t v) { w.add_int32(n, v); }
    static void Read(Reader& r, std::int32_t& v) {
        Expect(r, WireType::varint);
        v = r.get_int32();
    }
    static void ReadPacked(Reader& r, std::vector<std::int32_t>& list) {
        for (const auto value : r.get_packed_int32()) {
            list.push_back(value);
        }
    }
};

template <>
struct Codec<Int64> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, std::int64_t v) { w.add_int64(n, v); }
    static void Read(Reader& r, std::int64_t& v) {
        Expect(r, WireType::varint);
        v = r.get_int64();
    }
};

template <>
struct Codec<Bool> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, bool v) { w.add_bool(n, v); }
    static void Read(Reader& r, bool& v) {
        Expect(r, WireType::varint);
        const auto raw = r.get_uint64();
        if (raw > 1) {
            Fail("Field " + std::to_string(r.tag()) + " holds " + std::to_string(raw) + ", not a bool");
        }
        v = raw == 1;
    }
};

template <class V, std::uint64_t Max>
struct UnsignedSmallCodec {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, V v) { w.add_uint32(n, static_cast<std::uint32_t>(v)); }
    static void Read(Reader& r, V& v) {
        Expect(r, WireType::varint);
        const auto raw = r.get_uint64();
        if (raw > Max) {
            Fail("Field " + std::to_string(r.tag()) + " holds " + std::to_string(raw) + ", out of range");
        }
        v = static_cast<V>(raw);
    }
};

template <>
struct Codec<Byte> : UnsignedSmallCodec<std::uint8_t, 0xFF> {};
template <>
struct Codec<Char16> : UnsignedSmallCodec<char16_t, 0xFFFF> {};

template <class E>
struct Codec<Enum<E>> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, E v) { w.add_enum(n, static_cast<std::int32_t>(v)); }
    static void Read(Reader& r, E& v) {
        Expect(r, WireType::varint);
        v = static_cast<E>(r.get_enum());
    }
};

template <>
struct Codec<Double> {
    static constexpr bool Packable = true;
    static void Write(Writer& w, std::uint32_t n, double v) { w.add_double(n, v); }
    static void Read(Reader& r, double& v) {
        Expect(r, WireType::fixed64);
        v = r.get_double();
    }
    static void ReadPacked(Reader& r, std::vector<double>& list) {
        for (const auto value : r.get_packed_double()) {
            list.push_back(value);
        }
    }
};

template <>
struct Codec<Float> {
    static constexpr bool Packable = true;
    static void Write(Writer& w, std::uint32_t n, float v) { w.add_float(n, v); }
    static void Read(Reader& r, float& v) {
        Expect(r, WireType::fixed32);
        v = r.get_float();
    }
    static void ReadPacked(Reader& r, std::vector<float>& list) {
        for (const auto value : r.get_packed_float()) {
            list.push_back(value);
        }
    }
};

template <>
struct Codec<String> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, const std::string& v) { w.add_string(n, v); }
    static void Read(Reader& r, std::string& v) {
        Expect(r, WireType::length_delimited);
        const auto view = r.get_view();
        v.assign(view.data(), view.size());
    }
};

template <>
struct Codec<Bytes> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, const std::vector<std::uint8_t>& v) {
        w.add_bytes(n, reinterpret_cast<const char*>(v.data()), v.size());
    }
    // Occurrences of a bytes field concatenate.
    static void Read(Reader& r, std::vector<std::uint8_t>& v) {
        Expect(r, WireType::length_delimited);
        const auto view = r.get_view();
        v.insert(v.end(), reinterpret_cast<const std::uint8_t*>(view.data()),
                 reinterpret_cast<const std::uint8_t*>(view.data()) + view.size());
    }
};

template <>
struct Codec<Guid> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, const core::Guid& v) {
        std::string buffer;
        {
            Writer sub(buffer);
            if (v.Lo() != 0) {
                sub.add_fixed64(1, v.Lo());
            }
            if (v.Hi() != 0) {
                sub.add_fixed64(2, v.Hi());
            }
        }
        w.add_message(n, buffer);
    }
    static void Read(Reader& r, core::Guid& v) {
        Expect(r, WireType::length_delimited);
        Reader sub = r.get_message();
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        while (sub.next()) {
            if (sub.tag() == 1) {
                Expect(sub, WireType::fixed64);
                lo = sub.get_fixed64();
            } else if (sub.tag() == 2) {
                Expect(sub, WireType::fixed64);
                hi = sub.get_fixed64();
            } else {
                sub.skip();
            }
        }
        v = core::Guid::FromHalves(lo, hi);
    }
};

template <class M>
struct Codec<Message<M>> {
    static constexpr bool Packable = false;
    static void Write(Writer& w, std::uint32_t n, const M& v) {
        std::string buffer;
        {
            Writer sub(buffer);
            WriteMessage(sub, v);
        }
        w.add_message(n, buffer);
    }
    // Reads by merging into the value held so far.
    static void Read(Reader& r, M& v) {
        Expect(r, WireType::length_delimited);
        Reader sub = r.get_message();
        ReadMessage(sub, v);
    }
    static void Read(Reader& r, std::shared_ptr<M>& v) requires Polymorphic<M> {
        Expect(r, WireType::length_delimited);
        Reader sub = r.get_message();
        ReadPolymorphic(sub, v);
    }
};

// ---- fields ----

template <class C, class T, class V>
void WriteField(Writer& w, const Field<C, T, V>& f, const T& obj) {
    const V& value = obj.*f.Member;
    if (!(value == f.Default)) {
        Codec<C>::Write(w, f.Number, value);
    }
}
template <class C, class T, class V>
void ReadField(Reader& r, const Field<C, T, V>& f, T& obj) {
    Codec<C>::Read(r, obj.*f.Member);
}

template <class C, class T, class V>
void WriteField(Writer& w, const AlwaysField<C, T, V>& f, const T& obj) {
    Codec<C>::Write(w, f.Number, obj.*f.Member);
}
template <class C, class T, class V>
void ReadField(Reader& r, const AlwaysField<C, T, V>& f, T& obj) {
    Codec<C>::Read(r, obj.*f.Member);
}

template <class C, class T, class V>
void WriteField(Writer& w, const OptionalField<C, T, V>& f, const T& obj) {
    const V& value = obj.*f.Member;
    if (value) {
        Codec<C>::Write(w, f.Number, *value);
    }
}
template <class C, class T, class V>
void ReadField(Reader& r, const OptionalField<C, T, V>& f, T& obj) {
    V& value = obj.*f.Member;
    if constexpr (IsSharedPtr<V>::value) {
        if (!value) {
            value = std::make_shared<typename V::element_type>();
        }
    } else {
        if (!value) {
            value.emplace();
        }
    }
    Codec<C>::Read(r, *value);
}

template <class C, class T, class V>
void WriteField(Writer& w, const RepeatedField<C, T, V>& f, const T& obj) {
    for (const auto& element : obj.*f.Member) {
        if constexpr (IsSharedPtr<typename V::value_type>::value) {
            if (!element) {
                FailNullElement(f.Number);
            }
            Codec<C>::Write(w, f.Number, *element);
        } else {
            Codec<C>::Write(w, f.Number, element);
        }
    }
}
template <class C, class T, class V>
void ReadField(Reader& r, const RepeatedField<C, T, V>& f, T& obj) {
    V& list = obj.*f.Member;
    if constexpr (Codec<C>::Packable) {
        if (r.wire_type() == WireType::length_delimited) {
            Codec<C>::ReadPacked(r, list);
            return;
        }
    }
    typename V::value_type element{};
    Codec<C>::Read(r, element);
    list.push_back(std::move(element));
}

// The value of a map entry: an optional value is written when present, a list one field per element,
// anything else always.
template <class C, class V>
void WriteEntryValue(Writer& w, const V& value) {
    if constexpr (IsOptional<V>::value) {
        if (value) {
            Codec<C>::Write(w, 2, *value);
        }
    } else if constexpr (IsVector<V>::value) {
        for (const auto& element : value) {
            Codec<C>::Write(w, 2, element);
        }
    } else {
        Codec<C>::Write(w, 2, value);
    }
}
template <class C, class V>
void ReadEntryValue(Reader& r, V& value) {
    if constexpr (IsOptional<V>::value) {
        if (!value) {
            value.emplace();
        }
        Codec<C>::Read(r, *value);
    } else if constexpr (IsVector<V>::value) {
        if constexpr (Codec<C>::Packable) {
            if (r.wire_type() == WireType::length_delimited) {
                Codec<C>::ReadPacked(r, value);
                return;
            }
        }
        typename V::value_type element{};
        Codec<C>::Read(r, element);
        value.push_back(std::move(element));
    } else {
        Codec<C>::Read(r, value);
    }
}

template <class K, class Val, class T, class V>
void WriteField(Writer& w, const PairMapField<K, Val, T, V>& f, const T& obj) {
    for (const auto& [key, value] : obj.*f.Member) {
        std::string buffer;
        {
            Writer sub(buffer);
            Codec<K>::Write(sub, 1, key);
            WriteEntryValue<Val>(sub, value);
        }
        w.add_message(f.Number, buffer);
    }
}
template <class K, class Val, class T, class V>
void ReadField(Reader& r, const PairMapField<K, Val, T, V>& f, T& obj) {
    Expect(r, WireType::length_delimited);
    Reader sub = r.get_message();
    typename V::key_type key{};
    typename V::mapped_type value{};
    bool hasKey = false;
    while (sub.next()) {
        if (sub.tag() == 1) {
            Codec<K>::Read(sub, key);
            hasKey = true;
        } else if (sub.tag() == 2) {
            ReadEntryValue<Val>(sub, value);
        } else {
            sub.skip();
        }
    }
    if (std::is_same_v<K, String> && !hasKey) {
        Fail("Map entry of field " + std::to_string(f.Number) + " has no key");
    }
    auto& map = obj.*f.Member;
    if (map.contains(key)) {
        Fail("Map of field " + std::to_string(f.Number) + " holds a key twice");
    }
    map.insert({std::move(key), std::move(value)});
}

template <class V>
bool IsPlainDefault(const V& value) {
    if constexpr (IsOptional<V>::value) {
        return !value.has_value();
    } else if constexpr (std::is_same_v<V, std::string>) {
        return value.empty();
    } else {
        return value == V{};
    }
}

template <class K, class Val, class T, class V>
void WriteField(Writer& w, const PlainMapField<K, Val, T, V>& f, const T& obj) {
    for (const auto& [key, value] : obj.*f.Member) {
        std::string buffer;
        {
            Writer sub(buffer);
            if (!key.empty()) {
                Codec<K>::Write(sub, 1, key);
            }
            if (!IsPlainDefault(value)) {
                WriteEntryValue<Val>(sub, value);
            }
        }
        w.add_message(f.Number, buffer);
    }
}
template <class K, class Val, class T, class V>
void ReadField(Reader& r, const PlainMapField<K, Val, T, V>& f, T& obj) {
    Expect(r, WireType::length_delimited);
    Reader sub = r.get_message();
    typename V::key_type key{};
    typename V::mapped_type value{};
    while (sub.next()) {
        if (sub.tag() == 1) {
            Codec<K>::Read(sub, key);
        } else if (sub.tag() == 2) {
            ReadEntryValue<Val>(sub, value);
        } else {
            sub.skip();
        }
    }
    (obj.*f.Member).insert_or_assign(std::move(key), std::move(value));
}

// ---- messages ----

template <class T>
void WriteFields(Writer& writer, const T& value) {
    std::apply([&](const auto&... field) { (WriteField(writer, field, value), ...); },
               MessageTable<T>::Fields);
}

// Reads the current field into value when the table knows its number.
template <class T>
bool ReadKnownField(Reader& reader, T& value) {
    const auto number = reader.tag();
    return std::apply(
        [&](const auto&... field) {
            return ((field.Number == number ? (ReadField(reader, field, value), true) : false) || ...);
        },
        MessageTable<T>::Fields);
}

template <class T>
void WriteMessage(Writer& writer, const T& value) {
    if constexpr (Polymorphic<T>) {
        bool written = std::apply(
            [&](const auto&... subtype) {
                return (
                    (typeid(value) == typeid(typename std::decay_t<decltype(subtype)>::Type)
                         ? (Codec<Message<typename std::decay_t<decltype(subtype)>::Type>>::Write(
                                writer, subtype.Number,
                                static_cast<const typename std::decay_t<decltype(subtype)>::Type&>(value)),
                            true)
                         : false) ||
                    ...);
            },
            SubtypeTable<T>::Subtypes);
        if (!written) {
            FailUnexpectedType(typeid(value));
        }
    } else if (typeid(value) != typeid(T)) {
        FailUnexpectedType(typeid(value));
    }
    WriteFields(writer, value);
}

template <class T>
void ReadMessage(Reader& reader, T& value) {
    while (reader.next()) {
        if (!ReadKnownField(reader, value)) {
            reader.skip();
        }
    }
}

// The subtype field must come first: it names the object to create. The base fields then go to that
// object. A second, different subtype field is refused.
template <Polymorphic Base>
void ReadPolymorphic(Reader& reader, std::shared_ptr<Base>& value) {
    while (reader.next()) {
        const auto number = reader.tag();
        const bool isSubtype = std::apply(
            [&](const auto&... subtype) {
                return ((subtype.Number == number
                             ? (
                                   [&] {
                                       using D = typename std::decay_t<decltype(subtype)>::Type;
                                       Expect(reader, WireType::length_delimited);
                                       if (!value) {
                                           value = std::make_shared<D>();
                                       } else if (const auto& held = *value; typeid(held) != typeid(D)) {
                                           Fail("Message holds the fields of two subtypes");
                                       }
                                       Reader sub = reader.get_message();
                                       ReadMessage(sub, static_cast<D&>(*value));
                                   }(),
                                   true)
                             : false) ||
                        ...);
            },
            SubtypeTable<Base>::Subtypes);
        if (isSubtype) {
            continue;
        }
        if (!value) {
            Fail("The first field of a message of an abstract type is not a subtype field");
        }
        if (!ReadKnownField<Base>(reader, *value)) {
            reader.skip();
        }
    }
    if (!value) {
        Fail("Message of an abstract type has no subtype field");
    }
}

// A whole root message of bytes, with protozero's own errors turned into format errors.
template <class T>
auto ParseRoot(std::string_view bytes) {
    try {
        Reader reader(bytes.data(), bytes.size());
        if constexpr (Polymorphic<T>) {
            std::shared_ptr<T> value;
            ReadPolymorphic(reader, value);
            return value;
        } else {
            T value{};
            ReadMessage(reader, value);
            return value;
        }
    } catch (const protozero::exception& error) {
        Fail(std::string("Malformed message: ") + error.what());
    }
}

template <class T>
std::string WriteRoot(const T& value) {
    std::string buffer;
    {
        Writer writer(buffer);
        WriteMessage(writer, value);
    }
    return buffer;
}

}  // namespace qzr::model::wire
