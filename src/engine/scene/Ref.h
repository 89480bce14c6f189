#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "base/Errors.h"
#include "core/messages/Lifetime.h"

namespace qzr::engine {

// A reference to a scene object or component that reads empty once its target is destroyed, so code that
// keeps one across frames never touches a freed object. T must offer lifetimeToken().
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* target)          // NOLINT(google-explicit-constructor)
        : _target(target) {
        if (target != nullptr) {
            _alive = target->lifetimeToken();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : _target(other.Get()) {
        if (_target != nullptr) {
            _alive = other.Token();
        }
    }

    // The target, or null once it is destroyed (or when the reference was never set).
    T* Get() const { return _alive.expired() ? nullptr : _target; }
    // Dereferencing a destroyed target raises an error instead of touching freed memory.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        _target = nullptr;
        _alive.reset();
    }
    const core::OwnerToken& Token() const { return _alive; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* Checked() const {
        T* target = Get();
        if (target == nullptr) {
            throw base::InvalidOperationError("The referenced scene object or component has been destroyed.");
        }
        return target;
    }

    T* _target = nullptr;
    core::OwnerToken _alive;
};

}  // namespace qzr::engine
