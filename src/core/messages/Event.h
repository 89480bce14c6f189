#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qzr::core {

// A multicast event. Subscribe returns a token; handlers may subscribe or unsubscribe (themselves or
// others) while the event fires: a handler removed during a call is not called afterwards, a handler
// added during a call is called from the next Invoke on.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        const Token token = ++_nextToken;
        _entries->push_back(Entry{token, std::make_shared<Handler>(std::move(handler)), true});
        return token;
    }

    // Returns false when the token was not (or no longer) subscribed.
    bool Unsubscribe(Token token) {
        for (auto& entry : *_entries) {
            if (entry.token == token && entry.alive) {
                entry.alive = false;
                _dirty = true;
                if (_firing == 0) {
                    Compact();
                }
                return true;
            }
        }
        return false;
    }

    // Calls the handlers in subscription order; returns how many were called.
    int Invoke(Args... args) {
        auto entries = _entries;  // keeps the list alive while handlers change it
        const std::size_t count = entries->size();
        int called = 0;
        ++_firing;
        struct Guard {
            Event* self;
            ~Guard() {
                if (--self->_firing == 0 && self->_dirty) {
                    self->Compact();
                }
            }
        } guard{this};
        for (std::size_t i = 0; i < count && i < entries->size(); ++i) {
            if (!(*entries)[i].alive) {
                continue;
            }
            auto handler = (*entries)[i].handler;
            (*handler)(args...);
            ++called;
        }
        return called;
    }

    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& e : *_entries) {
            n += e.alive ? 1 : 0;
        }
        return n;
    }

    bool Empty() const { return Count() == 0; }

    void Clear() {
        for (auto& e : *_entries) {
            e.alive = false;
        }
        _dirty = true;
        if (_firing == 0) {
            Compact();
        }
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Handler> handler;
        bool alive;
    };

    void Compact() {
        auto fresh = std::make_shared<std::vector<Entry>>();
        for (auto& e : *_entries) {
            if (e.alive) {
                fresh->push_back(e);
            }
        }
        _entries = std::move(fresh);
        _dirty = false;
    }

    std::shared_ptr<std::vector<Entry>> _entries = std::make_shared<std::vector<Entry>>();
    Token _nextToken = 0;
    int _firing = 0;
    bool _dirty = false;
};

// Unsubscribes when it goes out of scope.
template <typename... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : _event(&event), _token(event.Subscribe(std::move(handler))) {}
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& other) noexcept { *this = std::move(other); }
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _event = std::exchange(other._event, nullptr);
            _token = other._token;
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }

    void Reset() {
        if (_event != nullptr) {
            _event->Unsubscribe(_token);
            _event = nullptr;
        }
    }

private:
    Event<Args...>* _event = nullptr;
    typename Event<Args...>::Token _token = 0;
};

}  // namespace qzr::core
