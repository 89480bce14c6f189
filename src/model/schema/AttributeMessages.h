#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"
#include "shared/collections/StringComparer.h"

namespace qzr::model::SerializationModel {

// One text, given by its number in the package's global string store, by its number in the string store
// of the file that holds it, or as the text itself. Readers take whichever they meet last.
struct StringIdentifier {
    std::optional<std::int32_t> GlobalStringStoreId;
    std::optional<std::int32_t> LocalStringStoreId;
    std::optional<std::string> DirectValue;

    friend bool operator==(const StringIdentifier&, const StringIdentifier&) = default;
    std::int32_t GetHashCode() const;
};

}  // namespace qzr::model::SerializationModel

template <>
struct std::hash<qzr::model::SerializationModel::StringIdentifier> {
    std::size_t operator()(const qzr::model::SerializationModel::StringIdentifier& id) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(id.GetHashCode()));
    }
};

namespace qzr::model::SerializationModel {

// Attribute names and value texts shared by number. Number n is entry n - 1; number 0 is no text.
struct AttributeStringStore {
    std::vector<std::string> StringStore;

    // Null for number 0; a number outside the store is an ArgumentOutOfRangeError. The pointer refers to
    // the store's own entry, so every reader shares one text per entry.
    const std::string* operator[](std::int64_t number) const;
};

// The attribute names of the model (root of the attribute key files).
struct AttributeKeyList {
    std::vector<std::string> Keys;
};

// The GUID order of the attribute files: the 16-byte form compared byte by byte as unsigned values. It
// is not the order of the text form.
struct GuidSortComparer {
    // -1, 0 or 1.
    static int Compare(const core::Guid& a, const core::Guid& b);
    bool operator()(const core::Guid& a, const core::Guid& b) const { return Compare(a, b) < 0; }
};

// Every object GUID of the package in GUID order; other attribute files name objects by position here.
struct ObjectGuidStore {
    std::vector<core::Guid> Store;

    // The store of a root message's bytes, as MeshSerializer reads it (and failing as it does), made at
    // its size at once: the entries are counted before they are read, so that a large package's store
    // is not grown to up to twice its size and copied once more to give the room back.
    static ObjectGuidStore Read(std::span<const std::uint8_t> bytes);
    // "Guid not found in store: <guid>" as an InvalidOperationError when absent.
    std::int32_t IndexOf(const core::Guid& guid) const;
    // A position outside the store is an ArgumentOutOfRangeError.
    const core::Guid& operator[](std::int64_t position) const;
};

using CaseInsensitiveNumberMap =
    core::OrderedMap<std::string, std::int32_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

// Attribute name (any letter case) -> number of the attribute set file that holds it.
struct AttributeSetMapping {
    CaseInsensitiveNumberMap AttributeSetLookup;
};

struct AttributeSetRepresentation {
    StringIdentifier Key;
    // Attribute value -> positions in the object GUID store of the objects having it.
    core::OrderedMap<StringIdentifier, std::vector<std::int32_t>> AttributeValueIds;
};

struct AttributeSetCollection {
    std::vector<AttributeSetRepresentation> AttributeSets;
};

struct AttributeSetContainer {
    std::optional<AttributeStringStore> LocalStringStore;
    std::optional<SerializationModel::AttributeSetCollection> AttributeSetCollection;
};

// Per lookup group file, in file order, the greatest object GUID it holds.
struct AttributeLookupGroupMapping {
    std::vector<core::Guid> AttributeFileBounds;

