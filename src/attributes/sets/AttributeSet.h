#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/sets/ElementListView.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::attributes {

// An attribute value as the files hold it: a text, or none.
using AttributeValue = std::optional<std::string>;

// Attribute values compared exactly or ignoring case (ordinal, invariant case mapping); none equals none.
struct AttributeValueHash {
    bool IgnoreCase = true;
    std::size_t operator()(const AttributeValue& value) const;
};
struct AttributeValueEqual {
    bool IgnoreCase = true;
    bool operator()(const AttributeValue& a, const AttributeValue& b) const;
};

// The value side of an attribute set: each value to the elements that have it. Some makers compute the
// answers when asked, so the lists asked for by value come back as copies; a walk over every entry reads
// each list in place, valid during its call only.
class IAttributeValueMap {
public:
    virtual ~IAttributeValueMap() = default;
    virtual bool ContainsKey(const AttributeValue& value) const = 0;
    virtual bool TryGetValue(const AttributeValue& value, ElementList& elements) const = 0;
    // A value the map does not hold: base::KeyNotFoundError, unless the map says otherwise.
    virtual ElementList At(const AttributeValue& value) const = 0;
    virtual std::vector<AttributeValue> Keys() const = 0;
    virtual std::size_t Count() const = 0;
    // Every (value, elements) entry in the map's order.
    virtual void ForEach(const std::function<void(const AttributeValue&, ElementListView)>& visit) const = 0;
};

// The stored map: entries in the order they were added, values compared as its maker chose. The
// index is an open table of entry positions with a part of each value's hash beside them, so that a
// lookup mostly touches one slot and the one entry it finds; every value is stored once, in its entry.
// The lists of appended values lie one after another in one buffer of the whole map (an entry holds where
// its list begins and how long it is), so that reading a set of many values costs no allocation a value;
// a list handed in whole, or asked for to be changed, is a list of its own.
class AttributeValueDictionary final : public IAttributeValueMap {
public:
    explicit AttributeValueDictionary(bool ignoreCase = true);

    bool IgnoreCase() const { return _hash.IgnoreCase; }
    // The list of the value, to be changed, made empty when missing.
    ElementList& operator[](const AttributeValue& value);
    // The list of the value, read in place; none when missing.
    std::optional<ElementListView> Find(const AttributeValue& value) const;
    // False (and nothing changed) when the value is already there.
    bool Add(const AttributeValue& value, ElementList elements);
    bool Add(AttributeValue&& value, ElementList elements);
    // Adds the values in their order as Add adds them one by one, with the slots of the next ones
    // fetched from memory while one is added: the position of the first value already there (those
    // before it are added, the rest not), or none.
    std::optional<std::size_t> AddAll(std::vector<std::pair<AttributeValue, ElementList>>&& values);
    // Keeps a value at the end without looking it up: a reader's values arrive one by one and are
    // indexed together by IndexAppended, their hashes worked out on several threads and the slots of
    // the next ones fetched from memory while one is indexed. Until then they are not found, counted or
    // visited; any other change indexes them first.
    void Append(AttributeValue&& value, ElementListView elements);
    // Indexes the values appended since the last call in their order, as Add adds them one by one: the
    // first value that is already there (it and those appended after it are dropped), or none.
    std::optional<AttributeValue> IndexAppended();
    bool Remove(const AttributeValue& value);
    void Reserve(std::size_t count);
    // Room for this many elements in the lists of the values appended next.
    void ReserveAppendedElements(std::size_t count);

