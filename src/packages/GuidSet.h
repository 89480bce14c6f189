#pragma once

// A set of object GUIDs for package evaluation, where one condition may find every object of a model of
// millions: the GUIDs lie side by side in one array (iterated in the order they came, less those erased)
// and an open-addressing table of their positions finds them. No node per GUID, one hash per lookup.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/ids/Guid.h"

namespace qzr::packages {

class GuidSet {
public:
    using value_type = core::Guid;
    using const_iterator = std::vector<core::Guid>::const_iterator;
    using iterator = const_iterator;

    GuidSet() = default;
    template <typename Iterator>
    GuidSet(Iterator first, Iterator last) {
        insert(first, last);
    }

    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    // The members side by side, valid until the set changes.
    std::span<const core::Guid> Items() const { return _items; }

    void clear() {
        _items.clear();
        _slots.clear();
    }

    void reserve(std::size_t count) {
        _items.reserve(count);
        if (SlotsFor(count) > _slots.size()) {
            Rehash(SlotsFor(count));
        }
    }

    bool contains(const core::Guid& guid) const { return Find(guid) != kNone; }

    // True when the GUID was not in the set.
    bool insert(const core::Guid& guid) {
        if (SlotsFor(_items.size() + 1) > _slots.size()) {
            Rehash(SlotsFor(_items.size() + 1));
        }
        return InsertHashed(guid, Hash(guid));
    }

    // Many GUIDs at once: the slots of a block are asked for from memory before the first is filled.
    void InsertAll(std::span<const core::Guid> guids) {
        if (SlotsFor(_items.size() + guids.size()) > _slots.size()) {
            Rehash(SlotsFor(_items.size() + guids.size()));
        }
        InBlocks(guids, [this](std::size_t, const core::Guid& guid, std::uint64_t hash) {
            InsertHashed(guid, hash);
        });
    }

    // Whether each GUID is in the set, into `found` (as long as `guids`), looked up block by block.
    void ContainsAll(std::span<const core::Guid> guids, std::span<bool> found) const {
        if (_slots.empty()) {
            std::fill(found.begin(), found.end(), false);
            return;
        }
        InBlocks(guids, [&](std::size_t index, const core::Guid& guid, std::uint64_t hash) {
            found[index] = FindHashed(guid, hash) != kNone;
        });
    }

private:
    static constexpr std::size_t kBlock = 32;

    // Calls `each(index, guid, hash)` for every GUID, block by block, each block's home slots asked for
    // from memory first.
    template <typename Each>
    void InBlocks(std::span<const core::Guid> guids, Each each) const {
        std::uint64_t hashes[kBlock];
        for (std::size_t first = 0; first < guids.size(); first += kBlock) {
            const std::size_t count = std::min(kBlock, guids.size() - first);
            for (std::size_t i = 0; i < count; ++i) {
                hashes[i] = Hash(guids[first + i]);
                __builtin_prefetch(&_slots[HomeOf(hashes[i])]);
            }
            for (std::size_t i = 0; i < count; ++i) {
                each(first + i, guids[first + i], hashes[i]);
            }
        }
    }

    bool InsertHashed(const core::Guid& guid, std::uint64_t hash) {
        std::size_t slot = HomeOf(hash);
        while (_slots[slot] != 0) {
            if (TagMatches(_slots[slot], hash) && Same(_items[PositionIn(_slots[slot])], guid)) {
                return false;
            }
            slot = (slot + 1) & (_slots.size() - 1);
        }
        _slots[slot] = SlotOf(hash, _items.size());
        _items.push_back(guid);
        return true;
    }

public:
    template <typename Iterator>
    void insert(Iterator first, Iterator last) {
        for (; first != last; ++first) {
            insert(*first);
        }
    }

    // The number of GUIDs removed (0 or 1).
    std::size_t erase(const core::Guid& guid) {
        std::size_t slot = FindSlot(guid);
        if (slot == kNone) {
            return 0;
        }
        const std::uint32_t position = PositionIn(_slots[slot]);
        RemoveSlot(slot);
        // The last GUID takes the place of the erased one.
        const std::uint32_t last = static_cast<std::uint32_t>(_items.size() - 1);
        if (position != last) {
            const std::size_t moved = FindSlot(_items[last]);
            _items[position] = _items[last];
            _slots[moved] = SlotOf(_slots[moved], position);
        }
        _items.pop_back();
        return 1;
    }

