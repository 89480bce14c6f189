#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/ids/Guid.h"
#include "model/elements/ElementData.h"

namespace qzr::model::elements {

// Finds the row of an element table by the element's GUID. The table of a large model holds millions of
// rows, so the index keeps only row numbers (a few bytes a row) in an open-addressed table and reads the
// keys from the rows themselves. The bits of a slot that the row number leaves spare keep a few bits of
// the GUID's hash, so that a probe reads a row only when they match. Where two rows carry one GUID, the
// later row is found. Built once; the rows must not change their GUIDs afterwards. A table of more rows
// than a slot can number (2^31 - 1) is refused with base::ArgumentOutOfRangeError.
class ElementGuidIndex {
public:
    ElementGuidIndex() = default;
    explicit ElementGuidIndex(std::span<const ElementData> rows);

    // The row of the GUID, or -1.
    std::int32_t Find(std::span<const ElementData> rows, const core::Guid& uid) const {
        if (_slots.empty()) {
            return -1;
        }
        const std::uint64_t hash = Hash(uid);
        const std::uint32_t tag = TagOf(hash);
        for (std::size_t slot = hash & _mask;; slot = (slot + 1) & _mask) {
            const std::uint32_t entry = _slots[slot];
            if (entry == Empty) {
                return -1;
            }
            if ((entry & ~_rowMask) == tag) {
                const auto row = static_cast<std::int32_t>(entry & _rowMask);
                if (rows[static_cast<std::size_t>(row)].Uid == uid) {
                    return row;
                }
            }
        }
    }

    // The row of each GUID, or -1, into `found` (as long as `uids`): what Find gives, for many GUIDs at once,
    // with the memory reads of neighbouring look-ups overlapped.
    void FindAll(std::span<const ElementData> rows, std::span<const core::Guid> uids,
                 std::span<std::int32_t> found) const;

    // When GUIDs repeat, the first row of each GUID in table order; null when every row has a GUID of its
    // own (then the rows themselves are that order).
    const std::vector<std::int32_t>* FirstRowsInOrder() const { return _hasRepeats ? &_order : nullptr; }

    std::size_t SlotCount() const { return _slots.size(); }

private:
    static std::uint64_t Hash(const core::Guid& uid) {
        std::uint64_t lo;
        std::uint64_t hi;
        std::memcpy(&lo, uid.ToByteArray().data(), 8);
        std::memcpy(&hi, uid.ToByteArray().data() + 8, 8);
        // Mixed whole: GUIDs made by counting differ in a few bytes only.
        std::uint64_t h = lo ^ (hi * 0x9E3779B97F4A7C15ULL);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ULL;
        h ^= h >> 32;
        return h;
    }

    // A slot no row is in: the row bits of a row are never all ones (see the constructor).
    static constexpr std::uint32_t Empty = ~std::uint32_t{0};

    // The hash's top bits, in the slot's bits above the row number (the slot is chosen by its low bits).
    std::uint32_t TagOf(std::uint64_t hash) const {
        return static_cast<std::uint32_t>(hash >> _tagShift) << _rowBits;
    }

    // Each: the tag in the bits above `_rowBits`, the row below them; or Empty.
    std::vector<std::uint32_t> _slots;
    std::size_t _mask = 0;
    std::uint32_t _rowMask = 0;
    unsigned _rowBits = 0;
    // 64 less the tag's width: 64 - (32 - _rowBits).
    unsigned _tagShift = 63;
    bool _hasRepeats = false;
    // Only when GUIDs repeat: the first row of each GUID, in table order.
    std::vector<std::int32_t> _order;
};

}  // namespace qzr::model::elements
