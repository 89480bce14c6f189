/*
 * Maps attribute values to lists of elements, keeping insertion order in `_entries` and looking
 * values up through an open-addressed table, `_slots`, that stores entry positions. Values come in
 * one by one or in bulk with their own lists, or through `Append`, which only queues them until
 * `IndexAppended` hashes them and enters them in the table. Changes made by value run that step
 * first, while the const lookups and walks see only the indexed entries. All paths that search or
 * fill the table rely on it having a power-of-two size and at most half its slots used. The set
 * classes at the end wrap such a map together with a key.
 */
#include "attributes/sets/AttributeSet.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/collections/Slices.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

std::size_t AttributeValueHash::operator()(const AttributeValue& value) const {
    if (!value) {
        // A missing value has one fixed hash, so two missing values, which compare equal, also
        // hash alike.
        return 0x9e3779b9U;
    }
    return IgnoreCase ? shared::IgnoreCaseHash()(*value) : std::hash<std::string>()(*value);
}

bool AttributeValueEqual::operator()(const AttributeValue& a, const AttributeValue& b) const {
    if (!a || !b) {
        return !a && !b;
    }
    return IgnoreCase ? shared::IgnoreCaseEqual()(*a, *b) : *a == *b;
}

AttributeValueDictionary::AttributeValueDictionary(bool ignoreCase) : _hash{ignoreCase}, _equal{ignoreCase} {}

namespace {
// Setting the lowest bit makes hashes that differ only there share a mark, so a matching mark is a
// hint and the value itself must still be compared.
std::uint32_t MarkOf(std::size_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 1U;
}
// The hash's low bits pick the slot; spread first, as string hashes may leave them poor.
std::size_t SlotOf(std::size_t hash, std::size_t mask) {
    return (hash * 0x9E37'79B9'7F4A'7C15ULL >> 17) & mask;
}
}  // namespace

// Needs a non-empty table with at least one free slot: the mask comes from the size, and the loop
// ends only at a match or a free slot. Callers check `_count` or grow the table first.
std::size_t AttributeValueDictionary::Probe(const AttributeValue& value, std::size_t hash,
                                            bool& found) const {
    found = false;
    const std::size_t mask = _slots.size() - 1;
    const std::uint32_t mark = MarkOf(hash);
    std::size_t free = _slots.size();
    for (std::size_t at = SlotOf(hash, mask);; at = (at + 1) & mask) {
        const Slot& slot = _slots[at];
        if (slot.Position == 0) {
            return free != _slots.size() ? free : at;
        }
        if (slot.Position == Tombstone) {
            // The first tombstone is remembered but the search goes on, since the value may lie
            // further along the same run of slots.
            if (free == _slots.size()) {
                free = at;
            }
        } else if (slot.Mark == mark && _equal(_entries[slot.Position - 1].Value, value)) {
            found = true;
            return at;
        }
    }
}

// Rebuilds the table from the stored hashes, so no text is hashed again. Tombstones vanish,
// leaving `_used` equal to `_count`. Appended entries not yet indexed are left out. The size is a
// power of two, as the masks require: a request for 36 slots gives 64.
void AttributeValueDictionary::Grow(std::size_t slots) {
    std::size_t size = 16;
    while (size < slots) {
        size *= 2;
    }
    _slots.assign(size, Slot{});
    _used = 0;
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < _indexedEntries; ++i) {
        if (_entries[i].Removed()) {
            continue;
        }
        const std::size_t hash = _entries[i].Hash;
        std::size_t at = SlotOf(hash, mask);
        // Indexed entries are already distinct, so any free slot will do and no values are
        // compared.
        while (_slots[at].Position != 0) {
            at = (at + 1) & mask;
        }
        _slots[at] = Slot{static_cast<std::uint32_t>(i + 1), MarkOf(hash)};
        ++_used;
    }
}

// Leaves both arguments untouched when the value is already there; otherwise the list is moved
// into the map.
template <typename V>
bool AttributeValueDictionary::Insert(V&& value, ElementList& elements) {
    IndexAppended();
    // At most half the slots in use, tombstones counted.
    if ((_used + 1) * 2 > _slots.size()) {
        // Sized by live entries, not by used slots. With 16 slots and 8 live entries, a ninth asks
        // for 36 and gets 64; with 1 live entry and 7 tombstones it asks for 16, so the table
        // keeps its size and only sheds the tombstones.
        Grow(std::max<std::size_t>(16, (_count + 1) * 4));
    }
    const std::size_t hash = _hash(value);
    bool found = false;
    const std::size_t at = Probe(value, hash, found);
    if (found) {
        return false;
    }
    // A slot holds the position plus one, which must stay below the tombstone mark. Removed
    // entries count too, because they keep their place in `_entries`.
    if (_entries.size() >= Tombstone - 1) {
        throw base::InvalidOperationError("An attribute set holds too many values");
    }
    // A reused tombstone is already counted in `_used`.
    if (_slots[at].Position == 0) {
        ++_used;
    }
    _entries.push_back(OwnEntry(AttributeValue(std::forward<V>(value)), std::move(elements), hash));
    _indexedEntries = _entries.size();
    _slots[at] = Slot{static_cast<std::uint32_t>(_entries.size()), MarkOf(hash)};
    ++_count;
    return true;
}