    // Keeps the GUIDs for which `remove` is false, in their order.
    template <typename Predicate>
    std::size_t EraseIf(Predicate remove) {
        const std::size_t before = _items.size();
        std::erase_if(_items, remove);
        if (_items.size() != before) {
            Rehash(_slots.size());
        }
        return before - _items.size();
    }

    friend bool operator==(const GuidSet& a, const GuidSet& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto& guid : a) {
            if (!b.contains(guid)) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};

    // At most half the slots in use.
    static std::size_t SlotsFor(std::size_t count) {
        return count == 0 ? 0 : std::bit_ceil(std::max<std::size_t>(16, count * 2));
    }

    struct Halves {
        std::uint64_t First = 0;
        std::uint64_t Second = 0;
    };
    static Halves HalvesOf(const core::Guid& guid) {
        Halves halves;
        std::memcpy(&halves.First, guid.ToByteArray().data(), 8);
        std::memcpy(&halves.Second, guid.ToByteArray().data() + 8, 8);
        return halves;
    }
    static bool Same(const core::Guid& a, const core::Guid& b) {
        const Halves x = HalvesOf(a);
        const Halves y = HalvesOf(b);
        return x.First == y.First && x.Second == y.Second;
    }

    static std::uint64_t Hash(const core::Guid& guid) {
        const Halves halves = HalvesOf(guid);
        std::uint64_t h = halves.First ^ (halves.Second * 0x9E3779B97F4A7C15ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return h;
    }
    // A slot holds the GUID's position plus one (zero: empty) and, above it, the high half of its hash,
    // so that most GUIDs that only share the slot are told apart without reading them.
    static std::uint64_t SlotOf(std::uint64_t hash, std::size_t position) {
        return (hash & 0xFFFFFFFF00000000ull) | static_cast<std::uint32_t>(position + 1);
    }
    static std::uint32_t PositionIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }
    static bool TagMatches(std::uint64_t slot, std::uint64_t hash) {
        return ((slot ^ hash) & 0xFFFFFFFF00000000ull) == 0;
    }
    std::size_t HomeOf(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash) & (_slots.size() - 1);
    }

    std::size_t FindSlot(const core::Guid& guid) const {
        if (_slots.empty()) {
            return kNone;
        }
        return FindHashed(guid, Hash(guid));
    }

    std::size_t FindHashed(const core::Guid& guid, std::uint64_t hash) const {
        std::size_t slot = HomeOf(hash);
        while (_slots[slot] != 0) {
            if (TagMatches(_slots[slot], hash) && Same(_items[PositionIn(_slots[slot])], guid)) {
                return slot;
            }
            slot = (slot + 1) & (_slots.size() - 1);
        }
        return kNone;
    }

    std::size_t Find(const core::Guid& guid) const { return FindSlot(guid); }

    // Empties a slot and moves later members of its probe run back, so that every lookup still reaches them.
    void RemoveSlot(std::size_t slot) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t hole = slot;
        std::size_t next = (hole + 1) & mask;
        while (_slots[next] != 0) {
            const std::size_t home = HomeOf(Hash(_items[PositionIn(_slots[next])]));
            // Moves back when its home is not within (hole, next], cyclically.
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                _slots[hole] = _slots[next];
                hole = next;
            }
            next = (next + 1) & mask;
        }
        _slots[hole] = 0;
    }

    void Rehash(std::size_t slotCount) {
        _slots.assign(slotCount, 0);
        if (slotCount == 0) {
            return;
        }
        const std::size_t mask = slotCount - 1;
        for (std::size_t i = 0; i < _items.size(); ++i) {
            const std::uint64_t hash = Hash(_items[i]);
            std::size_t slot = HomeOf(hash);
            while (_slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            _slots[slot] = SlotOf(hash, i);
        }
    }

    std::vector<core::Guid> _items;
    std::vector<std::uint64_t> _slots;
};

}  // namespace qzr::packages
