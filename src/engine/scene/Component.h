#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/messages/Lifetime.h"

namespace qzr::engine {

class SceneObject;
class Scene;
class Transform;

// Behaviour attached to a scene object, which owns it. The scene calls its lifecycle members in
// this order (the contract every component may rely on):
//
//   Awake      once, when the object is first active in the hierarchy (at once from AddComponent when it is;
//              for a template, after the whole tree is built). Runs even while the component is disabled.
//   OnEnable   each time it becomes enabled while its object is active in the hierarchy (right after Awake
//              the first time).
//   Start      once, in the first frame's update phase in which it is enabled, before its first Update and
//              before any Update of that frame. Components added during a frame start in the next frame.
//   Update     every frame while enabled, in the order the components were added.
//   LateUpdate every frame after all Updates, for started components that are still enabled.
//   OnDisable  each time it stops being enabled or its object stops being active, and before OnDestroy.
//   OnDestroy  once, when the destruction takes effect (end of frame), only if Awake ran.
//
// A component marked for destruction gets no further Start, Update or LateUpdate, but stays readable (and
// its Ref non-empty) until the end of the frame. An error raised by a lifecycle member is logged and the
// frame goes on.
class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& sceneObject() const { return *_owner; }
    Transform& transform() const;
    // The name of the scene object.
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void setEnabled(bool value);
    // Enabled, on an object active in the hierarchy, and its OnEnable has run.
    bool isActiveAndEnabled() const { return _live; }
    // Marked for destruction (it is freed at the end of the frame).
    bool isDestroyed() const { return _destroying; }

    // Expires when the component is freed: registrations made with it stop, and Refs to it read empty.
    core::OwnerToken lifetimeToken() const { return _lifetime.Token(); }

    // Lookups on the component's object (defined with SceneObject).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    // The owning object is already set while the constructor runs, so a constructor may read sceneObject().
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // These two do nothing here, and tell the scene that the component's class has none of its own, so it
    // is not called in that phase again: an override must not call them.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After the object moved under another parent (its transform already re-expressed as asked).
    virtual void OnTransformParentChanged() {}

private:
    friend class SceneObject;
    friend class Scene;

    // Brings the OnEnable/OnDisable state in line with the enabled flag and the object's activity, calling
    // Awake first when the object is active for the first time.
    void RefreshState();
    // Runs one lifecycle member; an error it raises is logged, not passed on.
    void Invoke(const char* what, void (Component::*member)());

    SceneObject* _owner;
    core::Lifetime _lifetime;
    std::size_t _updateIndex = 0;
    // Where the component stands in the scene's phase lists (past the end: not there).
    std::size_t _startSlot = static_cast<std::size_t>(-1);
    std::size_t _updatingSlot = static_cast<std::size_t>(-1);
    std::size_t _lateUpdatingSlot = static_cast<std::size_t>(-1);
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;
    bool _destroying = false;
    bool _destroyRequested = false;
    bool _torndown = false;
};

}  // namespace qzr::engine

#include "engine/scene/SceneObject.h"
