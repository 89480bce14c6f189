#include "testing/sample/SampleAttributeFiles.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "model/schema/AttributeMessages.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/StreamedPackageFile.h"

namespace qzr::testing {

namespace {

namespace SM = model::SerializationModel;

// Texts numbered from 1 in the order they are first asked for, held end to end in blocks that never move,
// with an open-addressed table of their numbers.
class TextNumbers {
public:
    std::int32_t Number(std::string_view text) {
        if ((Count() + 1) * 2 > _slots.size()) {
            Grow();
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(text)&mask;; slot = (slot + 1) & mask) {
            const std::uint32_t number = _slots[slot];
            if (number == 0) {
                if (Count() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                    throw base::ArgumentError("The sample plant has more texts than a string store numbers");
                }
                Keep(text);
                _slots[slot] = static_cast<std::uint32_t>(Count());
                return static_cast<std::int32_t>(Count());
            }
            if (Text(number) == text) {
                return static_cast<std::int32_t>(number);
            }
        }
    }
    std::size_t Count() const { return _places.size(); }
    std::string_view Text(std::size_t number) const {
        const Place& place = _places[number - 1];
        return {_blocks[place.Block].get() + place.Offset, place.Size};
    }

    // The store message's bytes, as the serializer writes them.
    std::uint64_t StoreSize() const {
        std::uint64_t size = 0;
        for (std::size_t number = 1; number <= Count(); ++number) {
            size += StreamedPackageFile::FieldHeaderSize(1, Text(number).size()) + Text(number).size();
        }
        return size;
    }
    void AppendStore(StreamedPackageFile& file) const {
        constexpr std::size_t batch = 4096;
        for (std::size_t first = 1; first <= Count(); first += batch) {
            SM::AttributeStringStore store;
            for (std::size_t number = first; number < std::min(Count() + 1, first + batch); ++number) {
                store.StringStore.emplace_back(Text(number));
            }
            file.AppendMessage(store);
        }
    }
    SM::AttributeStringStore Store() const {
        SM::AttributeStringStore store;
        for (std::size_t number = 1; number <= Count(); ++number) {
            store.StringStore.emplace_back(Text(number));
        }
        return store;
    }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << 22;

    struct Place {
        std::uint32_t Block = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Size = 0;
    };

    void Keep(std::string_view text) {
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw base::ArgumentError("A sample plant's text is too long for its string store");
        }
        if (_blocks.empty() || _used + text.size() > _blockSize) {
            // Blocks grow up to their full size, so that a file of few texts takes little room; a text
            // longer than a block has one of its own.
            _blockSize =
                std::max(std::min(BlockSize, std::max<std::size_t>(4096, 2 * _blockSize)), text.size());
            _blocks.push_back(std::make_unique_for_overwrite<char[]>(_blockSize));
            _used = 0;
        }
        std::copy(text.begin(), text.end(), _blocks.back().get() + _used);
        _places.push_back({static_cast<std::uint32_t>(_blocks.size() - 1), static_cast<std::uint32_t>(_used),
                           static_cast<std::uint32_t>(text.size())});
        _used += text.size();
    }

    void Grow() {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(1024, _slots.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t number = 1; number <= Count(); ++number) {
            std::size_t slot = std::hash<std::string_view>{}(Text(number)) & mask;
            while (slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = static_cast<std::uint32_t>(number);
        }
        _slots = std::move(slots);
    }

    std::vector<std::unique_ptr<char[]>> _blocks;
    std::size_t _blockSize = 0;
    std::size_t _used = 0;
    std::vector<Place> _places;
    std::vector<std::uint32_t> _slots;
};

SM::StringIdentifier Global(std::int32_t number) {
    return {number, std::nullopt, std::nullopt};
}
SM::StringIdentifier Local(std::int32_t number) {
    return {std::nullopt, number, std::nullopt};
}
SM::StringIdentifier Direct(const std::string& text) {
    return {std::nullopt, std::nullopt, text};
}

class AttributeFilesWriter {
public:
    AttributeFilesWriter(const SampleObjectSource& objects, const std::vector<SamplePidElement>& elements,
                         const PackageWriter& writer)
        : _objects(objects), _elements(elements), _writer(writer) {
        if (objects.Count() + elements.size() >
            static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            throw base::ArgumentError("The sample plant has more objects than the attribute files number");
        }
        for (std::size_t index = 0; index < objects.Count(); ++index) {
            for (std::size_t a = 0; a < objects.AttributeCount(index); ++a) {
                const auto& key = objects.Key(index, a);
                if (std::find(_keys.begin(), _keys.end(), key) == _keys.end()) {
                    _keys.push_back(key);
                }
            }
        }
        for (const auto& key : _keys) {
            _global.Number(key);
        }
        for (std::size_t index = 0; index < objects.Count(); ++index) {
            for (std::size_t a = 0; a < objects.AttributeCount(index); ++a) {
                if (objects.Shared(index, a)) {
                    _global.Number(objects.Value(index, a));
                }
            }
        }
        std::vector<std::pair<core::Guid, std::uint32_t>> byGuid(objects.Count());
        for (std::size_t index = 0; index < objects.Count(); ++index) {
            byGuid[index] = {objects.Uid(index), static_cast<std::uint32_t>(index)};
        }
        std::sort(byGuid.begin(), byGuid.end(), [](const auto& a, const auto& b) {
            return SM::GuidSortComparer::Compare(a.first, b.first) < 0;
        });
        _order.resize(byGuid.size());
        _positions.resize(byGuid.size());
        for (std::size_t position = 0; position < byGuid.size(); ++position) {
            _order[position] = byGuid[position].second;
            _positions[byGuid[position].second] = static_cast<std::int32_t>(position);
        }
    }

