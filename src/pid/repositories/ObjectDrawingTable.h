#pragma once

// The drawings of each plant object of a drawing mapping, kept by the object's row in the 3D storage
// instead of its GUID: 4 bytes an object instead of 16. An object the storage does not hold keeps its GUID.
// The objects keep the order of the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ids/Guid.h"
#include "model/elements/ElementStorage.h"
#include "model/files/DrawingMappingFiles.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {

class ObjectDrawingTable {
public:
    ObjectDrawingTable() = default;
    // The file's objects with their drawings, rows found in the storage (none: every object by its GUID).
    ObjectDrawingTable(const model::GuidLinkList<std::int32_t>& objects,
                       const model::elements::ElementStorage* threeD);

    std::size_t size() const { return _keys.size(); }
    // The drawings of the object with that GUID; none for an object the table does not hold. `threeD` is the
    // storage the table was made with.
    std::span<const std::int32_t> Find(const core::Guid& guid,
                                       const model::elements::ElementStorage* threeD) const;
    // The drawings of the object at `at`, in the file's order of objects.
    std::span<const std::int32_t> ValuesOf(std::size_t at) const;
    // The object at `at` as an element of the storage; false when the storage does not hold it.
    bool ElementAt(std::size_t at, const model::elements::ElementStorage& threeD,
                   model::elements::ElementIdentifier& element) const;

private:
    // Each object's row, or -1 - its place among the GUIDs of the objects the storage did not hold.
    std::vector<std::int32_t> _keys;
    std::vector<core::Guid> _guids;
    std::vector<std::uint32_t> _starts;  // where each object's drawings begin
    std::vector<std::int32_t> _values;
    // The positions of the objects kept by row, in the order of their rows, and of those kept by GUID, in
    // the order of their GUIDs.
    std::vector<std::uint32_t> _byRow;
    std::vector<std::uint32_t> _byGuid;
};

}  // namespace qzr::pid
