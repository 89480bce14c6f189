#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qzr::platform {

// Decoded model files by URL (compared exactly), least recently used evicted first.
//
// By default every entry weighs 1, so the limit is a number of files. With a weigher the limit is a total
// weight (bytes, triangles): adding evicts the least recently used entries until the new one fits, and an
// object heavier than the whole limit is not cached at all rather than emptying the cache for nothing.
// Main thread only.
template <typename T>
class FileCache {
public:
    using Weigher = std::function<std::int64_t(const T&)>;

    explicit FileCache(std::int32_t maxSize) : _maxSize(maxSize) {}
    FileCache(std::int64_t maxWeight, Weigher weigher) : _maxSize(maxWeight), _weigher(std::move(weigher)) {}

    // The cached object, or null; a hit makes the entry the most recently used.
    std::shared_ptr<T> GetValue(const std::string& key) {
        auto it = _cache.find(key);
        if (it == _cache.end() || !it->second.value) {
            return nullptr;
        }
        _mostRecentlyUsed.splice(_mostRecentlyUsed.end(), _mostRecentlyUsed, it->second.position);
        return it->second.value;
    }

    // Nothing happens for a key already cached (neither its object nor its place changes) or a null object.
    void AddValue(const std::string& key, std::shared_ptr<T> value) {
        if (!value || _cache.find(key) != _cache.end()) {
            return;
        }
        std::int64_t weight = _weigher ? _weigher(*value) : 1;
        if (weight > _maxSize) {
            return;
        }
        while (!_mostRecentlyUsed.empty() && _weight + weight > _maxSize) {
            auto oldest = _cache.find(_mostRecentlyUsed.front());
            _weight -= oldest->second.weight;
            _cache.erase(oldest);
            _mostRecentlyUsed.pop_front();
        }
        _mostRecentlyUsed.push_back(key);
        _cache.emplace(key, Entry{std::move(value), weight, std::prev(_mostRecentlyUsed.end())});
        _weight += weight;
    }

    void Clear() {
        _cache.clear();
        _mostRecentlyUsed.clear();
        _weight = 0;
    }

    std::size_t Count() const { return _cache.size(); }
    std::int64_t Weight() const { return _weight; }
    std::int64_t MaxSize() const { return _maxSize; }
    bool Contains(const std::string& key) const { return _cache.find(key) != _cache.end(); }

private:
    struct Entry {
        std::shared_ptr<T> value;
        std::int64_t weight;
        std::list<std::string>::iterator position;
    };

    std::unordered_map<std::string, Entry> _cache;
    std::list<std::string> _mostRecentlyUsed;
    std::int64_t _maxSize;
    Weigher _weigher;
    std::int64_t _weight = 0;
};

}  // namespace qzr::platform
