#include "model/files/AttributeSetRepresentationDeserializer.h"

#include "base/Errors.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/elements/ElementStorage.h"
#include "model/files/AttributeWireReader.h"

namespace qzr::model {

namespace {

using attributewire::Expect;
using attributewire::Reader;
using WireType = protozero::pbf_wire_type;

class AttributeSetReader {
public:
    AttributeSetReader(const AttributeStores& stores, elements::IElementStorage& storage,
                       IDeserializeHandler& handler)
        : _stores(stores),
          _storage(storage),
          _handler(handler),
          _strings(*stores.GlobalStringStore, stores.OldStringFormat) {
        // The 3D model has one row per GUID at most: the rows of the GUID table's positions are looked up
        // once for every set read.
        if (auto* threeD = dynamic_cast<elements::ElementStorage*>(&storage)) {
            _rows = threeD->RowsOfGuidTable(stores.GuidStore->Store);
        }
    }

    void Read(std::span<const std::uint8_t> bytes) {
        Reader file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (_stores.OldStringFormat) {
            ReadCollection(file);
            return;
        }
        while (file.next()) {
            if (file.tag() == 1) {
                _strings.ReadLocalStore(file);
            } else if (file.tag() == 2) {
                Expect(file, WireType::length_delimited);
                Reader collection = file.get_message();
                ReadCollection(collection);
            } else {
                file.skip();
            }
        }
    }

private:
    void ReadCollection(Reader& collection) {
        while (collection.next()) {
            if (collection.tag() == 1) {
                Expect(collection, WireType::length_delimited);
                Reader set = collection.get_message();
                ReadSet(set);
            } else {
                collection.skip();
            }
        }
    }

    void ReadSet(Reader& set) {
        const std::string* name = nullptr;
        bool asked = false;
        bool requested = false;
        while (set.next()) {
            if (set.tag() == 1) {
                name = _strings.Read(set, _nameScratch);
            } else if (set.tag() == 2) {
                Expect(set, WireType::length_delimited);
                if (!asked) {
                    asked = true;
                    requested = _handler.IsAttributeNameRequested(name);
                }
                if (!requested) {
                    set.skip();
                    continue;
                }
                Reader entry = set.get_message();
                ReadValueEntry(entry, name);
            } else {
                set.skip();
            }
        }
        if (requested) {
            _handler.HandleAttributeSetFinished(name);
        }
    }

    void ReadValueEntry(Reader& entry, const std::string* name) {
        _elements.clear();
        const std::string* value = nullptr;
        bool asked = false;
        bool requested = false;
        while (entry.next()) {
            if (entry.tag() == 1) {
                value = _strings.Read(entry, _valueScratch);
            } else if (entry.tag() == 2) {
                if (!asked) {
                    asked = true;
                    requested = _handler.IsAttributeValueRequested(name, value);
                }
                if (!requested) {
                    entry.skip();
                } else if (entry.wire_type() == WireType::length_delimited) {
                    for (const auto number : entry.get_packed_int32()) {
                        AddObject(number);
                    }
                } else {
                    AddObject(attributewire::ReadNumber(entry));
                }
            } else {
                entry.skip();
            }
        }
        if (requested) {
            _handler.HandleAttributeValue(name, value, _elements);
        }
    }

    void AddObject(std::int64_t number) {
        if (_rows && number >= 0 && static_cast<std::uint64_t>(number) < _rows->size()) {
            const std::int32_t row = (*_rows)[static_cast<std::size_t>(number)];
            if (row >= 0) {
                _elements.emplace_back(row, elements::ElementSource::ThreeD);
            }
            return;
        }
        const core::Guid& uid = (*_stores.GuidStore)[number];
        // Most objects have one element: it is read at once, without a cursor of the storage's pool.
        elements::ElementIdentifier first;
        _storage.InternalEnterReadLock();
        std::int32_t count = 0;
        try {
            count = _storage.InternalFindElements(uid, first);
        } catch (...) {
            _storage.InternalExitReadLock();
            throw;
        }
        _storage.InternalExitReadLock();
        if (count == 1) {
            _elements.push_back(first);
            return;
        }
        if (count > 1) {
            auto cursor = _storage.GetElementStorageIdentifier(uid);
            for (const auto& element : *cursor) {
                _elements.push_back(element);
            }
        }
    }

    const AttributeStores& _stores;
    elements::IElementStorage& _storage;
    IDeserializeHandler& _handler;
    attributewire::StringResolver _strings;
    std::string _nameScratch;
    std::string _valueScratch;
    std::vector<elements::ElementIdentifier> _elements;
    std::shared_ptr<const std::vector<std::int32_t>> _rows;
};

}  // namespace

void AttributeSetRepresentationDeserializer::Deserialize(std::span<const std::uint8_t> bytes,
                                                         AttributeSource attributeSource,
                                                         const AttributeStores& stores,
                                                         IDeserializeHandler& handler) {
    auto& storage = stores.ElementStorage(attributeSource);
    if (stores.GuidStore == nullptr || stores.GlobalStringStore == nullptr) {
        throw base::InvalidOperationError("The attribute stores of the model are not loaded");
    }
    attributewire::Parse([&] { AttributeSetReader(stores, storage, handler).Read(bytes); });
    handler.HandleDeserializeFinished();
}

}  // namespace qzr::model