    bool ContainsKey(const AttributeValue& value) const override { return Find(value).has_value(); }
    bool TryGetValue(const AttributeValue& value, ElementList& elements) const override;
    ElementList At(const AttributeValue& value) const override;
    std::vector<AttributeValue> Keys() const override;
    std::size_t Count() const override { return _count; }
    void ForEach(const std::function<void(const AttributeValue&, ElementListView)>& visit) const override;
    // What ForEach does, with the visitor called directly.
    template <typename Visitor>
    void Visit(Visitor&& visit) const {
        for (std::size_t i = 0; i < _indexedEntries; ++i) {
            if (!_entries[i].Removed()) {
                visit(_entries[i].Value, ElementsOf(_entries[i]));
            }
        }
    }

private:
    // Where an entry's elements are: `Size` of them from `Begin` in the shared buffer, or, when `Size` is
    // `OwnList`, the list at `Begin` among the lists of their own. 56 bytes an entry.
    struct Entry {
        AttributeValue Value;
        std::size_t Hash = 0;
        std::uint32_t Begin = 0;
        std::uint32_t Size = 0;
        bool Own() const { return Size == OwnList; }
        bool Removed() const { return Size == RemovedEntry; }
    };
    static constexpr std::uint32_t OwnList = 0xffff'ffffU;
    static constexpr std::uint32_t RemovedEntry = 0xffff'fffeU;
    // An entry's position plus one (0: a free slot, Tombstone: a removed entry's) and the hash's high bits.
    struct Slot {
        std::uint32_t Position = 0;
        std::uint32_t Mark = 0;
    };
    static constexpr std::uint32_t Tombstone = 0xffff'ffffU;

    // The slot of the value, or of where it would go (the first tombstone met on the way, if any).
    std::size_t Probe(const AttributeValue& value, std::size_t hash, bool& found) const;
    void Grow(std::size_t slots);
    template <typename V>
    bool Insert(V&& value, ElementList& elements);
    Entry OwnEntry(AttributeValue&& value, ElementList&& elements, std::size_t hash);
    ElementListView ElementsOf(const Entry& entry) const {
        return entry.Own() ? ElementListView(_ownLists[entry.Begin])
                           : ElementListView(_elements.data() + entry.Begin, entry.Size);
    }

    std::vector<Entry> _entries;
    // The lists of the appended values, one after another.
    ElementList _elements;
    std::vector<ElementList> _ownLists;
    // Entries from here on are appended and not yet indexed.
    std::size_t _indexedEntries = 0;
    std::vector<Slot> _slots;
    std::size_t _count = 0;
    std::size_t _used = 0;  // slots holding an entry or a tombstone
    AttributeValueHash _hash;
    AttributeValueEqual _equal;
};

// Every (value, elements) entry of the map in its order: a stored dictionary's called directly, any other
// map's through its ForEach.
template <typename Visitor>
void VisitEntries(const IAttributeValueMap& values, Visitor&& visit) {
    if (const auto* dictionary = dynamic_cast<const AttributeValueDictionary*>(&values)) {
        dictionary->Visit(visit);
    } else {
        values.ForEach(visit);
    }
}

// The inverted index of one attribute: each value to the elements that have it.
class IAttributeSet {
public:
    virtual ~IAttributeSet() = default;
    virtual const std::string& Key() const = 0;
    virtual const IAttributeValueMap& AttributeValueIds() const = 0;
};

// A set read from a file or handed in whole.
class AttributeSet final : public IAttributeSet {
public:
    AttributeSet(std::string key, std::shared_ptr<IAttributeValueMap> attributeValueIds);
    AttributeSet(std::string key, AttributeValueDictionary attributeValueIds);

    const std::string& Key() const override { return _key; }
    void SetKey(std::string key) { _key = std::move(key); }
    const IAttributeValueMap& AttributeValueIds() const override { return *_attributeValueIds; }
    void SetAttributeValueIds(std::shared_ptr<IAttributeValueMap> map) {
        _attributeValueIds = std::move(map);
    }
    // The stored dictionary, when the set holds one (null for computed maps).
    AttributeValueDictionary* Dictionary() {
        return dynamic_cast<AttributeValueDictionary*>(_attributeValueIds.get());
    }

private:
    std::string _key;
    std::shared_ptr<IAttributeValueMap> _attributeValueIds;
};

// The values of a calculated custom attribute when the set was made (compared case-sensitively).
class CalculatedCustomAttributeSet final : public IAttributeSet {
public:
    CalculatedCustomAttributeSet(std::string key, const ICustomAttribute& attribute);
    const std::string& Key() const override { return _key; }
    const IAttributeValueMap& AttributeValueIds() const override { return _attributeValueIds; }

private:
    std::string _key;
    AttributeValueDictionary _attributeValueIds{false};
};

}  // namespace qzr::attributes
