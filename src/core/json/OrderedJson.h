/*
 * Members live in a vector, and larger objects add a side table, _slots, that maps key hashes to
 * vector positions. Constructors, insert and operator[] all add through emplace, which asks Locate
 * for the key, appends when it is absent and then records the new position. Removal shifts the
 * later members forward and rebuilds the table, since the stored positions no longer match. While
 * _slots is empty, Locate scans the vector instead, so a missing table costs time but never gives
 * a wrong answer.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/OrderedJsonFwd.h"

namespace qzr::core {

// The object type of OrderedJson: the members in the order they were first written (a member written
// again keeps its place), found through an open-addressing index of their positions. The index is made
// once an object holds more than a few members, so the small objects that make up most documents cost
// no more than a plain vector, and reading an object of n members takes time linear in n.
template <class Key, class T, class IgnoredLess, class Allocator>
class JsonObjectMap : public std::vector<std::pair<const Key, T>, Allocator> {
    static_assert(std::is_convertible_v<const Key&, std::string_view>, "JSON keys are texts");

public:
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    JsonObjectMap() noexcept(noexcept(Container())) : Container{} {}
    explicit JsonObjectMap(const Allocator& alloc) noexcept(noexcept(Container(alloc))) : Container{alloc} {}
    // Goes through insert rather than the vector's own range constructor, so repeated keys
    // collapse to the first one and the index is built: {"a",1},{"a",2} leaves a single member a =
    // 1.
    template <class It>
    JsonObjectMap(It first, It last, const Allocator& alloc = Allocator()) : Container{alloc} {
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : Container{alloc} {
        insert(init.begin(), init.end());
    }

    // Adds a member at the end, or leaves a present one untouched and returns it with false; key
    // and value are forwarded only when the key is absent. Appending may reallocate the vector,
    // which invalidates iterators and references held by callers.
    template <class KeyType, class V>
    std::pair<iterator, bool> emplace(KeyType&& key, V&& value) {
        if (const size_type position = Locate(key); position != npos) {
            return {Container::begin() + static_cast<std::ptrdiff_t>(position), false};
        }
        Container::emplace_back(std::forward<KeyType>(key), std::forward<V>(value));
        try {
            // When indexing throws, the appended member is taken off again, so the caller sees the
            // old members. If a rebuild failed to allocate, _slots is left empty: lookups scan,
            // and the next new member tries the rebuild again.
            Indexed(Container::size() - 1);
        } catch (...) {
            Container::pop_back();
            throw;
        }
        return {std::prev(Container::end()), true};
    }

    // An absent key is appended with a default value; a present one is returned in place.
    // Assigning through the result is therefore what lets the last value win at the first
    // position: a=1, b=2, a=3 gives a=3, b=2.
    T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }
    template <class KeyType,
              std::enable_if_t<std::is_convertible_v<const KeyType&, std::string_view>, int> = 0>
    T& operator[](KeyType&& key) {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }
    // A const map cannot add the member, so an absent key throws std::out_of_range here.
    const T& operator[](const key_type& key) const { return at(key); }
    template <class KeyType,
              std::enable_if_t<std::is_convertible_v<const KeyType&, std::string_view>, int> = 0>
    const T& operator[](KeyType&& key) const {
        return at(key);
    }

    template <class KeyType>
    T& at(const KeyType& key) {
        const size_type position = Locate(key);
        if (position == npos) {
            throw std::out_of_range("key not found");
        }
        return Entry(position).second;
    }
    template <class KeyType>
    const T& at(const KeyType& key) const {
        // The cast is sound because the non-const at changes nothing; it only looks up and returns
        // a reference.
        return const_cast<JsonObjectMap*>(this)->at(key);
    }

    template <class KeyType>
    size_type count(const KeyType& key) const {
        return Locate(key) == npos ? 0 : 1;
    }
    template <class KeyType>
    iterator find(const KeyType& key) {
        const size_type position = Locate(key);
        return position == npos ? Container::end()
                                : Container::begin() + static_cast<std::ptrdiff_t>(position);
    }
    template <class KeyType>
    const_iterator find(const KeyType& key) const {
        const size_type position = Locate(key);
        return position == npos ? Container::cend()
                                : Container::cbegin() + static_cast<std::ptrdiff_t>(position);
    }

    template <class KeyType,
              std::enable_if_t<std::is_convertible_v<const KeyType&, std::string_view>, int> = 0>
    size_type erase(const KeyType& key) {
        const size_type position = Locate(key);
        if (position == npos) {
            return 0;
        }
        const auto it = Container::begin() + static_cast<std::ptrdiff_t>(position);
        erase(it, std::next(it));
        return 1;
    }
    iterator erase(iterator position) { return erase(position, std::next(position)); }
    // Removes [first, last) and returns the position after the gap. With a, b, c, d and b removed,
    // c is rebuilt in b's place and d in c's, then the leftover last entry is cut off. Each call
    // rebuilds the index, so its cost grows with the size of the whole object, even for one
    // member.
    iterator erase(iterator first, iterator last) {
        if (first == last) {
            return first;
        }
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(Container::begin(), first);
        // The keys are const, so the members after the gap are made again in place, one step forward.
        for (auto it = first; std::next(it, removed) != Container::end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(Container::size() - static_cast<size_type>(removed));
        // Positions after the gap have changed, so old slots would point at the wrong members or
        // past the end. Dropping from 9 members to 8 also discards the table.
        Reindex();
        return Container::begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(value.first, std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
    template <
        class InputIt,
        std::enable_if_t<std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                               std::input_iterator_tag>,
                         int> = 0>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) {
            insert(*it);
        }
    }

    // Both parts must go together: a slot left behind would name a member that no longer exists.
    void clear() noexcept {
        Container::clear();
        _slots.clear();
    }
    void swap(JsonObjectMap& other) noexcept {
        Container::swap(other);
        _slots.swap(other._slots);
    }

    // Writing through the vector would leave the index behind.
    void push_back(const value_type&) = delete;
    void pop_back() = delete;
    void resize(size_type) = delete;
    void assign(size_type, const value_type&) = delete;
    template <class... Args>
    void emplace_back(Args&&...) = delete;

private:
    static constexpr size_type npos = std::numeric_limits<size_type>::max();
    // Up to this many members an object is searched from the front.
    static constexpr size_type kLinearMembers = 8;

    // The class's own operator[] takes keys and hides the vector's subscript, so positions are
    // reached through iterators.
    value_type& Entry(size_type position) {
        return *(Container::begin() + static_cast<std::ptrdiff_t>(position));
    }
    const value_type& Entry(size_type position) const {
        return *(Container::cbegin() + static_cast<std::ptrdiff_t>(position));
    }
    static std::size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // Returns the member's position, or npos. With a table, it probes from the key's hash slot
    // onward until it meets the key or a free slot.
    template <class KeyType>
    size_type Locate(const KeyType& key) const {
        const std::string_view wanted(key);
        if (_slots.empty()) {
            for (size_type position = 0; position < Container::size(); ++position) {
                if (std::string_view(Entry(position).first) == wanted) {
                    return position;
                }
            }
            return npos;
        }
        // The table length is a power of two, so the mask acts as a remainder and wraps the probe:
        // in 64 slots, 63 is followed by 0. The loop ends because at least half the slots are kept
        // free.
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t slot = Hash(wanted) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t entry = _slots[slot];
            if (entry == 0) {
                return npos;
            }
            if (std::string_view(Entry(entry - 1).first) == wanted) {
                return entry - 1;
            }
        }
    }

    // Records the member just appended at position.
    void Indexed(size_type position) {
        if (Container::size() <= kLinearMembers) {
            return;
        }
        // Rebuilds before the table is more than half full. The 9th member creates 64 slots (9 * 4
        // = 36, rounded up); members 10 to 32 are placed singly; the 33rd (66 > 64) rebuilds to
        // 256.
        if (_slots.empty() || Container::size() * 2 > _slots.size()) {
            Reindex();
            return;
        }
        Place(position);
    }

    // Takes the first free slot from the hash onward. It does not look for duplicates, so the key
    // must not be in the table yet, and a free slot must exist.
    void Place(size_type position) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t slot = Hash(std::string_view(Entry(position).first)) & mask;
        while (_slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        _slots[slot] = static_cast<std::uint32_t>(position + 1);
    }

    // Makes the index again for the present members (none while the object is small).
    void Reindex() {
        _slots.clear();
        if (Container::size() <= kLinearMembers) {
            _slots.shrink_to_fit();
            return;
        }
        // Keeps position + 1, and the table length of at least four slots a member, within 32
        // bits.
        if (Container::size() >= std::numeric_limits<std::uint32_t>::max() / 4) {
            throw std::length_error("A JSON object has too many members.");
        }
        std::size_t length = 32;
        while (length < Container::size() * 4) {
            length *= 2;
        }
        _slots.assign(length, 0);
        for (size_type position = 0; position < Container::size(); ++position) {
            Place(position);
        }
    }

    // Position + 1 of a member, 0 for a free slot; a power of two long, empty while the object is small.
    std::vector<std::uint32_t> _slots;
};

}  // namespace qzr::core
