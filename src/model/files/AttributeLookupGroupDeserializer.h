#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/collections/OrderedMap.h"
#include "model/files/AttributeStores.h"
#include "model/ids/ElementIdentifier.h"
#include "shared/collections/StringComparer.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// The attributes of one object: name (any letter case) -> value; an absent value is a name without one.
using AttributeTable = core::OrderedMap<std::string, std::optional<std::string>, shared::IgnoreCaseHash,
                                        shared::IgnoreCaseEqual>;

// The attributes of the elements of one lookup group file. The elements of one object share its table.
class AttributeLookupGroup {
public:
    using Map = std::unordered_map<elements::ElementIdentifier, std::shared_ptr<const AttributeTable>>;

    AttributeLookupGroup() = default;
    explicit AttributeLookupGroup(Map map) : _map(std::move(map)) {}

    const Map& Elements() const { return _map; }
    // Null when the file holds nothing for the element.
    const AttributeTable* Find(const elements::ElementIdentifier& element) const;

private:
    Map _map;
};

// Reads one decompressed lookup group file in a single pass, resolving string and object numbers as it
// goes; runs on worker threads, each call on its own state.
class AttributeLookupGroupDeserializer {
public:
    // With the stores registered for the loaded model.
    static AttributeLookupGroup Deserialize(shared::Stream& stream, AttributeSource attributeSource);
    // A string or object number outside its store, a name given twice in one object (any letter case),
    // an element met twice and a malformed message all fail; objects the storage does not know are
    // dropped.
    static AttributeLookupGroup Deserialize(std::span<const std::uint8_t> bytes,
                                            AttributeSource attributeSource, const AttributeStores& stores);
};

}  // namespace qzr::model