    void Write() {
        {
            StreamedPackageFile guids(_writer, "Data/objectGuidStore/objectGuidStore.bytes");
            constexpr std::size_t batch = 4096;
            for (std::size_t first = 0; first < _order.size(); first += batch) {
                SM::ObjectGuidStore store;
                for (std::size_t position = first; position < std::min(_order.size(), first + batch);
                     ++position) {
                    store.Store.push_back(_objects.Uid(_order[position]));
                }
                guids.AppendMessage(store);
            }
            // The sheets' elements follow the plant's objects: their attribute files number them from there.
            SM::ObjectGuidStore elements;
            for (const auto& element : _elements) {
                elements.Store.push_back(element.Uid);
            }
            guids.AppendMessage(elements);
            guids.Finish();
        }
        WriteSheetAttributes();
        _writer.WriteMessage("Data/attributeKeys.bytes", SM::AttributeKeyList{_keys});
        WriteLookupGroups();
        WriteAttributeSets();
        _writer.WriteMessage("Data/attributeStringStore/attributeStringStore.bytes", _global.Store());
    }

private:
    std::int32_t GlobalNumber(const std::string& text) {
        const auto before = _global.Count();
        const auto number = _global.Number(text);
        if (_global.Count() != before) {
            throw base::InvalidOperationError("A shared text was not numbered before the files: " + text);
        }
        return number;
    }

    void WriteLookupGroups() {
        SM::AttributeLookupGroupMapping mapping;
        for (std::size_t first = 0; first < _order.size(); first += SamplePackage::ObjectsPerLookupGroup) {
            const auto last = std::min(_order.size(), first + SamplePackage::ObjectsPerLookupGroup);
            TextNumbers local;
            SM::AttributeLookupGroupCollection groups;
            for (std::size_t position = first; position < last; ++position) {
                const std::size_t object = _order[position];
                SM::AttributeLookupGroup group;
                group.Id = static_cast<std::int32_t>(position);
                for (std::size_t a = 0; a < _objects.AttributeCount(object); ++a) {
                    const auto& key = _objects.Key(object, a);
                    const auto value = _objects.Value(object, a);
                    group.Metadata[Global(GlobalNumber(key))] = key == "Hierarchy path" ? Direct(value)
                                                                : _objects.Shared(object, a)
                                                                    ? Global(GlobalNumber(value))
                                                                    : Local(local.Number(value));
                }
                groups.LookupGroups.push_back(std::move(group));
            }
            mapping.AttributeFileBounds.push_back(_objects.Uid(_order[last - 1]));
            const auto file = first / SamplePackage::ObjectsPerLookupGroup;
            _writer.WriteMessage("Data/attributeLookupGroups/" + std::to_string(file) + ".bytes",
                                 SM::AttributeLookupGroupContainer{local.Store(), std::move(groups)});
        }
        _writer.WriteMessage("Data/attributeLookupGroups/AttributeLookupMapping.bytes", mapping);
    }

