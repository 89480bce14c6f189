/*
 * Turns a mapping file's GUID-keyed lists into integer keys with their values laid end to end; the
 * constructor fills the table and the const methods read it. Objects stay at their file position
 * in the key and start arrays, while two sorted arrays of positions, one by row and one by GUID,
 * serve the binary searches of Find. A row has a meaning only in the storage that gave it, so
 * lookups need that same storage.
 */
#include "pid/repositories/ObjectDrawingTable.h"

#include <algorithm>

#include "shared/collections/Slices.h"

namespace qzr::pid {

ObjectDrawingTable::ObjectDrawingTable(const model::GuidLinkList<std::int32_t>& objects,
                                       const model::elements::ElementStorage* threeD) {
    const std::span<const core::Guid> guids = objects.Keys();
    // Without a storage the rows stay -1, and the loop below then keeps every object by its GUID.
    std::vector<std::int32_t> rows(guids.size(), -1);
    if (threeD != nullptr) {
        // A few slices at once: looking up each of a large plant's objects in turn waits on memory.
        shared::Slices(guids.size(), std::size_t{1} << 14, 8)
            .Run([&](std::size_t, std::size_t from, std::size_t to) {
                // Each slice writes its own stretch of rows, so slices that run together need no
                // lock.
                threeD->FindRows(guids.subspan(from, to - from),
                                 std::span<std::int32_t>(rows).subspan(from, to - from));
            });
    }
    _keys.reserve(guids.size());
    _starts.reserve(guids.size());
    _values.reserve(objects.ValueCount());
    for (std::size_t at = 0; at < guids.size(); ++at) {
        if (rows[at] >= 0) {
            _byRow.push_back(static_cast<std::uint32_t>(at));
            _keys.push_back(rows[at]);
        } else {
            _byGuid.push_back(static_cast<std::uint32_t>(at));
            // The size is read before the GUID is appended, so it is the index the GUID is about
            // to get. The first such object has key -1, the second -2, and -1 - (-2) = 1 leads
            // back to its GUID; row 0 and index 0 cannot be confused.
            _keys.push_back(-1 - static_cast<std::int32_t>(_guids.size()));
            _guids.push_back(guids[at]);
        }
        // Taken before the values are appended: the lists {2, 0}, {} and {1} give the starts 0, 2,
        // 2.
        _starts.push_back(static_cast<std::uint32_t>(_values.size()));
        const auto values = objects.ValuesOf(at);
        _values.insert(_values.end(), values.begin(), values.end());
    }
    // Positions are sorted, not the keys themselves, so the objects keep their file order.
    std::sort(_byRow.begin(), _byRow.end(),
              [this](std::uint32_t a, std::uint32_t b) { return _keys[a] < _keys[b]; });
    const auto guidOf = [this](std::uint32_t at) -> const core::Guid& {
        return _guids[static_cast<std::size_t>(-1 - _keys[at])];
    };
    std::sort(_byGuid.begin(), _byGuid.end(),
              [&](std::uint32_t a, std::uint32_t b) { return guidOf(a) < guidOf(b); });
}

std::span<const std::int32_t> ObjectDrawingTable::ValuesOf(std::size_t at) const {
    // The last object has no next start and ends with the values. With starts 0, 2, 2 and three
    // values, object 1 covers 2 to 2, which is empty, and object 2 covers 2 to 3.
    const std::size_t end = at + 1 < _starts.size() ? _starts[at + 1] : _values.size();
    return std::span<const std::int32_t>(_values).subspan(_starts[at], end - _starts[at]);
}

std::span<const std::int32_t> ObjectDrawingTable::Find(const core::Guid& guid,
                                                       const model::elements::ElementStorage* threeD) const {
    if (threeD != nullptr && !_byRow.empty()) {
        std::int32_t row = -1;
        threeD->FindRows(std::span<const core::Guid>(&guid, 1), std::span<std::int32_t>(&row, 1));
        if (row >= 0) {
            const auto found =
                std::lower_bound(_byRow.begin(), _byRow.end(), row,
                                 [this](std::uint32_t at, std::int32_t r) { return _keys[at] < r; });
            // A row the table does not list falls through to the search by GUID.
            if (found != _byRow.end() && _keys[*found] == row) {
                return ValuesOf(*found);
            }
        }
    }
    const auto found =
        std::lower_bound(_byGuid.begin(), _byGuid.end(), guid, [this](std::uint32_t at, const core::Guid& g) {
            return _guids[static_cast<std::size_t>(-1 - _keys[at])] < g;
        });
    if (found != _byGuid.end() && _guids[static_cast<std::size_t>(-1 - _keys[*found])] == guid) {
        return ValuesOf(*found);
    }
    return {};
}

bool ObjectDrawingTable::ElementAt(std::size_t at, const model::elements::ElementStorage& threeD,
                                   model::elements::ElementIdentifier& element) const {
    const std::int32_t key = _keys[at];
    if (key >= 0) {
        element = model::elements::ElementIdentifier(key, model::elements::ElementSource::ThreeD);
        return true;
    }
    return threeD.TryGetElementStorageIdentifier(_guids[static_cast<std::size_t>(-1 - key)], element);
}

}  // namespace qzr::pid
