#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <utility>

#include "base/Errors.h"

namespace qzr::core {

// A map that enumerates its entries in the order they were first inserted. Lookups go through a hash
// index; erasing keeps the order of the remaining entries, and a key inserted again after being erased
// goes to the end. Assigning to an existing key keeps its place. Iterators and references stay valid
// until their own entry is erased.
template <typename K, typename V, typename Hash = std::hash<K>, typename KeyEqual = std::equal_to<K>>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using size_type = std::size_t;

private:
    using List = std::list<value_type>;

public:
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& entry : entries) {
            insert(entry);
        }
    }
    OrderedMap(const OrderedMap& other)
        : _index(other._index.bucket_count(), other._index.hash_function(), other._index.key_eq()) {
        for (const auto& entry : other._entries) {
            insert(entry);
        }
    }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            OrderedMap copy(other);
            swap(copy);
        }
        return *this;
    }
    // Moving a std::list keeps its iterators valid, so the index moves along unchanged.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    void swap(OrderedMap& other) noexcept {
        _entries.swap(other._entries);
        _index.swap(other._index);
    }

    size_type size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    const_iterator cbegin() const { return _entries.cbegin(); }
    const_iterator cend() const { return _entries.cend(); }

    iterator find(const K& key) {
        auto it = _index.find(key);
        return it == _index.end() ? _entries.end() : it->second;
    }
    const_iterator find(const K& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? _entries.cend() : const_iterator(it->second);
    }
    bool contains(const K& key) const { return _index.find(key) != _index.end(); }
    size_type count(const K& key) const { return contains(key) ? 1 : 0; }

    V& at(const K& key) {
        auto it = _index.find(key);
        if (it == _index.end()) {
            throw base::KeyNotFoundError("The given key was not present in the map.");
        }
        return it->second->second;
    }
    const V& at(const K& key) const { return const_cast<OrderedMap*>(this)->at(key); }

    V& operator[](const K& key) { return try_emplace(key).first->second; }

    std::pair<iterator, bool> insert(const value_type& entry) {
        return try_emplace(entry.first, entry.second);
    }
    std::pair<iterator, bool> insert(value_type&& entry) {
        return try_emplace(entry.first, std::move(entry.second));
    }

    template <typename... Args>
    std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
        if (auto it = _index.find(key); it != _index.end()) {
            return {it->second, false};
        }
        _entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        auto entry = std::prev(_entries.end());
        try {
            _index.emplace(key, entry);
        } catch (...) {
            _entries.pop_back();
            throw;
        }
        return {entry, true};
    }

    template <typename M>
    std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
        auto [it, inserted] = try_emplace(key, std::forward<M>(value));
        if (!inserted) {
            it->second = std::forward<M>(value);
        }
        return {it, inserted};
    }

    size_type erase(const K& key) {
        auto it = _index.find(key);
        if (it == _index.end()) {
            return 0;
        }
        _entries.erase(it->second);
        _index.erase(it);
        return 1;
    }
    iterator erase(const_iterator position) {
        _index.erase(position->first);
        return _entries.erase(position);
    }

    void clear() {
        _index.clear();
        _entries.clear();
    }

private:
    List _entries;
    std::unordered_map<K, iterator, Hash, KeyEqual> _index;
};

}  // namespace qzr::core
