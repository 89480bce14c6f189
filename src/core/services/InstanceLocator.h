#pragma once

#include <memory>
#include <typeindex>

#include "core/services/InitializationObserver.h"

namespace qzr::core {

// The service locator: at most one service per type, registered under the type the caller names
// (`RegisterInstance<IFileDownloaderFactory>(...)` registers under the interface, not the class).
//
// Two kinds of registration:
// - a std::shared_ptr: the locator shares ownership and keeps the service for the life of the loaded
//   model (until ClearAll or UnregisterInstance), or for the whole run when the type is long-lived;
// - a plain pointer: the object belongs to someone else (a scene component registering itself) and
//   must unregister itself before it goes away.
//
// Resolve may be called from any thread; registrations happen on the main thread. Nothing is locked
// while a service is destroyed or an observer is called, so both may use the locator again.
//
// A resolved pointer is valid only on the main thread, and only while the service stays registered:
// the main thread unregisters and destroys services between frames (on model change, with ClearAll).
// Resolve again where it is needed rather than keeping the pointer across frames, or, where a class keeps
// its collaborator (or hands it to a worker), take a real share of a service registered by shared
// pointer (shared_from_this). Never wrap a resolved pointer in a std::shared_ptr that owns nothing: the
// service would go while the holder still believes it shared.
class InstanceLocator {
public:
    // Stores `instance` under T; with `notify` it is then announced to the initialization observer.
    // A second registration of T fails with ArgumentError and leaves the first one in place; a null
    // instance fails with ArgumentNullError.
    template <typename T>
    static void RegisterInstance(std::shared_ptr<T> instance, bool notify) {
        T* raw = instance.get();
        Add(typeid(T), std::shared_ptr<void>(std::move(instance), static_cast<void*>(raw)));
        if (notify) {
            InitializationObserver::Notify<T>(raw);
        }
    }

    template <typename T>
    static void RegisterInstance(T* instance, bool notify) {
        // An empty owner with a stored pointer: the locator refers to the object without owning it.
        Add(typeid(T), std::shared_ptr<void>(std::shared_ptr<void>(), static_cast<void*>(instance)));
        if (notify) {
            InitializationObserver::Notify<T>(instance);
        }
    }

    // The service registered under T, or null. Never throws.
    template <typename T>
    static T* Resolve() {
        return static_cast<T*>(Find(typeid(T)));
    }

    // Removes T's registration when it holds `instance`; a registration of another instance stays
    // (a late component must not remove its successor) and the mismatch is logged. The announcement of
    // the instance is withdrawn too, so that a successor registered with notify reaches new observers.
    template <typename T>
    static void UnregisterInstance(const T* instance) {
        if (Remove(typeid(T), static_cast<const void*>(instance))) {
            InitializationObserver::ForgetAnnouncement<T>(instance);
        }
    }

    // On model change: removes every registration except those of the long-lived types, clears the
    // initialization observer but keeps the announcements of the long-lived services, and destroys the
    // services the locator owned, the newest first.
    static void ClearAll();

    // Marks T as a service that outlives model changes (ClearAll keeps it). Their types live in the layers
    // above, so the start-up marks them: the render streaming manager, the API controller, the event
    // controller, the message box manager, the GUI state handler, the hotkey controller and the VR
    // controller.
    template <typename T>
    static void MarkLongLived() {
        MarkLongLived(typeid(T));
    }

private:
    static void Add(std::type_index type, std::shared_ptr<void> instance);
    static void* Find(std::type_index type);
    static bool Remove(std::type_index type, const void* instance);
    static void MarkLongLived(std::type_index type);
};

}  // namespace qzr::core
