#include "model/elements/ElementGuidIndex.h"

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

}  // namespace qzr::model::elements
