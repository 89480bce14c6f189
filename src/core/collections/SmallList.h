#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

namespace qzr::core {

// A list of plain values (trivially copyable) that holds up to `Inline` of them in itself and more in a
// block of its own, in the order they were added. It takes 16 bytes when its inline values fit in 12:
// for the many short lists of a large model (the loaded parts of an element, the draw handles of a
// level), where each vector would cost its own heap block and a larger map entry.
template <typename T, std::size_t Inline>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(Inline > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallList() = default;
    explicit SmallList(std::span<const T> values) { Append(values); }
    SmallList(const SmallList& other) { Append(other.Items()); }
    SmallList(SmallList&& other) noexcept { Take(other); }
    SmallList& operator=(const SmallList& other) {
        if (this != &other) {
            clear();
            Append(other.Items());
        }
        return *this;
    }
    SmallList& operator=(SmallList&& other) noexcept {
        if (this != &other) {
            FreeBlock();
            Take(other);
        }
        return *this;
    }
    ~SmallList() { FreeBlock(); }

    std::size_t size() const { return _size & kSizeMask; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return OnHeap() ? HeapCapacity() : Inline; }

    T* data() { return OnHeap() ? HeapBlock() : InlineValues(); }
    const T* data() const { return OnHeap() ? HeapBlock() : InlineValues(); }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }

    void push_back(const T& value) {
        const std::size_t count = size();
        if (count == capacity()) {
            const T copy = value;  // `value` may be one of the list's own
            Grow(count * 2);
            std::memcpy(static_cast<void*>(data() + count), &copy, sizeof(T));
        } else {
            std::memcpy(static_cast<void*>(data() + count), &value, sizeof(T));
        }
        ++_size;
    }
    // Removes every value equal to `value`, the others keeping their order; returns how many went.
    std::size_t Remove(const T& value) {
        const T copy = value;
        T* last = std::remove(begin(), end(), copy);
        const auto removed = static_cast<std::size_t>(end() - last);
        _size -= static_cast<std::uint32_t>(removed);
        return removed;
    }
    // Empties the list; a block of its own is kept for the values that come next.
    void clear() { _size &= kOnHeap; }

    friend bool operator==(const SmallList& a, const SmallList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr std::uint32_t kOnHeap = 0x80000000U;
    static constexpr std::uint32_t kSizeMask = ~kOnHeap;
    // On the heap the bytes hold the block's address and its capacity, copied in and out byte by byte
    // so that they need no more alignment than the values.
    static constexpr std::size_t kHeapBytes = sizeof(T*) + sizeof(std::uint32_t);
    static constexpr std::size_t kBytes = std::max(Inline * sizeof(T), kHeapBytes);

    std::span<const T> Items() const { return {data(), size()}; }
    bool OnHeap() const { return (_size & kOnHeap) != 0; }
    T* InlineValues() { return std::launder(reinterpret_cast<T*>(_bytes)); }
    const T* InlineValues() const { return std::launder(reinterpret_cast<const T*>(_bytes)); }
    T* HeapBlock() const {
        T* block = nullptr;
        std::memcpy(&block, _bytes, sizeof(block));
        return block;
    }
    std::size_t HeapCapacity() const {
        std::uint32_t capacity = 0;
        std::memcpy(&capacity, _bytes + sizeof(T*), sizeof(capacity));
        return capacity;
    }
    void SetHeap(T* block, std::size_t capacity) {
        const auto count = static_cast<std::uint32_t>(capacity);
        std::memcpy(_bytes, &block, sizeof(block));
        std::memcpy(_bytes + sizeof(T*), &count, sizeof(count));
        _size |= kOnHeap;
    }

    void Grow(std::size_t capacity) {
        capacity = std::max(capacity, Inline + 1);
        T* block = std::allocator<T>().allocate(capacity);
        if (!empty()) {
            std::memcpy(static_cast<void*>(block), data(), size() * sizeof(T));
        }
        FreeBlock();
        SetHeap(block, capacity);
    }
    void Append(std::span<const T> values) {
        if (size() + values.size() > capacity()) {
            Grow(size() + values.size());
        }
        if (!values.empty()) {
            std::memcpy(static_cast<void*>(data() + size()), values.data(), values.size() * sizeof(T));
        }
        _size += static_cast<std::uint32_t>(values.size());
    }
    // Lets go of a block of its own; the list is then inline with its size unchanged (callers set it).
    void FreeBlock() {
        if (OnHeap()) {
            std::allocator<T>().deallocate(HeapBlock(), HeapCapacity());
            _size &= kSizeMask;
        }
    }
    // Takes the values of `other`, which is left empty and inline.
    void Take(SmallList& other) {
        std::memcpy(_bytes, other._bytes, kBytes);
        _size = other._size;
        other._size = 0;
    }

    alignas(T) unsigned char _bytes[kBytes];
    std::uint32_t _size = 0;
};

}  // namespace qzr::core
