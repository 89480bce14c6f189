#pragma once

// A read-only view over a set that its owner keeps changing (the selected or hidden elements): callers
// may look but not touch.

#include <cstddef>
#include <functional>
#include <unordered_set>

namespace qzr::shared {

template <typename T, typename Hash = std::hash<T>, typename KeyEqual = std::equal_to<T>>
class ReadOnlySet {
public:
    using Set = std::unordered_set<T, Hash, KeyEqual>;
    using const_iterator = typename Set::const_iterator;

    // A view of nothing: an empty set.
    ReadOnlySet() : _set(&Empty()) {}
    explicit ReadOnlySet(const Set& set) : _set(&set) {}

    std::size_t Count() const { return _set->size(); }
    bool Contains(const T& item) const { return _set->count(item) != 0; }
    const_iterator begin() const { return _set->begin(); }
    const_iterator end() const { return _set->end(); }

private:
    static const Set& Empty() {
        static const Set empty;
        return empty;
    }
    const Set* _set;
};

}  // namespace qzr::shared
