#pragma once

// The lazy sequences of the shape definitions (circles, edges, corner points, command lines). The body of
// a sequence runs only as far as the element the consumer asks for, and reads the shape at that time.

#include <coroutine>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace qzr::math {

// A single-pass sequence written as a coroutine. An error raised by the body reaches the caller at the
// begin() or increment that resumed it, so a shape that has no circles fails when they are enumerated.
//
// g++ 12 rejects braced initializer lists inside coroutine bodies ("array used as initializer"): build
// such values in a plain function and yield its result.
template <typename T>
class Sequence {
public:
    struct promise_type {
        std::optional<T> _current;
        std::exception_ptr _error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T value) {
            _current.emplace(std::move(value));
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { _error = std::current_exception(); }
        template <typename U>
        std::suspend_never await_transform(U&&) = delete;
    };

    using Handle = std::coroutine_handle<promise_type>;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = T;

        Iterator() = default;
        explicit Iterator(Handle handle) : _handle(handle) {}

        T& operator*() const { return *_handle.promise()._current; }
        T* operator->() const { return &*_handle.promise()._current; }
        Iterator& operator++() {
            Advance(_handle);
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !_handle || _handle.done(); }

    private:
        Handle _handle = nullptr;
    };

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    // Starts the body; a sequence is walked once (ask the shape again to walk it anew).
    Iterator begin() {
        if (_handle) {
            Advance(_handle);
        }
        return Iterator(_handle);
    }
    std::default_sentinel_t end() const noexcept { return {}; }

    // Walks the rest of the sequence into a list.
    std::vector<T> ToVector() {
        std::vector<T> result;
        for (auto& item : *this) {
            result.push_back(std::move(item));
        }
        return result;
    }

private:
    explicit Sequence(Handle handle) : _handle(handle) {}

    static void Advance(Handle handle) {
        handle.resume();
        if (handle.promise()._error) {
            std::rethrow_exception(std::exchange(handle.promise()._error, nullptr));
        }
    }

    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = nullptr;
        }
    }

    Handle _handle = nullptr;
};

}  // namespace qzr::math
