#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace qzr::model::streaming {

// A least-recently-used cache bounded by the summed weight of its items (triangles, bytes). The key
// and the weight of an item come from the two functions given at construction; an item's weight must
// not change while it is cached. Weights and the capacity are 64-bit: node caches are sized in bytes
// from the device memory, which exceeds 32 bits. Safe to use from several threads.
template <typename Key, typename Item, typename Hash = std::hash<Key>>
class ItemCache {
public:
    using WeightFunction = std::function<std::int64_t(const Item&)>;
    using KeyFunction = std::function<Key(const Item&)>;

    ItemCache(WeightFunction getValueFromItem, KeyFunction getIdentifierFromItem)
        : _getValueFromItem(std::move(getValueFromItem)),
          _getIdentifierFromItem(std::move(getIdentifierFromItem)) {}

    std::int64_t MaxValue() const {
        std::lock_guard lock(_syncLock);
        return _maxValue;
    }
    // Evicts least recently used items until the cached weight fits the new capacity.
    void SetMaxValue(std::int64_t value) {
        std::lock_guard lock(_syncLock);
        _maxValue = value;
        Cleanup(0);
    }
    std::int64_t CurrentValue() const {
        std::lock_guard lock(_syncLock);
        return _currentValue;
    }
    std::size_t Count() const {
        std::lock_guard lock(_syncLock);
        return _items.size();
    }

    // A hit makes the entry the most recently used one.
    bool TryGetItemFromCache(const Key& key, Item& item) {
        std::lock_guard lock(_syncLock);
        auto it = _items.find(key);
        if (it == _items.end()) {
            item = Item{};
            return false;
        }
        _lastUsedItems.splice(_lastUsedItems.end(), _lastUsedItems, _itemToList.at(key));
        item = it->second;
        return true;
    }

    // Makes room for the item and keeps it when it fits; an item heavier than the capacity is not kept.
    // A key that is cached already only becomes the most recently used (the new item is dropped).
    void CacheItem(const Item& item) {
        const std::int64_t required = _getValueFromItem(item);
        Cleanup(required);
        std::lock_guard lock(_syncLock);
        const Key key = _getIdentifierFromItem(item);
        Item existing;
        if (TryGetItemFromCache(key, existing)) {
            return;
        }
        if (_maxValue >= required + _currentValue) {
            _currentValue += required;
            auto node = _lastUsedItems.insert(_lastUsedItems.end(), key);
            _items.emplace(key, item);
            _itemToList.emplace(key, node);
        }
    }

    // Evicts from the least recently used end until `required` more weight fits.
    void Cleanup(std::int64_t required) {
        std::lock_guard lock(_syncLock);
        while (_maxValue < required + _currentValue && !_lastUsedItems.empty()) {
            const Key key = _lastUsedItems.front();
            auto it = _items.find(key);
            _currentValue -= _getValueFromItem(it->second);
            _items.erase(it);
            _itemToList.erase(key);
            _lastUsedItems.pop_front();
        }
    }

private:
    std::unordered_map<Key, Item, Hash> _items;
    std::unordered_map<Key, typename std::list<Key>::iterator, Hash> _itemToList;
    std::list<Key> _lastUsedItems;
    WeightFunction _getValueFromItem;
    KeyFunction _getIdentifierFromItem;
    mutable std::recursive_mutex _syncLock;
    std::int64_t _maxValue = 0;
    std::int64_t _currentValue = 0;
};

}  // namespace qzr::model::streaming