    // One set's message: the key, then each value in the order it first occurs among the objects, with
    // the positions of the objects having it in ascending order.
    std::vector<std::uint8_t> AttributeSet(const std::string& key, TextNumbers& local) {
        // A value by its number: global ones as they are, local ones negated.
        std::vector<std::int32_t> values;
        std::unordered_map<std::int32_t, std::uint32_t> valueOfGlobal;
        std::vector<std::uint32_t> valueOfLocal;
        // Value (high half) and object position (low half).
        std::vector<std::uint64_t> uses;
        for (std::size_t object = 0; object < _objects.Count(); ++object) {
            for (std::size_t a = 0; a < _objects.AttributeCount(object); ++a) {
                if (_objects.Key(object, a) != key) {
                    continue;
                }
                std::uint32_t value = 0;
                if (_objects.Shared(object, a)) {
                    const auto number = GlobalNumber(_objects.Value(object, a));
                    const auto [it, added] =
                        valueOfGlobal.try_emplace(number, static_cast<std::uint32_t>(values.size()));
                    if (added) {
                        values.push_back(number);
                    }
                    value = it->second;
                } else {
                    const auto number = static_cast<std::size_t>(local.Number(_objects.Value(object, a)));
                    if (valueOfLocal.size() <= number) {
                        valueOfLocal.resize(std::max(number + 1, valueOfLocal.size() * 2), 0);
                    }
                    if (valueOfLocal[number] == 0) {
                        values.push_back(-static_cast<std::int32_t>(number));
                        valueOfLocal[number] = static_cast<std::uint32_t>(values.size());
                    }
                    value = valueOfLocal[number] - 1;
                }
                uses.push_back((static_cast<std::uint64_t>(value) << 32) |
                               static_cast<std::uint32_t>(_positions[object]));
            }
        }
        std::sort(uses.begin(), uses.end());
        SM::AttributeSetRepresentation set;
        set.Key = Global(GlobalNumber(key));
        const auto prefix = model::ZipUtils::Serialize(set);
        std::vector<std::uint8_t> bytes = prefix;
        constexpr std::size_t batch = 4096;
        std::size_t at = 0;
        while (at < uses.size()) {
            set.AttributeValueIds.clear();
            for (std::size_t added = 0; added < batch && at < uses.size(); ++added) {
                const auto value = static_cast<std::uint32_t>(uses[at] >> 32);
                const auto number = values[value];
                auto& positions = set.AttributeValueIds[number > 0 ? Global(number) : Local(-number)];
                for (; at < uses.size() && static_cast<std::uint32_t>(uses[at] >> 32) == value; ++at) {
                    positions.push_back(static_cast<std::int32_t>(uses[at] & 0xFFFFFFFFU));
                }
            }
            const auto part = model::ZipUtils::Serialize(set);
            const auto added = After(part, prefix);
            bytes.insert(bytes.end(), added.begin(), added.end());
        }
        return bytes;
    }

    void WriteAttributeSets() {
        SM::AttributeSetMapping mapping;
        for (std::size_t first = 0; first < _keys.size(); first += SamplePackage::AttributesPerSetFile) {
            const auto file = static_cast<std::int32_t>(first / SamplePackage::AttributesPerSetFile);
            TextNumbers local;
            std::vector<std::vector<std::uint8_t>> sets;
            for (std::size_t k = first;
                 k < std::min(_keys.size(), first + SamplePackage::AttributesPerSetFile); ++k) {
                mapping.AttributeSetLookup[_keys[k]] = file;
                sets.push_back(AttributeSet(_keys[k], local));
            }
            // The container: the local store, then the collection of the sets.
            StreamedPackageFile out(_writer, "Data/attributeSets/" + std::to_string(file) + ".bytes");
            out.AppendFieldHeader(1, local.StoreSize());
            local.AppendStore(out);
            std::uint64_t collection = 0;
            for (const auto& set : sets) {
                collection += StreamedPackageFile::FieldHeaderSize(1, set.size()) + set.size();
            }
            out.AppendFieldHeader(2, collection);
            for (const auto& set : sets) {
                out.AppendFieldHeader(1, set.size());
                out.Append(set);
            }
            out.Finish();
        }
        _writer.WriteMessage("Data/attributeSets/AttributeSetMapping.bytes", mapping);
    }

    // The sheets' keys and one attribute set file of all their values, texts written out.
    void WriteSheetAttributes() {
        std::vector<std::string> keys;
        for (const auto& element : _elements) {
            for (const auto& attribute : element.Attributes) {
                if (std::find(keys.begin(), keys.end(), attribute.Key) == keys.end()) {
                    keys.push_back(attribute.Key);
                }
            }
        }
        _writer.WriteMessage("Data/attributeKeysSorviPid.bytes", SM::AttributeKeyList{keys});
        SM::AttributeSetMapping mapping;
        SM::AttributeSetCollection sets;
        for (const auto& key : keys) {
            mapping.AttributeSetLookup[key] = 0;
            SM::AttributeSetRepresentation set;
            set.Key = Direct(key);
            for (std::size_t i = 0; i < _elements.size(); ++i) {
                for (const auto& attribute : _elements[i].Attributes) {
                    if (attribute.Key == key) {
                        set.AttributeValueIds[Direct(attribute.Value)].push_back(
                            static_cast<std::int32_t>(_order.size() + i));
                    }
                }
            }
            sets.AttributeSets.push_back(std::move(set));
        }
        _writer.WriteMessage("Data/attributeSetsSorviPid/0.bytes",
                             SM::AttributeSetContainer{{}, std::move(sets)});
        _writer.WriteMessage("Data/attributeSetsSorviPid/AttributeSetMapping.bytes", mapping);
    }

    const SampleObjectSource& _objects;
    const std::vector<SamplePidElement>& _elements;
    const PackageWriter& _writer;
    std::vector<std::string> _keys;
    TextNumbers _global;
    // Object indexes in GUID order: the object numbers of the attribute files.
    std::vector<std::uint32_t> _order;
    // Object index -> its position in that order.
    std::vector<std::int32_t> _positions;
};

}  // namespace

void WriteSampleAttributeFiles(const SampleObjectSource& objects,
                               const std::vector<SamplePidElement>& elements, const PackageWriter& writer) {
    AttributeFilesWriter(objects, elements, writer).Write();
}

}  // namespace qzr::testing
