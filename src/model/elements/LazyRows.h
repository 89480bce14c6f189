#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace qzr::model::elements {

// A value for each row of a large table, none at first: the rows are made only when the first value is
// set, so that a model none of whose rows was ever given a value keeps no table. Reads and writes of
// rows need no lock (callers keep a row to one thread at a time, as with a plain array); only the
// making of the rows takes one.
template <typename T>
class LazyRows {
public:
    explicit LazyRows(std::size_t count) : _count(count) {}
    LazyRows(const LazyRows&) = delete;
    LazyRows& operator=(const LazyRows&) = delete;

    std::size_t size() const { return _count; }
    // Whether the rows have been made (a value was set).
    bool Made() const { return _rows.load(std::memory_order_acquire) != nullptr; }

    const std::optional<T>& Get(std::size_t row) const {
        static const std::optional<T> none;
        const auto* rows = _rows.load(std::memory_order_acquire);
        return rows == nullptr ? none : rows[row];
    }

    void Set(std::size_t row, const std::optional<T>& value) {
        auto* rows = _rows.load(std::memory_order_acquire);
        if (rows == nullptr) {
            if (!value) {
                return;
            }
            const std::lock_guard lock(_making);
            rows = _rows.load(std::memory_order_relaxed);
            if (rows == nullptr) {
                _owner = std::make_unique<std::optional<T>[]>(_count);
                rows = _owner.get();
                _rows.store(rows, std::memory_order_release);
            }
        }
        rows[row] = value;
    }

private:
    std::size_t _count;
    std::atomic<std::optional<T>*> _rows = nullptr;
    std::unique_ptr<std::optional<T>[]> _owner;
    std::mutex _making;
};

}  // namespace qzr::model::elements