// For such an entry `Begin` is an index into `_ownLists`, not an offset into the shared buffer.
AttributeValueDictionary::Entry AttributeValueDictionary::OwnEntry(AttributeValue&& value,
                                                                   ElementList&& elements, std::size_t hash) {
    _ownLists.push_back(std::move(elements));
    return Entry{std::move(value), hash, static_cast<std::uint32_t>(_ownLists.size() - 1), OwnList};
}

// The reference points into `_ownLists`, so it may dangle once another list is added there.
ElementList& AttributeValueDictionary::operator[](const AttributeValue& value) {
    IndexAppended();
    if (_count != 0) {
        bool found = false;
        const std::size_t at = Probe(value, _hash(value), found);
        if (found) {
            Entry& entry = _entries[_slots[at].Position - 1];
            if (!entry.Own()) {
                // Its list leaves the shared buffer (where its place stays unused) to be changed alone.
                const ElementListView elements = ElementsOf(entry);
                _ownLists.push_back(elements.ToList());
                entry.Begin = static_cast<std::uint32_t>(_ownLists.size() - 1);
                entry.Size = OwnList;
            }
            return _ownLists[entry.Begin];
        }
    }
    ElementList none;
    Insert(value, none);
    // The lookup above failed, so `Insert` has just added the value as the last entry, with a list
    // of its own.
    return _ownLists[_entries.back().Begin];
}

std::optional<ElementListView> AttributeValueDictionary::Find(const AttributeValue& value) const {
    // A map that never held anything may have no slots at all, which `Probe` cannot handle.
    if (_count == 0) {
        return std::nullopt;
    }
    bool found = false;
    const std::size_t at = Probe(value, _hash(value), found);
    if (!found) {
        return std::nullopt;
    }
    return ElementsOf(_entries[_slots[at].Position - 1]);
}

bool AttributeValueDictionary::Add(const AttributeValue& value, ElementList elements) {
    return Insert(value, elements);
}

bool AttributeValueDictionary::Add(AttributeValue&& value, ElementList elements) {
    return Insert(std::move(value), elements);
}

std::optional<std::size_t> AttributeValueDictionary::AddAll(
    std::vector<std::pair<AttributeValue, ElementList>>&& values) {
    IndexAppended();
    Reserve(_count + values.size());
    // `Reserve` counts live entries only; this check includes tombstones. The table then has room
    // for all the values, so `mask` stays valid throughout the loop.
    if ((_used + values.size()) * 2 > _slots.size()) {
        Grow((_count + values.size()) * 2);
    }
    std::vector<std::size_t> hashes(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        hashes[i] = _hash(values[i].first);
    }
    constexpr std::size_t Ahead = 16;
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i + Ahead < values.size()) {
            __builtin_prefetch(&_slots[SlotOf(hashes[i + Ahead], mask)]);
        }
        bool found = false;
        const std::size_t at = Probe(values[i].first, hashes[i], found);
        if (found) {
            // This value and the later ones have not been moved from and remain in the caller's
            // vector.
            return i;
        }
        if (_slots[at].Position == 0) {
            ++_used;
        }
        _entries.push_back(OwnEntry(std::move(values[i].first), std::move(values[i].second), hashes[i]));
        _indexedEntries = _entries.size();
        _slots[at] = Slot{static_cast<std::uint32_t>(_entries.size()), MarkOf(hashes[i])};
        ++_count;
    }
    return std::nullopt;
}

// The hash is left at 0 and duplicates go unnoticed until `IndexAppended`. Growing `_elements` may
// move the buffer, so views of shared lists obtained earlier must not be used afterwards.
void AttributeValueDictionary::Append(AttributeValue&& value, ElementListView elements) {
    // The buffer's positions and a list's length are numbered in 32 bits, the top two lengths being marks.
    const std::size_t begin = _elements.size();
    if (_entries.size() >= Tombstone - 1 || elements.size() >= RemovedEntry ||
        begin + elements.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw base::InvalidOperationError("An attribute set holds too many values");
    }
    _elements.insert(_elements.end(), elements.begin(), elements.end());
    _entries.push_back(Entry{std::move(value), 0, static_cast<std::uint32_t>(begin),
                             static_cast<std::uint32_t>(elements.size())});
}

