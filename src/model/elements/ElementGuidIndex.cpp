#include "model/elements/ElementGuidIndex.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "base/Errors.h"

namespace qzr::model::elements {

ElementGuidIndex::ElementGuidIndex(std::span<const ElementData> rows) {
    if (rows.empty()) {
        return;
    }
    constexpr std::size_t MaxRows = std::numeric_limits<std::int32_t>::max();
    if (rows.size() > MaxRows) {
        throw base::ArgumentOutOfRangeError("An element table of " + std::to_string(rows.size()) +
                                            " rows has more than the " + std::to_string(MaxRows) +
                                            " rows its GUID index can number");
    }
    // As many row bits as the row count needs: the largest row then has a zero among them, so no entry is
    // Empty; the rest of the 32 bits (at least one) are the tag.
    _rowBits = static_cast<unsigned>(std::bit_width(rows.size()));
    _rowMask = (std::uint32_t{1} << _rowBits) - 1;
    _tagShift = 64 - (32 - _rowBits);
    // At most 0.6 full: with the tags a probe rarely reads a row it does not want.
    _slots.assign(std::bit_ceil((rows.size() * 5 + 2) / 3), Empty);
    _mask = _slots.size() - 1;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const core::Guid& uid = rows[row].Uid;
        const std::uint64_t hash = Hash(uid);
        const std::uint32_t tag = TagOf(hash);
        std::size_t slot = hash & _mask;
        while (_slots[slot] != Empty &&
               ((_slots[slot] & ~_rowMask) != tag || rows[_slots[slot] & _rowMask].Uid != uid)) {
            slot = (slot + 1) & _mask;
        }
        const bool repeat = _slots[slot] != Empty;
        if (repeat && !_hasRepeats) {
            // The first repeat: every row before it was the first of its GUID.
            _hasRepeats = true;
            _order.reserve(rows.size());
            for (std::size_t earlier = 0; earlier < row; ++earlier) {
                _order.push_back(static_cast<std::int32_t>(earlier));
            }
        } else if (!repeat && _hasRepeats) {
            _order.push_back(static_cast<std::int32_t>(row));
        }
        // The later row of a repeated GUID is the one found.
        _slots[slot] = tag | static_cast<std::uint32_t>(row);
    }
}

void ElementGuidIndex::FindAll(std::span<const ElementData> rows, std::span<const core::Guid> uids,
                               std::span<std::int32_t> found) const {
    if (_slots.empty()) {
        std::fill(found.begin(), found.end(), -1);
        return;
    }
    // Block by block: the slots are asked for first, then the rows they name, then each look-up ends.
    constexpr std::size_t Block = 64;
    std::size_t slots[Block];
    std::uint32_t tags[Block];
    for (std::size_t first = 0; first < uids.size(); first += Block) {
        const std::size_t count = std::min(Block, uids.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t hash = Hash(uids[first + i]);
            slots[i] = hash & _mask;
            tags[i] = TagOf(hash);
            __builtin_prefetch(&_slots[slots[i]]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (const std::uint32_t entry = _slots[slots[i]];
                entry != Empty && (entry & ~_rowMask) == tags[i]) {
                __builtin_prefetch(&rows[entry & _rowMask]);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const core::Guid& uid = uids[first + i];
            std::int32_t result = -1;
            for (std::size_t slot = slots[i];; slot = (slot + 1) & _mask) {
                const std::uint32_t entry = _slots[slot];
                if (entry == Empty) {
                    break;
                }
                if ((entry & ~_rowMask) == tags[i] && rows[entry & _rowMask].Uid == uid) {
                    result = static_cast<std::int32_t>(entry & _rowMask);
                    break;
                }
            }
            found[first + i] = result;
        }
    }
}

}  // namespace qzr::model::elements
