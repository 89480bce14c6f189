#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/search/SearchServices.h"
#include "math/types/Color32.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::attributes {

// A set of element identifiers in one open-addressed table of packed keys: hits come by the hundred
// thousand, and a node per element would cost more than the elements themselves. A set that holds a
// good share of the numbers up to its highest one keeps a bit per number and source instead, which costs
// no more memory than the table and no hashing.
class ElementIdentifierSet {
public:
    ElementIdentifierSet() = default;
    template <typename Range>
    explicit ElementIdentifierSet(const Range& elements) {
        Reserve(std::size(elements));
        for (const auto& element : elements) {
            Insert(element);
        }
    }

    // True when the element was not in the set yet.
    bool Insert(const ElementIdentifier& element);
    bool Contains(const ElementIdentifier& element) const;
    void Reserve(std::size_t count);
    std::size_t size() const { return _count; }
    // Whether the set keeps bits rather than its table now.
    bool UsesBits() const { return _dense; }
    // Asks memory for the slot where the element's look-up begins, ahead of the look-up.
    void Prefetch(const ElementIdentifier& element) const {
        if (_dense) {
            if (const auto bit = Bit(element); bit && *bit / 64 < _bits.size()) {
                __builtin_prefetch(&_bits[*bit / 64]);
            }
        } else if (!_slots.empty()) {
            __builtin_prefetch(&_slots[Slot(Key(element))]);
        }
    }

private:
    static constexpr std::uint64_t Empty = ~std::uint64_t{0};
    // Sources below this have their bits, numbers below the limit: 2^28 numbers of 8 sources are 256 MB
    // at most, and a set only takes bits when its table would cost as much.
    static constexpr std::uint64_t BitSources = 8;
    static constexpr std::int64_t BitNumbers = std::int64_t{1} << 28;
    // Sets smaller than this keep their table.
    static constexpr std::size_t BitsFrom = 1024;

    static std::uint64_t Key(const ElementIdentifier& element) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(element.Id())) << 8) |
               static_cast<std::uint64_t>(element.Source);
    }
    static ElementIdentifier FromKey(std::uint64_t key);
    static std::optional<std::uint64_t> Bit(const ElementIdentifier& element) {
        const auto source = static_cast<std::uint64_t>(element.Source);
        if (element.Id() < 0 || element.Id() >= BitNumbers || source >= BitSources) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(element.Id()) * BitSources + source;
    }
    std::size_t Slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> _shift);
    }
    // The slot that holds the key, or the free one where it would go.
    std::size_t Probe(std::uint64_t key) const;
    void Grow(std::size_t slots);
    bool InsertInTable(std::uint64_t key);
    // Bits once they cost no more than the table; the table again when an element falls outside them.
    void ConsiderBits();
    void UseTable();

    std::vector<std::uint64_t> _slots;
    std::vector<std::uint64_t> _bits;
    std::size_t _count = 0;
    int _shift = 64;
    bool _dense = false;
    // Whether every element so far has a bit, and the highest bit among them.
    bool _allHaveBits = true;
    std::uint64_t _highestBit = 0;
};

// Elements hit by one value, each once, enumerated in the order they were first added.
class HitSet {
public:
    HitSet() = default;
    HitSet(const HitSet& other);
    HitSet& operator=(const HitSet& other);
    HitSet(HitSet&&) noexcept = default;
    HitSet& operator=(HitSet&&) noexcept = default;

    bool Add(const ElementIdentifier& element);
    template <typename Range>
    void AddRange(const Range& elements) {
        if constexpr (std::ranges::sized_range<const Range>) {
            // A value's elements as a set lists them, in ascending order and so each once, are taken as
            // they are; the index comes with the first element added after them.
            if (_elements.empty() && !_index && StrictlyAscending(elements)) {
                _elements.assign(std::ranges::begin(elements), std::ranges::end(elements));
                return;
            }
            Reserve(_elements.size() + static_cast<std::size_t>(std::ranges::size(elements)));
        }
        if constexpr (std::ranges::random_access_range<const Range> &&
                      std::ranges::sized_range<const Range>) {
            // The index slots of the elements a few places on are fetched while one is added.
            constexpr std::size_t Ahead = 16;
            const auto count = static_cast<std::size_t>(std::ranges::size(elements));
            const auto first = std::ranges::begin(elements);
            for (std::size_t i = 0; i < count; ++i) {
                if (_index && i + Ahead < count) {
                    _index->Prefetch(first[static_cast<std::ptrdiff_t>(i + Ahead)]);
                }
                Add(first[static_cast<std::ptrdiff_t>(i)]);
            }
        } else {
            for (const auto& element : elements) {
                Add(element);
            }
        }
    }
    // Room for this many elements in all.
    void Reserve(std::size_t count);
    bool Contains(const ElementIdentifier& element) const;
    std::size_t size() const { return _elements.size(); }
    bool empty() const { return _elements.empty(); }
    auto begin() const { return _elements.begin(); }
    auto end() const { return _elements.end(); }
    const std::vector<ElementIdentifier>& Elements() const { return _elements; }

private:
    // Most values are held by a few elements: those are checked in the list; an index is made only for
    // values with many.
    static constexpr std::size_t IndexFrom = 16;

