#pragma once

// A growable array of plain records whose backing array is handed out as it is: callers read and write
// the records in place, and a store of a million records costs one allocation per growth step. Growing
// keeps the records; Clear forgets the count and keeps the array. Records stay where they are until the
// next growth, like those of a vector.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "base/Errors.h"

namespace qzr::shared {

template <typename T>
class WrappedArray {
public:
    static constexpr double _resizeFactor = 1.4;

    explicit WrappedArray(std::int32_t capacity = 0)
        : _data(static_cast<std::size_t>(std::max(capacity, 0))) {}

    // The backing array, Capacity records long; the first Count are in use.
    T* Data() { return _data.data(); }
    const T* Data() const { return _data.data(); }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(_data.size()); }
    std::int32_t Count = 0;

    std::span<T> Used() { return {_data.data(), static_cast<std::size_t>(Count)}; }
    std::span<const T> Used() const { return {_data.data(), static_cast<std::size_t>(Count)}; }

    // The record at `index` of those in use.
    T& At(std::int32_t index) {
        if (index < 0 || index >= Count) {
            throw base::ArgumentOutOfRangeError("index");
        }
        return _data[static_cast<std::size_t>(index)];
    }
    const T& At(std::int32_t index) const { return const_cast<WrappedArray*>(this)->At(index); }

    // Stores the item at Count; a full array first grows by 8 records or by the factor, whichever is more.
    T& Add(const T& item) {
        if (Count == Capacity()) {
            const std::int32_t capacity = Capacity();
            Resize(std::max(capacity + 8, static_cast<std::int32_t>(capacity * _resizeFactor)));
        }
        _data[static_cast<std::size_t>(Count)] = item;
        return _data[static_cast<std::size_t>(Count++)];
    }

    void Clear() { Count = 0; }

    // Grows to exactly `capacity` when both the capacity and the count are below it.
    void EnsureCapacity(std::int32_t capacity) {
        if (Capacity() < capacity && Count < capacity) {
            Resize(capacity);
        }
    }

private:
    void Resize(std::int32_t capacity) { _data.resize(static_cast<std::size_t>(capacity)); }

    std::vector<T> _data;
};

}  // namespace qzr::shared
