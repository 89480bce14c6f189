#pragma once

#include <cstdint>

// The field tables of the schema messages. Each message type has one table, MessageTable<T>::Fields,
// that lists its fields in ascending field number with the wire codec and the rule for when a value is
// written; the serializer's read and write routines are generated from these tables. Abstract bases
// add SubtypeTable<Base>::Subtypes, the subtype fields that are written before the base's own fields.
namespace qzr::model::wire {

// Wire codecs of one value.
struct Int32 {};   // varint; negative values as the 10-byte sign extension
struct Int64 {};   // varint; dates in their binary form too
struct Bool {};    // varint 0 or 1
struct Byte {};    // varint 0..255
struct Char16 {};  // varint 0..65535
struct Double {};  // fixed64
struct Float {};   // fixed32
struct String {};  // length-delimited UTF-8
struct Bytes {};   // length-delimited; occurrences concatenate
struct Guid {};    // sub-message of two fixed64 halves
template <class E>
struct Enum {};  // varint of the 32-bit value, kept as read
template <class M>
struct Message {};  // length-delimited sub-message, read by merging

// Written when the value differs from Default.
template <class C, class T, class V>
struct Field {
    std::uint32_t Number;
    V T::*Member;
    V Default{};
};

// Written always (value messages held in a plain field).
template <class C, class T, class V>
struct AlwaysField {
    std::uint32_t Number;
    V T::*Member;
};

// Written exactly when present: std::optional or std::shared_ptr members.
template <class C, class T, class V>
struct OptionalField {
    std::uint32_t Number;
    V T::*Member;
};

// One field per element, never packed; int32, float and double lists read packed runs too.
template <class C, class T, class V>
struct RepeatedField {
    std::uint32_t Number;
    V T::*Member;
};

// Entries as sub-messages, key in field 1 and value in field 2. The key is always written (a string key
// only when present), the value when present; a repeated key fails the read.
template <class K, class Val, class T, class V>
struct PairMapField {
    std::uint32_t Number;
    V T::*Member;
};

// Entries as sub-messages; the key is written when not empty, the value when not its default; a later
// entry with the same key replaces the earlier one.
template <class K, class Val, class T, class V>
struct PlainMapField {
    std::uint32_t Number;
    V T::*Member;
};

template <class T>
struct MessageTable;

template <class D>
struct Subtype {
    using Type = D;
    std::uint32_t Number;
};

template <class Base>
struct SubtypeTable;

template <class C, class T, class V>
constexpr Field<C, T, V> NonDefault(std::uint32_t number, V T::*member, V defaultValue = V{}) {
    return {number, member, defaultValue};
}
template <class C, class T, class V>
constexpr AlwaysField<C, T, V> Always(std::uint32_t number, V T::*member) {
    return {number, member};
}
template <class C, class T, class V>
constexpr OptionalField<C, T, V> WhenPresent(std::uint32_t number, V T::*member) {
    return {number, member};
}
template <class C, class T, class V>
constexpr RepeatedField<C, T, V> Repeated(std::uint32_t number, V T::*member) {
    return {number, member};
}
template <class K, class Val, class T, class V>
constexpr PairMapField<K, Val, T, V> PairMap(std::uint32_t number, V T::*member) {
    return {number, member};
}
template <class K, class Val, class T, class V>
constexpr PlainMapField<K, Val, T, V> PlainMap(std::uint32_t number, V T::*member) {
    return {number, member};
}

}  // namespace qzr::model::wire
