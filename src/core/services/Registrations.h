#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/services/InstanceLocator.h"

namespace qzr::core {

// What an installation did, undone by the installation itself: each registration in the instance
// locator made through it, and each other step it is told of (an object type registered, a subscription,
// a raycaster added), is undone once, the newest first, by Uninstall or, at the latest, by the destructor.
// An installation keeps this as its last member, so that its services are still there while their
// registrations are withdrawn.
class Registrations {
public:
    Registrations() = default;
    Registrations(Registrations&& other) noexcept;
    // Undoes what this one holds first.
    Registrations& operator=(Registrations&& other) noexcept;
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;
    ~Registrations();

    // Registers `instance` under T (see InstanceLocator::RegisterInstance); Uninstall withdraws it. A
    // registration the locator refuses leaves nothing to undo.
    template <typename T>
    void Register(std::shared_ptr<T> instance, bool notify) {
        T* raw = instance.get();
        InstanceLocator::RegisterInstance<T>(std::move(instance), notify);
        OnUninstall([raw] { InstanceLocator::UnregisterInstance<T>(raw); });
    }
    template <typename T>
    void Register(T* instance, bool notify) {
        InstanceLocator::RegisterInstance<T>(instance, notify);
        OnUninstall([instance] { InstanceLocator::UnregisterInstance<T>(instance); });
    }

    // A step that undoes what was just done beside the registrations.
    void OnUninstall(std::function<void()> undo);

    // Undoes every step, the newest first; a second call does nothing (but undo what a step of the first
    // did through this object again).
    void Uninstall();

    bool Empty() const { return _undo.empty(); }

private:
    std::vector<std::function<void()>> _undo;
};

}  // namespace qzr::core
