/*
 * Turns the bytes of a lookup group file into a map from element to attribute table. Groups are
 * first collected under the object's position in the GUID store; after the whole file is read, the
 * positions become GUIDs and the element storage expands each GUID into its elements. All elements
 * of one object point to the same table. Any repeat that would give an element two tables ends in
 * a FormatError.
 */
#include "model/files/AttributeLookupGroupDeserializer.h"

#include "base/Errors.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/files/AttributeLookupGroupDictionary.h"
#include "model/files/AttributeWireReader.h"

namespace qzr::model {

namespace {

using attributewire::Expect;
using attributewire::Reader;
using WireType = protozero::pbf_wire_type;

// Good for one file: Read moves the collected groups out at its end. The stores and the storage
// are held by reference and must outlive the reader.
class LookupGroupReader {
public:
    LookupGroupReader(const AttributeStores& stores, elements::IElementStorage& storage)
        : _stores(stores), _storage(storage), _strings(*stores.GlobalStringStore, stores.OldStringFormat) {}

    AttributeLookupGroup::Map Read(std::span<const std::uint8_t> bytes) {
        attributewire::ReadFile(bytes, _strings, _stores.OldStringFormat, [this](Reader& collection) {
            attributewire::ReadEntries(collection, 1, [this](protozero::data_view bytes) {
                Reader group(bytes);
                ReadGroup(group);
            });
        });
        // The file names objects by position in the GUID store; the storage knows them by GUID.
        const AttributeLookupGroupDictionary byGuid(std::move(_byPosition), *_stores.GuidStore);
        AttributeLookupGroup::Map result;
        for (const auto& [uid, table] : byGuid.Entries()) {
            auto cursor = _storage.GetElementStorageIdentifier(uid);
            for (const auto& element : *cursor) {
                // Two different GUIDs may lead to the same element; the second one fails here. A
                // GUID without elements adds nothing, which is how unknown objects drop out.
                if (!result.emplace(element, table).second) {
                    ThrowTwice(element);
                }
            }
        }
        return result;
    }

private:
    void ReadGroup(Reader& group) {
        auto table = std::make_shared<AttributeTable>();
        // Stays 0 when the group carries no number, so such a group belongs to the object at
        // position 0.
        std::int64_t objectNumber = 0;
        while (group.next()) {
            if (group.tag() == 1) {
                objectNumber = attributewire::ReadNumber(group);
            } else if (group.tag() == 2) {
                Expect(group, WireType::length_delimited);
                Reader pair = group.get_message();
                ReadPair(pair, *table);
            } else {
                group.skip();
            }
        }
        // A position outside the store fails here, as the file is read.
        const core::Guid& uid = (*_stores.GuidStore)[objectNumber];
        // A second group for the same position fails on the object's first element. If the object
        // has no elements, the loop does not run and the first group is kept.
        if (!_byPosition.try_emplace(static_cast<std::int32_t>(objectNumber), std::move(table)).second) {
            auto cursor = _storage.GetElementStorageIdentifier(uid);
            for (const auto& element : *cursor) {
                ThrowTwice(element);
            }
        }
    }

    [[noreturn]] static void ThrowTwice(const elements::ElementIdentifier& element) {
        throw base::FormatError("The lookup group file holds element " + std::to_string(element.Id()) +
                                " twice");
    }

    void ReadPair(Reader& pair, AttributeTable& table) {
        // Name and value may arrive in either order. Each has its own scratch string, so resolving
        // one cannot overwrite the other.
        const std::string* name = nullptr;
        const std::string* value = nullptr;
        while (pair.next()) {
            if (pair.tag() == 1) {
                name = _strings.Read(pair, _nameScratch);
            } else if (pair.tag() == 2) {
                value = _strings.Read(pair, _valueScratch);
            } else {
                pair.skip();
            }
        }
        // A missing name becomes the empty key. A missing value stays absent, which differs from a
        // value that is present but empty.
        std::string key = name != nullptr ? *name : std::string();
        std::optional<std::string> text;
        if (value != nullptr) {
            text = *value;
        }
        // Keys compare without regard to case, so "Tag" and "TAG" in one group clash. The key is
        // copied into the pair, not moved, because the message still needs it.
        if (!table.insert({key, std::move(text)}).second) {
            throw base::FormatError("A lookup group holds the attribute \"" + key + "\" twice");
        }
    }

    const AttributeStores& _stores;
    elements::IElementStorage& _storage;
    attributewire::StringResolver _strings;
    std::string _nameScratch;
    std::string _valueScratch;
    AttributeLookupGroupDictionary::Inner _byPosition;
};

}  // namespace

// The pointer is borrowed from a shared table and holds only while this group or another owner
// keeps that table.
const AttributeTable* AttributeLookupGroup::Find(const elements::ElementIdentifier& element) const {
    const auto it = _map.find(element);
    return it == _map.end() ? nullptr : it->second.get();
}

AttributeLookupGroup AttributeLookupGroupDeserializer::Deserialize(std::span<const std::uint8_t> bytes,
                                                                   AttributeSource attributeSource,
                                                                   const AttributeStores& stores) {
    auto& storage = stores.ElementStorage(attributeSource);
    // The reader dereferences both stores without checking them again, so this has to come before
    // it is built.
    if (stores.GuidStore == nullptr || stores.GlobalStringStore == nullptr) {
        throw base::InvalidOperationError("The attribute stores of the model are not loaded");
    }
    AttributeLookupGroup::Map map;
    // The map is assigned only once Read has returned, so a file that fails midway leaves no
    // partial group.
    attributewire::Parse([&] { map = LookupGroupReader(stores, storage).Read(bytes); });
    return AttributeLookupGroup(std::move(map));
}

}  // namespace qzr::model
