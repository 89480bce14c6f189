#pragma once

// The drawing mapping files as the repositories read them. Each plant object's values (the positions of
// its drawings, or the P&ID elements standing for it) go into flat arrays in the order of the file, with
// a sorted index to find an object: read as the schema's map of vectors, a large plant would spend a node
// and an allocation on each of its objects, several times the size of the values themselves.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/DrawingMappingMessages.h"
#include "shared/io/Stream.h"

namespace qzr::model {

template <class Value>
class GuidLinkList {
public:
    // What the schema's map reader fills.
    using key_type = core::Guid;
    using mapped_type = std::vector<Value>;
    // Repeated objects are found by Index, once the whole file is read.
    bool contains(const core::Guid&) const { return false; }
    void insert(std::pair<core::Guid, std::vector<Value>> entry) { Add(entry.first, entry.second); }

    void Add(const core::Guid& key, std::span<const Value> values) {
        _keys.push_back(key);
        _starts.push_back(static_cast<std::uint32_t>(_values.size()));
        _values.insert(_values.end(), values.begin(), values.end());
        _sorted.clear();
    }
    std::size_t size() const { return _keys.size(); }
    // The values of all objects together.
    std::size_t ValueCount() const { return _values.size(); }
    const core::Guid& Key(std::size_t at) const { return _keys[at]; }
    // Every object, in the order read.
    std::span<const core::Guid> Keys() const { return _keys; }
    std::span<const Value> ValuesOf(std::size_t at) const {
        const std::size_t end = at + 1 < _starts.size() ? _starts[at + 1] : _values.size();
        return std::span<const Value>(_values).subspan(_starts[at], end - _starts[at]);
    }

    // Makes Find work; false when an object is listed twice. The lists keep the room reading left them:
    // the tail of a large list was never written, which the system does not back with memory, while a
    // copy to their size would hold both copies at once.
    bool Index() {
        _sorted.resize(_keys.size());
        for (std::size_t i = 0; i < _sorted.size(); ++i) {
            _sorted[i] = static_cast<std::uint32_t>(i);
        }
        std::sort(_sorted.begin(), _sorted.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return _keys[a] < _keys[b]; });
        return std::adjacent_find(_sorted.begin(), _sorted.end(), [this](std::uint32_t a, std::uint32_t b) {
                   return _keys[a] == _keys[b];
               }) == _sorted.end();
    }
    // Where the object stands in the list; none for an object the list does not hold (or before Index).
    std::optional<std::size_t> PositionOf(const core::Guid& key) const {
        const auto found =
            std::lower_bound(_sorted.begin(), _sorted.end(), key,
                             [this](std::uint32_t at, const core::Guid& k) { return _keys[at] < k; });
        if (found == _sorted.end() || _keys[*found] != key) {
            return std::nullopt;
        }
        return *found;
    }
    // The object's values; none for an object the list does not hold (or before Index).
    std::span<const Value> Find(const core::Guid& key) const {
        const auto at = PositionOf(key);
        return at ? ValuesOf(*at) : std::span<const Value>();
    }

private:
    std::vector<core::Guid> _keys;
    std::vector<std::uint32_t> _starts;  // where each object's values begin
    std::vector<Value> _values;
    std::vector<std::uint32_t> _sorted;  // positions of the objects in the order of their GUIDs
};

// drawingMapping.bytes (and the documents' mapping): the fields of DrawingObjectMapping.
struct DrawingMappingFile {
    std::vector<std::shared_ptr<SerializationModel::DrawingElement>> Drawings;
    GuidLinkList<std::int32_t> Mapping;
};

// sorviPidMapping.bytes: the fields of SorviPidDrawingObjectMapping.
struct SorviPidMappingFile {
    std::vector<std::shared_ptr<SerializationModel::DrawingElement>> Drawings;
    GuidLinkList<std::int32_t> PidElementToDrawingIndex;
    GuidLinkList<core::Guid> ThreeDElementToPidElement;
};

namespace detail {
[[noreturn]] void FailKeyListedTwice(std::uint32_t field);
}  // namespace detail

// Makes a list of the file searchable; refuses the file as a whole, as the schema's map reader refuses it,
// when an object is listed twice. `field` is the list's field number, for the message.
template <class Value>
void IndexMappingList(GuidLinkList<Value>& list, std::uint32_t field) {
    if (!list.Index()) {
        detail::FailKeyListedTwice(field);
    }
}

// The file's one message (the plain bytes of its container, or a stream of them read one entry at a time,
// so that a large plant's file is never held whole; `fileName` names the file in errors), with its object
// list indexed.
DrawingMappingFile ReadDrawingMappingFile(std::span<const std::uint8_t> plain);
DrawingMappingFile ReadDrawingMappingFile(shared::Stream& plain, std::string_view fileName);
// Only the 3D objects' list is indexed: the P&ID elements' list is the caller's to index when it needs it
// (IndexMappingList, field 2), once it has let the downloaded bytes go.
SorviPidMappingFile ReadSorviPidMappingFile(std::span<const std::uint8_t> plain);
SorviPidMappingFile ReadSorviPidMappingFile(shared::Stream& plain, std::string_view fileName);

}  // namespace qzr::model
