#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qzr::core {

// An event whose listeners may be added and removed from any thread while it is raised on another.
// Raising reads a snapshot of the listener list and calls it outside any lock, so a listener may
// subscribe, unsubscribe or call back into its owner.
template <typename... Args>
class ConcurrentEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        std::lock_guard lock(_mutex);
        const Token token = ++_nextToken;
        auto next = std::make_shared<List>(*_listeners);
        next->push_back({token, std::make_shared<const Handler>(std::move(handler))});
        _listeners = std::move(next);
        return token;
    }

    bool Unsubscribe(Token token) {
        std::lock_guard lock(_mutex);
        auto next = std::make_shared<List>();
        next->reserve(_listeners->size());
        bool found = false;
        for (const auto& entry : *_listeners) {
            if (entry.first == token) {
                found = true;
            } else {
                next->push_back(entry);
            }
        }
        _listeners = std::move(next);
        return found;
    }

    bool HasListeners() const {
        std::lock_guard lock(_mutex);
        return !_listeners->empty();
    }

    // Returns how many listeners were called.
    int Invoke(Args... args) const {
        std::shared_ptr<const List> listeners;
        {
            std::lock_guard lock(_mutex);
            listeners = _listeners;
        }
        for (const auto& entry : *listeners) {
            (*entry.second)(args...);
        }
        return static_cast<int>(listeners->size());
    }

private:
    using List = std::vector<std::pair<Token, std::shared_ptr<const Handler>>>;

    mutable std::mutex _mutex;
    std::shared_ptr<const List> _listeners = std::make_shared<const List>();
    Token _nextToken = 0;
};

}  // namespace qzr::core
