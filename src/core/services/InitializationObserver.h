#pragma once

#include <functional>
#include <typeindex>
#include <unordered_set>
#include <utility>

#include "core/messages/Lifetime.h"

namespace qzr::core {

// Lets a component wait for a service that may start after it. A service is "announced" when it is
// registered with notification or announced with Notify; each waiting callback is called exactly once
// with the first announced instance of its type, and skipped when its owner is gone by then.
//
// Callbacks run outside the observer's lock, so a callback may observe, notify or remove observations
// itself. Everything here is safe to call from any thread; callbacks run on the announcing thread.
class InitializationObserver {
public:
    template <typename T>
    using Callback = std::function<void(T*)>;

    // Calls `callback` at once when T has been announced (unless the owner is gone); otherwise keeps it
    // and calls it when T is first announced. An exception of an immediate call reaches the caller.
    template <typename T>
    static void Observe(Callback<T> callback, OwnerToken owner = {}) {
        ObserveErased(typeid(T), Erase<T>(std::move(callback)), std::move(owner));
    }

    // The first announcement of T records `instance` and calls the callbacks waiting for T in the order
    // they were kept. Later announcements of T, and a null instance, do nothing.
    template <typename T>
    static void Notify(T* instance) {
        NotifyErased(typeid(T), static_cast<void*>(instance));
    }

    // Drops the owner's waiting callbacks for T, or for every type. An empty token drops nothing.
    template <typename T>
    static void RemoveObserve(const OwnerToken& owner) {
        RemoveObserveErased(std::type_index(typeid(T)), owner, false);
    }
    static void RemoveObserve(const OwnerToken& owner) {
        RemoveObserveErased(std::type_index(typeid(void)), owner, true);
    }

    // Forgets that `instance` was announced as T, so that a successor registered under T is announced
    // afresh instead of callers being handed the one that went away. Nothing happens when T was
    // announced with another instance. Called by the service locator when a service is unregistered.
    template <typename T>
    static void ForgetAnnouncement(const T* instance) {
        ForgetAnnouncementErased(typeid(T), static_cast<const void*>(instance));
    }

    // Drops every waiting callback and every announcement except those of the types in `keepAnnounced`
    // (the long-lived services, which survive a model change).
    static void Clear(const std::unordered_set<std::type_index>& keepAnnounced = {});

private:
    using ErasedCallback = std::function<void(void*)>;

    template <typename T>
    static ErasedCallback Erase(Callback<T> callback) {
        return [callback = std::move(callback)](void* instance) { callback(static_cast<T*>(instance)); };
    }

    static void ObserveErased(std::type_index type, ErasedCallback callback, OwnerToken owner);
    static void NotifyErased(std::type_index type, void* instance);
    static void RemoveObserveErased(std::type_index type, const OwnerToken& owner, bool allTypes);
    static void ForgetAnnouncementErased(std::type_index type, const void* instance);
};

}  // namespace qzr::core
