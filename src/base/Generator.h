#pragma once

#include <coroutine>
#include <exception>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace qzr::base {

// A lazy sequence written as a coroutine: the body runs only as far as the next `co_yield` each time the
// caller asks for the next element, so a long sequence can be consumed a piece at a time (one per frame,
// say).
//
//     Generator<int> Count(int n) { for (int i = 0; i < n; ++i) co_yield i; }
//     for (int i : Count(3)) ...
//
// An error raised by the body reaches the caller at the increment (or begin) that resumed it.
//
// g++ 12 destroys the temporaries of a conditional expression (`co_yield c ? a() : b()`) twice; yield a named
// value in that case.
template <typename T>
class Generator {
public:
    using value_type = std::remove_cvref_t<T>;
    // Elements of a value sequence may be moved out by the caller (a sequence of unique_ptr, say).
    using reference = std::conditional_t<std::is_reference_v<T>, T, value_type&>;
    using pointer = std::add_pointer_t<std::remove_reference_t<reference>>;

    struct promise_type {
        pointer _current = nullptr;
        std::exception_ptr _error;

        // Keeps a copy of a yielded lvalue in the coroutine frame, so the caller may move from it
        // without touching the body's own object.
        struct CopyAwaiter {
            value_type copy;
            promise_type* promise;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) noexcept { promise->_current = std::addressof(copy); }
            void await_resume() const noexcept {}
        };

        Generator get_return_object() {
            return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        // A temporary yielded by value lives in the coroutine frame until the body resumes.
        std::suspend_always yield_value(std::remove_reference_t<reference>&& value) noexcept
            requires(!std::is_reference_v<T> || std::is_rvalue_reference_v<T>) {
            _current = std::addressof(value);
            return {};
        }
        std::suspend_always yield_value(
            std::remove_reference_t<reference>& value) noexcept requires std::is_lvalue_reference_v<T> {
            _current = std::addressof(value);
            return {};
        }
        CopyAwaiter yield_value(const value_type& value) requires(!std::is_reference_v<T>) {
            return CopyAwaiter{value, this};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { _error = std::current_exception(); }
        // Waiting inside a sequence makes no sense; forbid it at compile time.
        template <typename U>
        std::suspend_never await_transform(U&&) = delete;
    };

    using Handle = std::coroutine_handle<promise_type>;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = Generator::value_type;

        Iterator() = default;
        explicit Iterator(Handle handle) : _handle(handle) {}

        reference operator*() const { return static_cast<reference>(*_handle.promise()._current); }
        Iterator& operator++() {
            Advance(_handle);
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !_handle || _handle.done(); }

    private:
        Handle _handle = nullptr;
    };

    Generator() = default;
    Generator(Generator&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Generator& operator=(Generator&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    ~Generator() { Reset(); }

    // Starts the body; may be called once (the sequence is single-pass).
    Iterator begin() {
        if (_handle) {
            Advance(_handle);
        }
        return Iterator(_handle);
    }
    std::default_sentinel_t end() const noexcept { return {}; }

    // Walks the rest of the sequence into a list.
    std::vector<value_type> ToVector() {
        std::vector<value_type> result;
        for (auto&& item : *this) {
            result.push_back(std::move(item));
        }
        return result;
    }

private:
    explicit Generator(Handle handle) : _handle(handle) {}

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

}  // namespace qzr::base
