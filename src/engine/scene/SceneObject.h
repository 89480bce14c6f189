#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace qzr::engine {

class Scene;

// A node of the scene: a name, an active flag, a layer and a tag, a Transform, its components and its
// children, which it owns. Objects are made with Create (or Scene::CreateObject) and freed by Destroy, which
// takes effect at the end of the frame.
class SceneObject {
public:
    static constexpr int kLayerCount = 32;

    // Makes an object in the current scene, as a child of `parent` when one is given (local values zero).
    static SceneObject* Create(std::string name = "New Object", SceneObject* parent = nullptr);
    // The first active object with that name, or, for a path "A/B/C", the first active object named A
    // (anywhere in the scene; a leading "/" means a root) with an active child B with an active child C.
    static SceneObject* Find(std::string_view nameOrPath);

    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void setTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    // 0 to 31; anything else is an out-of-range error.
    void setLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    // Active itself and all its ancestors.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene& ownerScene() const { return *_scene; }

    SceneObject* parent() const { return _parent; }
    // With worldPositionStays the world position, rotation and (as far as it can) scale are kept; otherwise
    // the local values are. A null parent makes it a root. Making an object a child of itself or of one of
    // its descendants, and moving an object into or out of a tree while that tree's destruction runs, are
    // invalid operations.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return _children.size(); }
    // Out-of-range indices are an out-of-range error.
    SceneObject* GetChild(std::size_t index) const;
    std::vector<SceneObject*> children() const;
    // A descendant by relative path ("B/C"), inactive ones included; null when there is none.
    SceneObject* FindChild(std::string_view path) const;
    // True for the object itself and for its descendants.
    bool IsChildOf(const SceneObject& ancestor) const;
    SceneObject& root();
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Marked for destruction (freed at the end of the frame), itself or through an ancestor. An object moved
    // out from under a doomed ancestor before the frame ends is no longer marked.
    bool isDestroyed() const { return _destroying; }
    // Expires when the object is freed.
    core::OwnerToken lifetimeToken() const { return _lifetime.Token(); }

    // Adds a component built from the arguments; see Component for when its lifecycle calls run.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // On this object or a descendant, depth first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // On this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const;
    std::size_t componentCount() const { return _components.size(); }

private:
    friend class Scene;
    friend class Component;

    SceneObject(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    // Recomputes ActiveInHierarchy below here and runs the lifecycle calls that follow from a change.
    void RefreshActivity();
    void CollectActivityChanges(std::vector<SceneObject*>& changed);
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const;

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    bool _destroyRequested = false;
    bool _keepOnReset = false;
    bool _tearingDown = false;
    SceneObject* _parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Transform _transform{*this};
    core::Lifetime _lifetime;
};

namespace detail {
// The object whose AddComponent is constructing a component, read by Component's constructor.
SceneObject*& PendingOwner();
}  // namespace detail

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    SceneObject*& pending = detail::PendingOwner();
    SceneObject* const previous = pending;
    pending = this;
    std::unique_ptr<T> component;
    try {
        component = std::make_unique<T>(std::forward<Args>(args)...);
    } catch (...) {
        pending = previous;
        throw;
    }
    pending = previous;
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : _components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : _components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            found.push_back(typed);
        }
    }
    return found;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !_activeInHierarchy) {
        return;
    }
    for (const auto& c : _components) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            found.push_back(typed);
            if (firstOnly) {
                return;
            }
        }
    }
    for (const auto& child : _children) {
        child->CollectInChildren(found, includeInactive, firstOnly);
        if (firstOnly && !found.empty()) {
            return;
        }
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive, true);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive, false);
    return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (T* found = o->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _owner->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _owner->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return _owner->GetComponentInParent<T>();
}

}  // namespace qzr::engine
