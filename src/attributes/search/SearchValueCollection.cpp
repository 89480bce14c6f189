/*
 * Collects the elements that carry each matched attribute value and splits them into value
 * collections, by sketch view for the 3D model and by drawing for the P&ID sheets. A builder
 * gathers hits in one map from value to HitSet; Finish shares that map out and leaves the builder
 * empty. A HitSet lists its elements and, once there are many, finds duplicates through an
 * ElementIdentifierSet, which changes between a hash table and a bit array as its numbers lie
 * close or far apart. The context is captured beforehand, because Finish takes the registry and
 * the split keys from it.
 */
#include "attributes/search/SearchValueCollection.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>

#include "base/Ascii.h"
#include "core/text/Utf8.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/schema/DrawingElement.h"

namespace qzr::attributes {

namespace {

using model::elements::ElementSource;
using model::elements::MasterElementStorage;

bool SameOwner(model::elements::ISketchViewElement* a, model::elements::ISketchViewElement* b) {
    return a == b;
}
// Goes by DrawingElement::Equals and not by address, unlike the sketch views above: drawings that
// Equals takes as one share a collection.
bool SameOwner(const model::elements::IDrawingElementStorage::Drawing& a,
               const model::elements::IDrawingElementStorage::Drawing& b) {
    return model::SerializationModel::DrawingElement::Equals(a.get(), b.get());
}

// Collections keyed by their view or drawing, in order of first use, sorted by display name at the end.
template <typename TKey>
class CollectionsByOwner {
public:
    // Searches the owners one by one. The reference holds only until the next new key, since
    // push_back may move the entries, so callers fill it at once and do not keep it.
    SearchValueCollection& For(const TKey& key, SearchMode mode) {
        for (auto& entry : _entries) {
            if (SameOwner(entry.Owner, key)) {
                return entry.Collection;
            }
        }
        _entries.push_back({key, SearchValueCollection(mode)});
        return _entries.back().Collection;
    }
    bool empty() const { return _entries.empty(); }
    // Moves the collections out of the entries, so it can be used only once per object. Names are
    // fetched once per owner and sorted with their indexes; the collections themselves move just
    // once.
    void AppendSortedTo(std::vector<SearchValueCollection>& result,
                        const std::function<std::string(const TKey&)>& displayName) {
        std::vector<std::pair<std::string, std::size_t>> order;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            order.emplace_back(displayName(_entries[i].Owner), i);
        }
        // Names that differ only in case fall back to byte order ("PUMP" before "pump"), and
        // owners with the same name stay in order of first use because the sort is stable.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return core::Utf8::CompareIgnoreCase(a.first, b.first) < 0 ||
                   (core::Utf8::CompareIgnoreCase(a.first, b.first) == 0 && a.first < b.first);
        });
        for (const auto& [name, index] : order) {
            result.push_back(std::move(_entries[index].Collection));
        }
    }

private:
    struct Entry {
        TKey Owner;
        SearchValueCollection Collection;
    };
    std::vector<Entry> _entries;
};

// Gives null for an element of another source, without a registry, or when the storage is of
// another type. Finish leaves such elements in the main collection.
model::elements::ISketchViewElement* SketchViewOf(const MasterElementStorage* registry,
                                                  const ElementIdentifier& element) {
    if (registry == nullptr || element.Source != ElementSource::Sketch) {
        return nullptr;
    }
    auto* sketches =
        dynamic_cast<model::elements::SketchElementStorage*>(registry->GetSketchElementStorage());
    return sketches != nullptr ? sketches->GetSketchView(element.Id()) : nullptr;
}

}  // namespace

// Undoes Key: the low eight bits are the source, the 32 above them the number. Going through the
// unsigned type restores negative numbers: -1 is packed as 0xFFFFFFFF and comes back as -1.
ElementIdentifier ElementIdentifierSet::FromKey(std::uint64_t key) {
    return ElementIdentifier(static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 8)),
                             static_cast<ElementSource>(key & 0xff));
}

void ElementIdentifierSet::Reserve(std::size_t count) {
    if (_dense) {
        return;
    }
    // At most half full.
    std::size_t slots = 16;
    // Doubling from 16 keeps the size a power of two, which the masks and the shift rely on: 100
    // elements ask for 200 slots and get 256.
    while (slots < count * 2) {
        slots *= 2;
    }
    if (slots > _slots.size()) {
        Grow(slots);
    }
}

