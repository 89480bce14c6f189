#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "core/text/TypeName.h"

namespace qzr::core {

namespace detail {
// Logs, once per pool, that more objects were made than the pool keeps: a hint that objects are taken
// and never given back, or that the maximum is too small.
void LogObjectPoolExceeded(std::size_t created, std::size_t maximum, const std::string& typeName);
}  // namespace detail

// Reusable objects of type T, handed out by value: collections keep their capacity while they rest in
// the pool, and types with identity are pooled as std::unique_ptr<X>. Spares are handed out first in,
// first out. Safe from any thread: the reset action runs under the pool's lock, the create action
// outside it.
template <typename T>
class ObjectPool {
public:
    using ResetAction = std::function<void(T&)>;
    using CreateAction = std::function<T()>;

    ObjectPool(std::size_t maximumPoolSize, ResetAction resetAction, CreateAction createAction)
        : _maximumPoolSize(maximumPoolSize),
          _resetAction(std::move(resetAction)),
          _createAction(std::move(createAction)) {}

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A spare object when there is one, otherwise a new one from the create action.
    T New() {
        std::unique_lock lock(_mutex);
        if (!_spares.empty()) {
            T object = std::move(_spares.front());
            _spares.pop_front();
            return object;
        }
        ++_created;
        const bool firstOverflow = _created == _maximumPoolSize + 1;
        const std::size_t created = _created;
        lock.unlock();
        if (firstOverflow) {
            detail::LogObjectPoolExceeded(created, _maximumPoolSize, TypeName<T>());
        }
        return _createAction ? _createAction() : T{};
    }

    // Resets and keeps the object when fewer than the maximum are kept; otherwise drops it.
    bool Store(T object) {
        std::lock_guard lock(_mutex);
        if (_spares.size() >= _maximumPoolSize) {
            return false;
        }
        if (_resetAction) {
            _resetAction(object);
        }
        _spares.push_back(std::move(object));
        return true;
    }

    std::size_t MaximumPoolSize() const { return _maximumPoolSize; }

    // How many objects the create action has made so far.
    std::size_t CreatedCount() const {
        std::lock_guard lock(_mutex);
        return _created;
    }

    // How many spares are kept now.
    std::size_t Count() const {
        std::lock_guard lock(_mutex);
        return _spares.size();
    }

private:
    const std::size_t _maximumPoolSize;
    const ResetAction _resetAction;
    const CreateAction _createAction;
    mutable std::mutex _mutex;
    std::deque<T> _spares;
    std::size_t _created = 0;
};

}  // namespace qzr::core