    // The number of the lookup group file of an object: the position of an equal bound, else the number
    // of bounds below the GUID (the bound count for a GUID above the last bound).
    std::int32_t GetElementPositon(const core::Guid& guid) const;
};

// One object's attributes.
struct AttributeLookupGroup {
    std::int32_t Id = 0;
    core::OrderedMap<StringIdentifier, StringIdentifier> Metadata;
};

struct AttributeLookupGroupCollection {
    std::vector<AttributeLookupGroup> LookupGroups;
};

struct AttributeLookupGroupContainer {
    std::optional<AttributeStringStore> LocalStringStore;
    std::optional<AttributeLookupGroupCollection> LookupGroupCollection;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::StringIdentifier> {
    using T = SerializationModel::StringIdentifier;
    static inline const auto Fields =
        std::tuple{WhenPresent<Int32>(1, &T::GlobalStringStoreId),
                   WhenPresent<Int32>(2, &T::LocalStringStoreId), WhenPresent<String>(3, &T::DirectValue)};
};

template <>
struct MessageTable<SerializationModel::AttributeStringStore> {
    using T = SerializationModel::AttributeStringStore;
    static inline const auto Fields = std::tuple{Repeated<String>(1, &T::StringStore)};
};

template <>
struct MessageTable<SerializationModel::AttributeKeyList> {
    using T = SerializationModel::AttributeKeyList;
    static inline const auto Fields = std::tuple{Repeated<String>(1, &T::Keys)};
};

template <>
struct MessageTable<SerializationModel::ObjectGuidStore> {
    using T = SerializationModel::ObjectGuidStore;
    static inline const auto Fields = std::tuple{Repeated<Guid>(1, &T::Store)};
};

template <>
struct MessageTable<SerializationModel::AttributeSetMapping> {
    using T = SerializationModel::AttributeSetMapping;
    static inline const auto Fields = std::tuple{PlainMap<String, Int32>(1, &T::AttributeSetLookup)};
};

template <>
struct MessageTable<SerializationModel::AttributeSetRepresentation> {
    using T = SerializationModel::AttributeSetRepresentation;
    static inline const auto Fields =
        std::tuple{Always<Message<SerializationModel::StringIdentifier>>(1, &T::Key),
                   PairMap<Message<SerializationModel::StringIdentifier>, Int32>(2, &T::AttributeValueIds)};
};

template <>
struct MessageTable<SerializationModel::AttributeSetCollection> {
    using T = SerializationModel::AttributeSetCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::AttributeSetRepresentation>>(1, &T::AttributeSets)};
};

template <>
struct MessageTable<SerializationModel::AttributeSetContainer> {
    using T = SerializationModel::AttributeSetContainer;
    static inline const auto Fields = std::tuple{
        WhenPresent<Message<SerializationModel::AttributeStringStore>>(1, &T::LocalStringStore),
        WhenPresent<Message<SerializationModel::AttributeSetCollection>>(2, &T::AttributeSetCollection)};
};

template <>
struct MessageTable<SerializationModel::AttributeLookupGroupMapping> {
    using T = SerializationModel::AttributeLookupGroupMapping;
    static inline const auto Fields = std::tuple{Repeated<Guid>(1, &T::AttributeFileBounds)};
};

template <>
struct MessageTable<SerializationModel::AttributeLookupGroup> {
    using T = SerializationModel::AttributeLookupGroup;
    static inline const auto Fields = std::tuple{
        NonDefault<Int32>(1, &T::Id),
        PairMap<Message<SerializationModel::StringIdentifier>, Message<SerializationModel::StringIdentifier>>(
            2, &T::Metadata)};
};

template <>
struct MessageTable<SerializationModel::AttributeLookupGroupCollection> {
    using T = SerializationModel::AttributeLookupGroupCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::AttributeLookupGroup>>(1, &T::LookupGroups)};
};

template <>
struct MessageTable<SerializationModel::AttributeLookupGroupContainer> {
    using T = SerializationModel::AttributeLookupGroupContainer;
    static inline const auto Fields =
        std::tuple{WhenPresent<Message<SerializationModel::AttributeStringStore>>(1, &T::LocalStringStore),
                   WhenPresent<Message<SerializationModel::AttributeLookupGroupCollection>>(
                       2, &T::LookupGroupCollection)};
};

}  // namespace qzr::model::wire
