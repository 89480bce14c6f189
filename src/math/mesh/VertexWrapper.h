#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::math {

// A live, read-only view of a list that converts each element as it is read (for example exchanging
// Y and Z, or narrowing to single precision). It reads the list at every access, so elements added
// later show through; it must not outlive the object that owns the list.
template <class TStored, class TReturned>
class VertexWrapper {
public:
    using ConvertAndSwap = TReturned (*)(const TStored& vector, bool swapYWithZ);

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TReturned;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TReturned;

        Iterator() = default;
        Iterator(const VertexWrapper* view, std::size_t index) : _view(view), _index(index) {}

        TReturned operator*() const { return _view->Convert(_index); }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++_index;
            return old;
        }
        bool operator==(const Iterator& other) const { return _index == other._index; }

    private:
        const VertexWrapper* _view = nullptr;
        std::size_t _index = 0;
    };

    VertexWrapper(const std::vector<TStored>& vectorList, bool swapYWithZ, ConvertAndSwap convertFunction)
        : _vectorList(&vectorList), _swapYWithZ(swapYWithZ), _convertFunction(convertFunction) {}

    int Count() const { return static_cast<int>(_vectorList->size()); }
    bool IsReadOnly() const { return true; }

    // Throws base::ArgumentOutOfRangeError outside 0 .. Count - 1.
    TReturned operator[](int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= _vectorList->size()) {
            throw base::ArgumentOutOfRangeError(
                "Index was out of range. Must be non-negative and less than the size "
                "of the collection. (Parameter 'index')");
        }
        return Convert(static_cast<std::size_t>(index));
    }

    // Writes converted element i to array[arrayIndex + i]. Throws base::ArgumentError when the
    // destination is too short.
    void CopyTo(std::span<TReturned> array, std::size_t arrayIndex) const {
        const std::size_t count = _vectorList->size();
        if (arrayIndex > array.size() || array.size() - arrayIndex < count) {
            throw base::ArgumentError(
                "Destination array is not long enough to copy all the items in the "
                "collection. Check array index and length.");
        }
        for (std::size_t i = 0; i < count; ++i) {
            array[arrayIndex + i] = Convert(i);
        }
    }

    // All converted elements in order, for bulk copies into engine buffers.
    std::vector<TReturned> ToVector() const {
        std::vector<TReturned> result;
        result.reserve(_vectorList->size());
        for (std::size_t i = 0; i < _vectorList->size(); ++i) {
            result.push_back(Convert(i));
        }
        return result;
    }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, _vectorList->size()); }

private:
    TReturned Convert(std::size_t index) const {
        return _convertFunction((*_vectorList)[index], _swapYWithZ);
    }

    const std::vector<TStored>* _vectorList;
    bool _swapYWithZ;
    ConvertAndSwap _convertFunction;
};

}  // namespace qzr::math
