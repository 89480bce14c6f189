/*
 * Finds levels through an open-addressing table whose slots hold positions in the ordered list,
 * plus one. Removing only marks the list entry and the slot, so nothing moves; adding appends,
 * first rebuilding the table when it is too full, or list and table when gaps prevail. At least
 * half of the slots stay kEmpty, which is what ends a probe for an absent level.
 */
#include "model/streaming/MeshIdentifierSet.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "base/Errors.h"

namespace qzr::model::streaming {

std::size_t MeshIdentifierSet::Home(const MeshIdentifier& id) const {
    // The identifier's own hash mixes its fields in the low bits only: spread it over the table.
    const std::uint64_t hash = std::hash<MeshIdentifier>{}(id)*0x9E3779B97F4A7C15ULL;
    // The multiplication carries low bits upwards, so the upper half is used. The mask needs a
    // table that is not empty and has a power of two slots.
    return static_cast<std::size_t>(hash >> 32U) & (_slots.size() - 1);
}

std::size_t MeshIdentifierSet::FindSlot(const MeshIdentifier& id) const {
    if (_slots.empty()) {
        return kNotFound;
    }
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t slot = Home(id);; slot = (slot + 1) & mask) {
        const std::uint32_t value = _slots[slot];
        if (value == kEmpty) {
            return kNotFound;
        }
        if (value != kRemoved && _order[value - 1] == id) {
            return slot;
        }
    }
}

void MeshIdentifierSet::Rehash(std::size_t levels) {
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, levels * 2));
    _slots.assign(size, kEmpty);
    const std::size_t mask = size - 1;
    for (std::size_t position = 0; position < _order.size(); ++position) {
        if (_removed[position]) {
            continue;
        }
        std::size_t slot = Home(_order[position]);
        while (_slots[slot] != kEmpty) {
            slot = (slot + 1) & mask;
        }
        _slots[slot] = static_cast<std::uint32_t>(position + 1);
    }
    _usedSlots = _count;
}

void MeshIdentifierSet::Compact() {
    std::size_t kept = 0;
    for (std::size_t position = 0; position < _order.size(); ++position) {
        if (!_removed[position]) {
            _order[kept++] = _order[position];
        }
    }
    _order.resize(kept);
    _order.shrink_to_fit();
    _removed.assign(kept, false);
    // The levels have moved, so the old positions no longer hold; the extra one leaves room for
    // the level being added.
    Rehash(kept + 1);
}

bool MeshIdentifierSet::Add(const MeshIdentifier& id) {
    if (FindSlot(id) != kNotFound) {
        return false;
    }
    if (_order.size() >= kRemoved - 1) {
        throw base::InvalidOperationError("A set of levels holds at most 4294967293 of them");
    }
    // More gaps than levels: close them before the list grows further.
    if (_order.size() >= 64 && _order.size() - _count > _count) {
        Compact();
    } else if ((_usedSlots + 1) * 2 > _slots.size()) {
        // Removed slots count as used: with 8 of 16 used, 8 present levels lead to 32 slots, but 3
        // present levels to 16 again, without the removed marks.
        Rehash(_count + 1);
    }
    _order.push_back(id);
    _removed.push_back(false);
    ++_count;
    const std::size_t mask = _slots.size() - 1;
    std::size_t slot = Home(id);
    // The level is known to be absent, so the first removed slot can be taken; it is already
    // counted as used.
    while (_slots[slot] != kEmpty && _slots[slot] != kRemoved) {
        slot = (slot + 1) & mask;
    }
    if (_slots[slot] == kEmpty) {
        ++_usedSlots;
    }
    _slots[slot] = static_cast<std::uint32_t>(_order.size());
    return true;
}

bool MeshIdentifierSet::Remove(const MeshIdentifier& id) {
    const std::size_t slot = FindSlot(id);
    if (slot == kNotFound) {
        return false;
    }
    _removed[_slots[slot] - 1] = true;
    // With kEmpty here, a probe would stop before levels placed further along.
    _slots[slot] = kRemoved;
    --_count;
    return true;
}

}  // namespace qzr::model::streaming
