#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ids/MeshIdentifier.h"

namespace qzr::model::streaming {

// A set of wanted levels that keeps the order they were added in: the load order survives from the
// selection into the repository, which downloads nearest first. A pass over a large plant wants most of
// its levels at once, so the set keeps them compactly: the identifiers in a list in their order, and a
// table of positions in that list to find them (about 30 bytes a level, where a node per level cost
// about a hundred). A removed level leaves a gap in the list that walks skip; a level added again after
// its removal goes to the end.
//
// Removing keeps iterators valid, so a walk may remove the level it is at or any other. Adding may close
// the gaps, which moves the levels: no walk holds an iterator across an Add.
class MeshIdentifierSet {
public:
    class Iterator {
    public:
        Iterator(const MeshIdentifierSet& set, std::size_t index) : _set(&set), _index(index) { SkipGaps(); }
        const MeshIdentifier& operator*() const { return _set->_order[_index]; }
        const MeshIdentifier* operator->() const { return &_set->_order[_index]; }
        Iterator& operator++() {
            ++_index;
            SkipGaps();
            return *this;
        }
        // Any iterator past the last level equals end(), also one that reached the end before levels
        // were removed from behind it.
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.Position() == b.Position(); }

    private:
        std::size_t Position() const { return _index < _set->_order.size() ? _index : _set->_order.size(); }
        void SkipGaps() {
            while (_index < _set->_order.size() && _set->_removed[_index]) {
                ++_index;
            }
        }

        const MeshIdentifierSet* _set;
        std::size_t _index;
    };

    // False when it was there already (the first place is kept).
    bool Add(const MeshIdentifier& id);
    bool Remove(const MeshIdentifier& id);
    bool Contains(const MeshIdentifier& id) const { return FindSlot(id) != kNotFound; }
    std::size_t Count() const { return _count; }
    bool Empty() const { return _count == 0; }
    void Clear() { *this = MeshIdentifierSet(); }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, _order.size()); }

private:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    // Slot values: no level yet, a removed level's slot (probing goes on past it), else position + 1.
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kRemoved = UINT32_MAX;

    std::size_t Home(const MeshIdentifier& id) const;
    // The table slot of a level in the set, or kNotFound.
    std::size_t FindSlot(const MeshIdentifier& id) const;
    // A table of at least twice as many slots as levels, holding only the levels present.
    void Rehash(std::size_t levels);
    // Drops the gaps of removed levels from the list, keeping the order.
    void Compact();

    std::vector<MeshIdentifier> _order;
    std::vector<bool> _removed;
    std::vector<std::uint32_t> _slots;
    std::size_t _count = 0;
    // Slots that are not empty: present and removed levels.
    std::size_t _usedSlots = 0;
};

}  // namespace qzr::model::streaming