    template <typename Range>
    static bool StrictlyAscending(const Range& elements) {
        auto it = std::ranges::begin(elements);
        const auto end = std::ranges::end(elements);
        if (it == end) {
            return true;
        }
        for (auto previous = it++; it != end; previous = it++) {
            if (!(Order(*previous) < Order(*it))) {
                return false;
            }
        }
        return true;
    }
    static std::pair<std::int32_t, int> Order(const ElementIdentifier& element) {
        return {element.Id(), static_cast<int>(element.Source)};
    }

    std::vector<ElementIdentifier> _elements;
    std::unique_ptr<ElementIdentifierSet> _index;
};

// Orders texts ordinal ignoring case: code point by code point on the upper-case form.
struct UpperOrdinalLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// Matching attribute values, each to the elements that carry it; values that differ only in letter case
// are one value (the spelling added first stays).
class SearchValueCollection {
public:
    using Map = std::map<std::string, HitSet, UpperOrdinalLess>;

    explicit SearchValueCollection(SearchMode usedSearchMode);

    SearchMode UsedSearchMode() const { return _usedSearchMode; }
    const std::optional<math::types::Color32>& TextColor() const { return _textColor; }
    void SetTextColor(const std::optional<math::types::Color32>& color);
    const std::optional<std::string>& TextColorHex() const { return _textColorHex; }
    bool HasOverflown = false;
    std::int32_t OverflowBorder = 0;

    // The set of the value, made empty when missing.
    HitSet& operator[](std::string_view value);
    const HitSet* Find(std::string_view value) const;
    bool Remove(std::string_view value);
    std::size_t Count() const { return _values.size(); }
    const Map& Values() const { return _values; }
    // Replaces every value at once.
    void SetValues(Map values) { _values = std::move(values); }
    // Every hit, value by value in key order.
    std::vector<ElementIdentifier> GetMergedIds() const;

private:
    Map _values;
    std::optional<math::types::Color32> _textColor;
    std::optional<std::string> _textColorHex;
    SearchMode _usedSearchMode;
};

// What the builders need of the services the main thread owns, taken there before matching starts on
// other threads.
struct SearchCollectionContext {
    const model::elements::MasterElementStorage* Registry = nullptr;
    // The changeable and custom attributes of the 3D model: their sketch hits stand by sketch view.
    NameSet SketchSplitKeys;

    // On the main thread.
    static std::shared_ptr<const SearchCollectionContext> Capture(const SearchServices& services);
};

// Gathers the hits of one attribute and run, then splits them into value collections.
class ISearchValueCollectionBuilder {
public:
    virtual ~ISearchValueCollectionBuilder() = default;
    virtual SearchMode UsedSearchMode() const = 0;
    virtual std::vector<SearchValueCollection> Finish() = 0;
    virtual HitSet& GetOrCreateSearchValueCollectionEntry(std::string_view attributeValue) = 0;
    virtual HitSet* TryGetSearchValueCollectionEntry(std::string_view attributeValue) = 0;
};

// The 3D model: changeable and custom attributes are split by the sketch view of their sketch elements.
class DefaultSearchValueCollectionBuilder final : public ISearchValueCollectionBuilder {
public:
    static constexpr std::string_view EmptyAttributeKey = "(empty)";

    // Without a context: no element registry and no attribute split by sketch view.
    DefaultSearchValueCollectionBuilder(SearchMode usedSearchMode, std::string attributeKey,
                                        std::shared_ptr<const SearchCollectionContext> context = nullptr);

    SearchMode UsedSearchMode() const override { return _usedSearchMode; }
    std::vector<SearchValueCollection> Finish() override;
    HitSet& GetOrCreateSearchValueCollectionEntry(std::string_view attributeValue) override;
    HitSet* TryGetSearchValueCollectionEntry(std::string_view attributeValue) override;

private:
    std::string _attributeKey;
    SearchMode _usedSearchMode;
    SearchValueCollection::Map _searchCollection;
    std::shared_ptr<const SearchCollectionContext> _context;
};

// The P&ID sheets: one collection per drawing.
class SorviPidSearchValueCollectionBuilder final : public ISearchValueCollectionBuilder {
public:
    explicit SorviPidSearchValueCollectionBuilder(
        SearchMode usedSearchMode, std::shared_ptr<const SearchCollectionContext> context = nullptr);

    SearchMode UsedSearchMode() const override { return _usedSearchMode; }
    std::vector<SearchValueCollection> Finish() override;
    HitSet& GetOrCreateSearchValueCollectionEntry(std::string_view attributeValue) override;
    HitSet* TryGetSearchValueCollectionEntry(std::string_view attributeValue) override;

private:
    SearchMode _usedSearchMode;
    SearchValueCollection::Map _searchCollection;
    std::shared_ptr<const SearchCollectionContext> _context;
};

// The key an attribute value is listed under.
std::string_view SearchValueKey(std::string_view attributeValue);

}  // namespace qzr::attributes
