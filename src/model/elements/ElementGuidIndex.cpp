#include "model/elements/ElementGuidIndex.h"

#include <algorithm>
#include <bit>

namespace qzr::model::elements {

ElementGuidIndex::ElementGuidIndex(std::span<const ElementData> rows) {
    if (rows.empty()) {
        return;
    }
    // At most half full, so that a probe ends after a step or two.
    _slots.assign(std::bit_ceil(rows.size() * 2), -1);
    _mask = _slots.size() - 1;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const core::Guid& uid = rows[row].Uid;
        std::size_t slot = Hash(uid) & _mask;
        while (_slots[slot] >= 0 && rows[static_cast<std::size_t>(_slots[slot])].Uid != uid) {
            slot = (slot + 1) & _mask;
        }
        const bool repeat = _slots[slot] >= 0;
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
        _slots[slot] = static_cast<std::int32_t>(row);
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
    for (std::size_t first = 0; first < uids.size(); first += Block) {
        const std::size_t count = std::min(Block, uids.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            slots[i] = Hash(uids[first + i]) & _mask;
            __builtin_prefetch(&_slots[slots[i]]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (const std::int32_t row = _slots[slots[i]]; row >= 0) {
                __builtin_prefetch(&rows[static_cast<std::size_t>(row)]);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const core::Guid& uid = uids[first + i];
            std::int32_t result = -1;
            for (std::size_t slot = slots[i];; slot = (slot + 1) & _mask) {
                const std::int32_t row = _slots[slot];
                if (row < 0) {
                    break;
                }
                if (rows[static_cast<std::size_t>(row)].Uid == uid) {
                    result = row;
                    break;
                }
            }
            found[first + i] = result;
        }
    }
}

}  // namespace qzr::model::elements