void ElementIdentifierSet::Grow(std::size_t slots) {
    std::vector<std::uint64_t> old = std::move(_slots);
    _slots.assign(slots, Empty);
    // Slot keeps just the top bits of the product: 16 slots give a shift of 60, hence slots 0 to
    // 15. It must be set before the old keys are placed again.
    _shift = 64 - std::countr_zero(slots);
    const std::size_t mask = slots - 1;
    for (const std::uint64_t key : old) {
        if (key != Empty) {
            std::size_t slot = Slot(key);
            // The old keys are all different, so a free slot is enough and no key needs comparing.
            while (_slots[slot] != Empty) {
                slot = (slot + 1) & mask;
            }
            _slots[slot] = key;
        }
    }
}

// Walks on from the key's first slot and wraps round at the end. It ends because at least half the
// slots are free. The table must have slots: Contains checks that first, and InsertInTable grows
// an empty table.
std::size_t ElementIdentifierSet::Probe(std::uint64_t key) const {
    const std::size_t mask = _slots.size() - 1;
    std::size_t slot = Slot(key);
    while (_slots[slot] != key && _slots[slot] != Empty) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

bool ElementIdentifierSet::InsertInTable(std::uint64_t key) {
    // Growing comes before the look-up, since it moves the keys and would leave a found slot
    // stale. With 16 slots, the ninth element makes 18 > 16 and the table goes to 32.
    if ((_count + 1) * 2 > _slots.size()) {
        Grow(std::max<std::size_t>(16, _slots.size() * 2));
    }
    auto& slot = _slots[Probe(key)];
    if (slot == key) {
        return false;
    }
    slot = key;
    ++_count;
    return true;
}

void ElementIdentifierSet::ConsiderBits() {
    // A byte holds the bits of a number's sources; a table slot is eight bytes.
    const std::uint64_t bytes = _highestBit / BitSources + 1;
    // For example, 1024 elements in 2048 slots take 16384 bytes, so the bits replace the table
    // when the highest number is at most 16383.
    if (!_allHaveBits || _count < BitsFrom || bytes > _slots.size() * sizeof(std::uint64_t)) {
        return;
    }
    std::vector<std::uint64_t> bits(static_cast<std::size_t>(_highestBit / 64 + 1), 0);
    for (const std::uint64_t key : _slots) {
        if (key != Empty) {
            const auto bit = *Bit(FromKey(key));
            bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }
    _bits = std::move(bits);
    _slots = {};
    _shift = 64;
    _dense = true;
}

void ElementIdentifierSet::UseTable() {
    std::vector<std::uint64_t> bits = std::move(_bits);
    _bits = {};
    _dense = false;
    _slots.clear();
    _shift = 64;
    // InsertInTable counts the elements again, so the count restarts at zero. Reserve does nothing
    // for a dense set, which is why the flag is cleared above; the extra place is for the element
    // that forced the change.
    const std::size_t count = _count;
    _count = 0;
    Reserve(count + 1);
    for (std::size_t word = 0; word < bits.size(); ++word) {
        // Each step clears the lowest set bit, so the loop runs once per element. Bit 42 is number
        // 5 (42 / 8) of source 2 (42 % 8).
        for (std::uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
            const std::uint64_t bit = word * 64 + static_cast<std::uint64_t>(std::countr_zero(rest));
            InsertInTable(Key(ElementIdentifier(static_cast<std::int32_t>(bit / BitSources),
                                                static_cast<ElementSource>(bit % BitSources))));
        }
    }
}

bool ElementIdentifierSet::Insert(const ElementIdentifier& element) {
    const auto bit = Bit(element);
    if (_dense) {
        if (bit && *bit / 64 < _bits.size()) {
            auto& word = _bits[*bit / 64];
            const std::uint64_t mask = std::uint64_t{1} << (*bit % 64);
            if ((word & mask) != 0) {
                return false;
            }
            word |= mask;
            ++_count;
            _highestBit = std::max(_highestBit, *bit);
            return true;
        }
        // Bits up to a higher number while they still cost no more than a table would.
        if (bit && (*bit / BitSources + 1) <= 2 * (_count + 1) * sizeof(std::uint64_t)) {
            // With 1024 elements the limit is 2 * 1025 * 8 = 16400, so number 16399 still extends
            // the bits, while 16400 brings the table back. Doubling the array avoids a resize for
            // each rising number, and the cap still has room for every valid bit.
            constexpr auto MostWords = static_cast<std::size_t>(BitNumbers * BitSources / 64);
            _bits.resize(
                std::min(MostWords, std::max(static_cast<std::size_t>(*bit / 64 + 1), _bits.size() * 2)), 0);
            // The array now reaches the bit, so this second call ends in the branch above.
            return Insert(element);
        }
        UseTable();
    }
    if (!bit) {
        // Never set back: one element with a negative number, a number from 2^28 up or a source
        // from 8 up keeps the set in its table for good.
        _allHaveBits = false;
    } else {
        _highestBit = std::max(_highestBit, *bit);
    }
    if (!InsertInTable(Key(element))) {
        return false;
    }
    // True only when the count is a power of two, so the change to bits is weighed at 1024, 2048,
    // 4096 elements and not on each insert.
    if ((_count & (_count - 1)) == 0) {
        ConsiderBits();
    }
    return true;
}

bool ElementIdentifierSet::Contains(const ElementIdentifier& element) const {
    if (_dense) {
        const auto bit = Bit(element);
        // A bit past the end of the array means the element is absent.
        return bit && *bit / 64 < _bits.size() && (_bits[*bit / 64] >> (*bit % 64) & 1) != 0;
    }
    const std::uint64_t key = Key(element);
    return !_slots.empty() && _slots[Probe(key)] == key;
}

HitSet::HitSet(const HitSet& other)
    : _elements(other._elements),
      _index(other._index ? std::make_unique<ElementIdentifierSet>(*other._index) : nullptr) {}

HitSet& HitSet::operator=(const HitSet& other) {
    if (this != &other) {
        // The copy is made in full before anything here changes, so a failed allocation leaves
        // this set as it was.
        HitSet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A list that AddRange took over whole has no index yet and is scanned, whatever its length, until
// a later Add builds one.
bool HitSet::Contains(const ElementIdentifier& element) const {
    return _index ? _index->Contains(element)
                  : std::find(_elements.begin(), _elements.end(), element) != _elements.end();
}

void HitSet::Reserve(std::size_t count) {
    _elements.reserve(count);
    // The index is built from the elements already listed, because from then on Add asks it alone
    // about duplicates.
    if (count >= IndexFrom) {
        if (!_index) {
            _index = std::make_unique<ElementIdentifierSet>(_elements);
        }
        _index->Reserve(count);
    }
}

bool HitSet::Add(const ElementIdentifier& element) {
    // The sixteenth element brings the index (15 + 1 >= 16). A longer list taken over whole by
    // AddRange gets its index here too.
    if (!_index && _elements.size() + 1 >= IndexFrom) {
        _index = std::make_unique<ElementIdentifierSet>(_elements);
    }
    if (_index) {
        if (!_index->Insert(element)) {
            return false;
        }
    } else if (std::find(_elements.begin(), _elements.end(), element) != _elements.end()) {
        return false;
    }
    _elements.push_back(element);
    return true;
}

bool UpperOrdinalLess::operator()(std::string_view a, std::string_view b) const {
    std::size_t i = 0;
    std::size_t j = 0;
    // The common beginning of plain ASCII bytes compares equal whatever the case.
    const std::size_t common = std::min(a.size(), b.size());
    // Stopping at the first byte outside ASCII, even an equal one, leaves both positions at the
    // start of a code point for the decoding below.
    while (i < common && a[i] == b[i] && static_cast<unsigned char>(a[i]) < 0x80) {
        ++i;
    }
    j = i;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            // Plain ASCII, the common case: upper-case by table, no decoding.
            const char32_t ua = base::Ascii::Upper(static_cast<char>(ca));
            const char32_t ub = base::Ascii::Upper(static_cast<char>(cb));
            if (ua != ub) {
                return ua < ub;
            }
            ++i;
            ++j;
            continue;
        }
        // Also reached when only one side is ASCII, so both are compared as upper-case code
        // points.
        const auto da = core::Utf8::Decode(a, i);
        const auto db = core::Utf8::Decode(b, j);
        const char32_t ua = core::Utf8::ToUpperInvariant(da.codePoint);
        const char32_t ub = core::Utf8::ToUpperInvariant(db.codePoint);
        if (ua != ub) {
            return ua < ub;
        }
        // At least one byte is passed, so a decoded length of zero cannot hold the loop up.
        i += std::max<std::size_t>(da.length, 1);
        j += std::max<std::size_t>(db.length, 1);
    }
    // Everything compared was equal, so the text that ended first goes first: "P-1" before "P-10".
    // For "p-1" and "P-1" both directions give false, which makes them one key in the map.
    return i >= a.size() && j < b.size();
}

// A value that itself reads like EmptyAttributeKey, in any letter case, shares the entry of the
// empty values. The result may point into the argument, which must outlive it.
std::string_view SearchValueKey(std::string_view attributeValue) {
    return attributeValue.empty() ? DefaultSearchValueCollectionBuilder::EmptyAttributeKey : attributeValue;
}

SearchValueCollection::SearchValueCollection(SearchMode usedSearchMode) : _usedSearchMode(usedSearchMode) {
    if (usedSearchMode == SearchMode::Loose) {
        SetTextColor(math::types::Color32(200, 200, 200, 0));
    }
}

void SearchValueCollection::SetTextColor(const std::optional<math::types::Color32>& color) {
    _textColor = color;
    if (!color) {
        _textColorHex.reset();
        return;
    }
    // The number sign, six digits and the terminator fill the eight characters when each channel
    // is a byte. A channel of 200 is written C8.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color->r, color->g, color->b);
    _textColorHex = hex;
}

// Takes the value as it is: an empty one is not listed under EmptyAttributeKey as in the builders.
// The reference survives the adding of other values, but not the removal of its own.
HitSet& SearchValueCollection::operator[](std::string_view value) {
    auto it = _values.lower_bound(value);
    if (it == _values.end() || _values.key_comp()(value, it->first)) {
        it = _values.emplace_hint(it, std::string(value), HitSet());
    }
    return it->second;
}

const HitSet* SearchValueCollection::Find(std::string_view value) const {
    const auto it = _values.find(value);
    return it == _values.end() ? nullptr : &it->second;
}

bool SearchValueCollection::Remove(std::string_view value) {
    const auto it = _values.find(value);
    if (it == _values.end()) {
        return false;
    }
    _values.erase(it);
    return true;
}

// An element hit by two values appears twice, since the lists are joined without a check for
// duplicates.
std::vector<ElementIdentifier> SearchValueCollection::GetMergedIds() const {
    std::vector<ElementIdentifier> ids;
    for (const auto& [value, hits] : _values) {
        ids.insert(ids.end(), hits.begin(), hits.end());
    }
    return ids;
}

namespace {

HitSet& Entry(SearchValueCollection::Map& map, std::string_view attributeValue) {
    const std::string_view key = SearchValueKey(attributeValue);
    // One descent: the first entry not before the key is the key's own, or where it goes.
    auto it = map.lower_bound(key);
    if (it == map.end() || map.key_comp()(key, it->first)) {
        it = map.emplace_hint(it, std::string(key), HitSet());
    }
    return it->second;
}

HitSet* TryEntry(SearchValueCollection::Map& map, std::string_view attributeValue) {
    const auto it = map.find(SearchValueKey(attributeValue));
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// The split keys are gathered into the context, but the registry stays a bare pointer, so the
// storage must outlive every builder that uses it. A manager that is not there adds no keys.
std::shared_ptr<const SearchCollectionContext> SearchCollectionContext::Capture(
    const SearchServices& services) {
    auto context = std::make_shared<SearchCollectionContext>();
    context->Registry = services.Elements();
    if (const auto* changeable = services.ChangeableAttributes()) {
        for (const auto& key : (*changeable)[AttributeSource::Default].AttributeKeys()) {
            context->SketchSplitKeys.insert(key);
        }
    }
    if (auto* keys = services.Keys()) {
        if (const auto& custom = (*keys)[AttributeSource::Default].GetCustomAttributeStore()) {
            for (const auto& attribute : custom->GetCustomAttributes()) {
                context->SketchSplitKeys.insert(attribute->Definition().Name);
            }
        }
    }
    return context;
}

// The context is never left null, because Finish reads through it without a check.
DefaultSearchValueCollectionBuilder::DefaultSearchValueCollectionBuilder(
    SearchMode usedSearchMode, std::string attributeKey,
    std::shared_ptr<const SearchCollectionContext> context)
    : _attributeKey(std::move(attributeKey)),
      _usedSearchMode(usedSearchMode),
      _context(context ? std::move(context) : std::make_shared<const SearchCollectionContext>()) {}

HitSet& DefaultSearchValueCollectionBuilder::GetOrCreateSearchValueCollectionEntry(
    std::string_view attributeValue) {
    return Entry(_searchCollection, attributeValue);
}

HitSet* DefaultSearchValueCollectionBuilder::TryGetSearchValueCollectionEntry(
    std::string_view attributeValue) {
    return TryEntry(_searchCollection, attributeValue);
}

std::vector<SearchValueCollection> DefaultSearchValueCollectionBuilder::Finish() {
    SearchValueCollection main(_usedSearchMode);
    const bool splitBySketchView = _context->SketchSplitKeys.contains(_attributeKey);
    std::vector<SearchValueCollection> result;
    if (!splitBySketchView) {
        main.SetValues(std::move(_searchCollection));
        // A map that was moved from has no promised content; clearing it makes the builder empty
        // for certain.
        _searchCollection.clear();
        result.push_back(std::move(main));
        return result;
    }
    CollectionsByOwner<model::elements::ISketchViewElement*> views;
    const auto* registry = _context->Registry;
    // If a value hits one element in view A, one in view B and one without a view, the value ends
    // up in three collections with one element each.
    for (auto& [value, hits] : _searchCollection) {
        const bool anySketch = splitBySketchView && std::any_of(hits.begin(), hits.end(), [&](const auto& e) {
                                   return SketchViewOf(registry, e) != nullptr;
                               });
        if (!anySketch) {
            // Each value is new to main here, so hits in ascending order are taken over in one go.
            // A value without hits also keeps its empty entry this way.
            main[value].AddRange(hits);
            continue;
        }
        for (const auto& element : hits) {
            auto* view = SketchViewOf(registry, element);
            (view != nullptr ? views.For(view, _usedSearchMode) : main)[value].Add(element);
        }
    }
    // The main collection comes first and is there even when every hit went to a view, so the
    // result is never empty.
    result.push_back(std::move(main));
    views.AppendSortedTo(
        result, [](model::elements::ISketchViewElement* const& view) { return view->DisplayName(); });
    _searchCollection.clear();
    return result;
}

SorviPidSearchValueCollectionBuilder::SorviPidSearchValueCollectionBuilder(
    SearchMode usedSearchMode, std::shared_ptr<const SearchCollectionContext> context)
    : _usedSearchMode(usedSearchMode),
      _context(context ? std::move(context) : std::make_shared<const SearchCollectionContext>()) {}

HitSet& SorviPidSearchValueCollectionBuilder::GetOrCreateSearchValueCollectionEntry(
    std::string_view attributeValue) {
    return Entry(_searchCollection, attributeValue);
}

HitSet* SorviPidSearchValueCollectionBuilder::TryGetSearchValueCollectionEntry(
    std::string_view attributeValue) {
    return TryEntry(_searchCollection, attributeValue);
}

// Unlike the 3D builder, there is no main collection: elements are placed one by one, and a value
// without hits disappears.
std::vector<SearchValueCollection> SorviPidSearchValueCollectionBuilder::Finish() {
    using Drawing = model::elements::IDrawingElementStorage::Drawing;
    CollectionsByOwner<Drawing> drawings;
    const auto* registry = _context->Registry;
    for (auto& [value, hits] : _searchCollection) {
        for (const auto& element : hits) {
            // Without a registry the drawing is null; its collection is then sorted under an empty
            // name.
            Drawing drawing = registry != nullptr ? registry->GetSorviPid(element) : nullptr;
            drawings.For(drawing, _usedSearchMode)[value].Add(element);
        }
    }
    _searchCollection.clear();
    std::vector<SearchValueCollection> result;
    // With no hits at all, callers still get one collection, without values, that carries the
    // search mode.
    if (drawings.empty()) {
        result.emplace_back(_usedSearchMode);
        return result;
    }
    drawings.AppendSortedTo(result, [](const Drawing& drawing) {
        return drawing ? drawing->DisplayName.value_or(std::string()) : std::string();
    });
    return result;
}

}  // namespace qzr::attributes
