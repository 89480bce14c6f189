#pragma once

// A hash map whose key may be absent ("none"): attribute value maps, where an element without the
// attribute is a value of its own. The absent key is held apart from the others.

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace qzr::shared {

template <typename TKey, typename TValue, typename Hash = std::hash<TKey>,
          typename KeyEqual = std::equal_to<TKey>>
class NullKeyDictionary {
public:
    using Key = std::optional<TKey>;

    NullKeyDictionary() = default;
    explicit NullKeyDictionary(Hash hash, KeyEqual equal = KeyEqual())
        : _map(0, std::move(hash), std::move(equal)) {}

    bool TryGetValue(const Key& key, TValue& value) const {
        if (const TValue* found = Find(key)) {
            value = *found;
            return true;
        }
        return false;
    }
    const TValue* Find(const Key& key) const {
        if (!key) {
            return _nullValue ? &*_nullValue : nullptr;
        }
        const auto it = _map.find(*key);
        return it == _map.end() ? nullptr : &it->second;
    }
    bool ContainsKey(const Key& key) const { return Find(key) != nullptr; }

    // Adding a key that is there already is an error.
    void Add(const Key& key, TValue value) {
        if (ContainsKey(key)) {
            throw base::ArgumentError("An item with the same key has already been added.");
        }
        Set(key, std::move(value));
    }
    // The indexer: reading a missing key is an error, writing adds or replaces.
    const TValue& operator[](const Key& key) const {
        if (const TValue* found = Find(key)) {
            return *found;
        }
        throw base::KeyNotFoundError("The given key was not present in the dictionary.");
    }
    void Set(const Key& key, TValue value) {
        if (!key) {
            _nullValue = std::move(value);
        } else {
            _map.insert_or_assign(*key, std::move(value));
        }
    }
    bool Remove(const Key& key) {
        if (!key) {
            const bool had = _nullValue.has_value();
            _nullValue.reset();
            return had;
        }
        return _map.erase(*key) != 0;
    }
    void Clear() {
        _map.clear();
        _nullValue.reset();
    }
    std::size_t Count() const { return _map.size() + (_nullValue ? 1 : 0); }

    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(Count());
        if (_nullValue) {
            values.push_back(*_nullValue);
        }
        for (const auto& [key, value] : _map) {
            values.push_back(value);
        }
        return values;
    }
    // The absent key first (when present), then the others.
    std::vector<std::pair<Key, TValue>> Pairs() const {
        std::vector<std::pair<Key, TValue>> pairs;
        pairs.reserve(Count());
        if (_nullValue) {
            pairs.emplace_back(std::nullopt, *_nullValue);
        }
        for (const auto& [key, value] : _map) {
            pairs.emplace_back(key, value);
        }
        return pairs;
    }

private:
    std::unordered_map<TKey, TValue, Hash, KeyEqual> _map;
    std::optional<TValue> _nullValue;
};

}  // namespace qzr::shared
