#pragma once

// A multi-map from a key to a run of values, with every value of every key kept in one shared list:
// no list per key, which matters for hundreds of thousands of element identifiers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Generator.h"

namespace qzr::shared {

template <typename TKey, typename TValue, typename Hash = std::hash<TKey>,
          typename KeyEqual = std::equal_to<TKey>>
class ListDictionary {
public:
    ListDictionary() = default;

    // Appends values[start .. start + count) and records that run for the key. A count of 0 still adds
    // the key; a key may be added only once.
    void AddValue(const TKey& key, std::span<const TValue> values, std::size_t start, std::size_t count) {
        if (start > values.size() || count > values.size() - start) {
            throw base::ArgumentOutOfRangeError(
                "Offset and length were out of bounds for the array or count is greater than the number of "
                "elements from index to the end of the source collection.");
        }
        if (_runs.count(key) != 0) {
            throw base::ArgumentError("An item with the same key has already been added.");
        }
        // Runs are held with 32-bit counts: a key with more than 65535 values keeps all of them.
        if (_values.size() + count > std::numeric_limits<std::uint32_t>::max()) {
            throw base::OverflowError("Too many values in the list dictionary");
        }
        const Run run{static_cast<std::uint32_t>(_values.size()), static_cast<std::uint32_t>(count)};
        _values.insert(_values.end(), values.begin() + static_cast<std::ptrdiff_t>(start),
                       values.begin() + static_cast<std::ptrdiff_t>(start + count));
        _runs.emplace(key, run);
        _keys.push_back(key);
    }
    void AddValue(const TKey& key, const std::vector<TValue>& values, std::size_t start, std::size_t count) {
        AddValue(key, std::span<const TValue>(values), start, count);
    }
    // Adds the whole sequence.
    template <typename Sequence>
    void AddValue(const TKey& key, const Sequence& values) {
        std::vector<TValue> copy(std::begin(values), std::end(values));
        AddValue(key, std::span<const TValue>(copy), 0, copy.size());
    }
    // Adds every key of a map of sets with its values.
    template <typename MapOfSets>
    void FillFrom(const MapOfSets& dictionary) {
        for (const auto& [key, set] : dictionary) {
            AddValue(key, set);
        }
    }

    // The value at `subIndex` of the key's run; false and a zero value when the key is absent or its
    // run is shorter.
    bool TryGetValue(const TKey& key, std::size_t subIndex, TValue& value) const {
        const auto it = _runs.find(key);
        if (it == _runs.end() || subIndex >= it->second.count) {
            value = TValue{};
            return false;
        }
        value = _values[it->second.start + subIndex];
        return true;
    }
    // A new list of the key's values.
    bool TryGetValue(const TKey& key, std::vector<TValue>& values) const {
        const auto it = _runs.find(key);
        if (it == _runs.end()) {
            values.clear();
            return false;
        }
        const auto run = Values(it->second);
        values.assign(run.begin(), run.end());
        return true;
    }
    bool ContainsKey(const TKey& key) const { return _runs.count(key) != 0; }
    std::size_t Count() const { return _keys.size(); }
    // In the order they were added.
    const std::vector<TKey>& Keys() const { return _keys; }

    base::Generator<std::pair<TKey, std::span<const TValue>>> Entries() const {
        for (const TKey& key : _keys) {
            co_yield std::pair<TKey, std::span<const TValue>>(key, Values(_runs.find(key)->second));
        }
    }

private:
    struct Run {
        std::uint32_t start;
        std::uint32_t count;
    };
    std::span<const TValue> Values(const Run& run) const { return {_values.data() + run.start, run.count}; }

    std::vector<TValue> _values;
    std::unordered_map<TKey, Run, Hash, KeyEqual> _runs;
    std::vector<TKey> _keys;
};

}  // namespace qzr::shared
