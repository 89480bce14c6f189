#pragma once

// Read-only list views whose contents may be moved by their storage (compaction) while nobody reads
// them. A reader that needs a stable list for a while takes a synchronized view, which holds the
// storage's read lock until it is released.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>

#include "base/Errors.h"

namespace qzr::shared {

namespace detail {
[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowLockReleased();
}  // namespace detail

// A view that holds a read lock from its creation until Release() or its destruction; reading through
// it after that fails with "Synchronization lock is already released".
template <typename T>
class SynchronizedList {
public:
    SynchronizedList() = default;
    SynchronizedList(std::shared_lock<std::shared_mutex> lock, const T* data, std::size_t count)
        : _lock(std::move(lock)), _data(data), _count(count), _held(true) {}
    SynchronizedList(SynchronizedList&& other) noexcept
        : _lock(std::move(other._lock)), _data(other._data), _count(other._count), _held(other._held) {
        other._held = false;
    }
    SynchronizedList& operator=(SynchronizedList&& other) noexcept {
        if (this != &other) {
            Release();
            _lock = std::move(other._lock);
            _data = other._data;
            _count = other._count;
            _held = other._held;
            other._held = false;
        }
        return *this;
    }
    SynchronizedList(const SynchronizedList&) = delete;
    SynchronizedList& operator=(const SynchronizedList&) = delete;
    ~SynchronizedList() { Release(); }

    void Release() {
        if (_lock.owns_lock()) {
            _lock.unlock();
        }
        _held = false;
    }
    bool IsReleased() const { return !_held; }

    int Count() const {
        CheckHeld();
        return static_cast<int>(_count);
    }
    const T& operator[](int index) const {
        CheckHeld();
        if (index < 0 || static_cast<std::size_t>(index) >= _count) {
            detail::ThrowIndexOutOfRange();
        }
        return _data[index];
    }
    std::span<const T> Span() const {
        CheckHeld();
        return {_data, _count};
    }
    const T* begin() const { return Span().data(); }
    const T* end() const { return Span().data() + _count; }

private:
    void CheckHeld() const {
        if (!_held) {
            detail::ThrowLockReleased();
        }
    }

    std::shared_lock<std::shared_mutex> _lock;
    const T* _data = nullptr;
    std::size_t _count = 0;
    bool _held = false;
};

template <typename T>
class ISynchronizeableList {
public:
    virtual ~ISynchronizeableList() = default;

    virtual int Count() const = 0;
    // Reads one item under the read lock; an index outside 0 .. Count - 1 is an out-of-range error.
    virtual T operator[](int index) const = 0;
    virtual SynchronizedList<T> Synchronized() const = 0;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = T;
        using pointer = void;
        Iterator() = default;
        Iterator(const ISynchronizeableList* list, int index) : _list(list), _index(index) {}
        T operator*() const { return (*_list)[_index]; }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        void operator++(int) { ++_index; }
        bool operator==(const Iterator& other) const { return _index == other._index; }

    private:
        const ISynchronizeableList* _list = nullptr;
        int _index = 0;
    };
    // Item by item, each read under the lock; take Synchronized() for a stable pass over many items.
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }
};

// The one shared empty list, for parts that have no data of that kind.
template <typename T>
class DummySynchronizeableList final : public ISynchronizeableList<T> {
public:
    static const std::shared_ptr<const DummySynchronizeableList>& Instance() {
        static const std::shared_ptr<const DummySynchronizeableList> instance(new DummySynchronizeableList());
        return instance;
    }

    int Count() const override { return 0; }
    T operator[](int) const override { detail::ThrowIndexOutOfRange(); }
    SynchronizedList<T> Synchronized() const override {
        return SynchronizedList<T>(std::shared_lock<std::shared_mutex>(), nullptr, 0);
    }

private:
    DummySynchronizeableList() = default;
};

}  // namespace qzr::shared
