#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <unordered_set>

#include "base/Errors.h"

namespace qzr::core {

// A read-only live view of a hash set: it copies nothing and shows later changes of the set. The set
// must outlive the view. Add, Remove and Clear exist for callers written against a general collection
// and always fail.
template <typename T, typename Hash = std::hash<T>, typename Equal = std::equal_to<T>>
class ReadOnlySet {
public:
    using Set = std::unordered_set<T, Hash, Equal>;
    using const_iterator = typename Set::const_iterator;
    using iterator = const_iterator;
    using value_type = T;

    explicit ReadOnlySet(const Set& set) : _set(&set) {}

    std::size_t Count() const { return _set->size(); }
    bool Contains(const T& item) const { return _set->find(item) != _set->end(); }
    // Copies the items, in set order, into `target` from `index` on. The target must have room.
    void CopyTo(std::span<T> target, std::size_t index = 0) const {
        if (index > target.size() || target.size() - index < _set->size()) {
            throw base::ArgumentError("The target is too small for the items of the set.");
        }
        std::copy(_set->begin(), _set->end(), target.begin() + static_cast<std::ptrdiff_t>(index));
    }

    const_iterator begin() const { return _set->begin(); }
    const_iterator end() const { return _set->end(); }

    [[noreturn]] void Add(const T&) const { Refuse(); }
    [[noreturn]] void Remove(const T&) const { Refuse(); }
    [[noreturn]] void Clear() const { Refuse(); }

private:
    [[noreturn]] static void Refuse() { throw base::NotSupportedError("Collection is read-only."); }

    const Set* _set;
};

}  // namespace qzr::core