std::optional<AttributeValue> AttributeValueDictionary::IndexAppended() {
    const std::size_t first = _indexedEntries;
    const std::size_t count = _entries.size() - first;
    if (count == 0) {
        return std::nullopt;
    }
    // The hashes first, a slice of the values on each of a few threads when there are many. What stops a
    // slice (memory, for a long text's upper case) is raised again here.
    shared::Slices(count, std::size_t{1} << 14)
        .Run([this, first](std::size_t, std::size_t from, std::size_t to) {
            for (std::size_t i = first + from; i < first + to; ++i) {
                _entries[i].Hash = _hash(_entries[i].Value);
            }
        });
    // Growing before the loop enters only the entries indexed so far and keeps `mask` fixed while
    // the new ones are added.
    if ((_used + count) * 2 > _slots.size()) {
        Grow((_count + count) * 2);
    }
    constexpr std::size_t Ahead = 16;
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = first; i < _entries.size(); ++i) {
        if (i + Ahead < _entries.size()) {
            __builtin_prefetch(&_slots[SlotOf(_entries[i + Ahead].Hash, mask)]);
        }
        const std::size_t hash = _entries[i].Hash;
        bool found = false;
        const std::size_t at = Probe(_entries[i].Value, hash, found);
        if (found) {
            AttributeValue twice = std::move(_entries[i].Value);
            // The appended entries' lists are the buffer's last ones, in their order.
            _elements.resize(_entries[i].Begin);
            _entries.resize(i);
            _indexedEntries = i;
            return twice;
        }
        if (_slots[at].Position == 0) {
            ++_used;
        }
        _slots[at] = Slot{static_cast<std::uint32_t>(i + 1), MarkOf(hash)};
        ++_count;
        // Probe compares with indexed entries only.
        _indexedEntries = i + 1;
    }
    return std::nullopt;
}

bool AttributeValueDictionary::Remove(const AttributeValue& value) {
    IndexAppended();
    if (_count == 0) {
        return false;
    }
    bool found = false;
    const std::size_t at = Probe(value, _hash(value), found);
    if (!found) {
        return false;
    }
    auto& entry = _entries[_slots[at].Position - 1];
    // Must be tested before `Size` is overwritten, as that field also tells whether the list is
    // the entry's own.
    if (entry.Own()) {
        _ownLists[entry.Begin] = {};
    }
    // The entry stays in place, because erasing it would shift the positions stored in other
    // slots. Adding the value again makes a new entry at the end.
    entry.Size = RemovedEntry;
    // A tombstone rather than a free slot, so that searches for values placed beyond it do not
    // stop here. `_used` therefore stays as it is.
    _slots[at].Position = Tombstone;
    --_count;
    return true;
}

void AttributeValueDictionary::Reserve(std::size_t count) {
    _entries.reserve(std::max(count, _entries.size()));
    // As at most half the slots are used, passing this test means `count` exceeds `_used`, so the
    // new table also fits the present entries. `Reserve(100)` on an empty map gives 256 slots.
    if (count * 2 > _slots.size()) {
        Grow(count * 2);
    }
}

void AttributeValueDictionary::ReserveAppendedElements(std::size_t count) {
    _elements.reserve(_elements.size() + count);
}

bool AttributeValueDictionary::TryGetValue(const AttributeValue& value, ElementList& elements) const {
    const auto found = Find(value);
    if (!found) {
        return false;
    }
    elements = found->ToList();
    return true;
}

ElementList AttributeValueDictionary::At(const AttributeValue& value) const {
    const auto found = Find(value);
    if (!found) {
        throw base::KeyNotFoundError("The given key '" + value.value_or("null") +
                                     "' was not present in the dictionary.");
    }
    return found->ToList();
}

// In order of addition, without removed entries or those still waiting to be indexed.
std::vector<AttributeValue> AttributeValueDictionary::Keys() const {
    std::vector<AttributeValue> keys;
    keys.reserve(_count);
    for (std::size_t i = 0; i < _indexedEntries; ++i) {
        if (!_entries[i].Removed()) {
            keys.push_back(_entries[i].Value);
        }
    }
    return keys;
}

void AttributeValueDictionary::ForEach(
    const std::function<void(const AttributeValue&, ElementListView)>& visit) const {
    Visit(visit);
}

AttributeSet::AttributeSet(std::string key, std::shared_ptr<IAttributeValueMap> attributeValueIds)
    : _key(std::move(key)), _attributeValueIds(std::move(attributeValueIds)) {
    // `AttributeValueIds` dereferences the pointer unchecked, so a null map is replaced by an
    // empty dictionary, which ignores case by default.
    if (!_attributeValueIds) {
        _attributeValueIds = std::make_shared<AttributeValueDictionary>();
    }
}

AttributeSet::AttributeSet(std::string key, AttributeValueDictionary attributeValueIds)
    : _key(std::move(key)),
      _attributeValueIds(std::make_shared<AttributeValueDictionary>(std::move(attributeValueIds))) {}

// The values are taken once, here, and later changes to the attribute do not reach the set.
// Without values the set stays empty.
CalculatedCustomAttributeSet::CalculatedCustomAttributeSet(std::string key, const ICustomAttribute& attribute)
    : _key(std::move(key)) {
    if (auto values = attribute.GetAttributeValues()) {
        for (auto& [value, elements] : *values) {
            // The result is ignored: of two equal values the first keeps its list.
            _attributeValueIds.Add(value, std::move(elements));
        }
    }
}

}  // namespace qzr::attributes
