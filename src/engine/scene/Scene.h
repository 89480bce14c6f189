#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace qzr::engine {

// The set of live scene objects and the per-frame calls of their components. One scene is current at a
// time: a Scene made on the stack (as tests do) is current until it is destroyed, and otherwise a default
// scene made on first use is. Destroying a scene frees every object in it at once, with their OnDisable and
// OnDestroy calls.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& current();

    SceneObject* CreateObject(std::string name = "New Object", SceneObject* parent = nullptr);

    std::size_t rootCount() const { return _roots.size(); }
    SceneObject* GetRoot(std::size_t index) const;
    std::vector<SceneObject*> rootObjects() const;
    // See SceneObject::Find.
    SceneObject* Find(std::string_view nameOrPath) const;
    // The first component of that type on an active object, in the order components were added.
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const;

    // Marks the object (with its subtree) or the component for destruction at the end of the frame. Null and
    // already marked targets are ignored.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Frees at once, with OnDisable and OnDestroy; safe to call from inside a lifecycle call.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    // The object's whole tree (from its root) survives Reset.
    void DontDestroyOnLoad(SceneObject* object);
    // Starts over with a fresh scene: frees every object except the trees kept by DontDestroyOnLoad.
    void Reset();

    // The frame's phases, run by Application::Frame in this order.
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroyed();

    // While building a template's tree, Awake and OnEnable wait until the outermost End, so that a
    // component's Awake sees the finished tree.
    void BeginBuild();
    void EndBuild();

    std::size_t objectCount() const { return _objectCount; }

private:
    friend class SceneObject;
    friend class Component;

    void Register(Component* component);
    void Unregister(Component* component);
    // A component whose class has no Update (or LateUpdate) of its own is called no more in that phase.
    void DropFromUpdates(Component& component);
    void DropFromLateUpdates(Component& component);
    void Compact();
    void MarkForDestruction(SceneObject& object) { Remark(object, true); }
    // Sets the destruction marks below here from the requests and whether an ancestor is doomed.
    void Remark(SceneObject& object, bool doomedAncestor);
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    void Attach(std::unique_ptr<SceneObject> object, SceneObject* parent);
    void TearDown(SceneObject& object);
    void TearDown(Component& component);
    void Free(std::unique_ptr<SceneObject> object);
    void FreeComponent(Component& component);
    template <class F>
    void ForEachLive(F&& f) const;

    Scene* _previous;
    std::vector<std::unique_ptr<SceneObject>> _roots;
    // Every attached component in the order it was added; freed ones leave a null until the next Compact.
    std::vector<Component*> _components;
    bool _hasHoles = false;
    // The components of each frame phase, in the order they were added: those not started yet, and those
    // that may have an Update or a LateUpdate of their own. A sheet holds tens of thousands of components
    // with neither; the phases pass over only the rest. Emptied slots are null until the next Compact.
    std::vector<Component*> _starting;
    std::vector<Component*> _updating;
    std::vector<Component*> _lateUpdating;
    bool _phaseHoles = false;
    int _iterating = 0;
    std::vector<Ref<SceneObject>> _pendingObjects;
    std::vector<Ref<Component>> _pendingComponents;
    int _buildDepth = 0;
    std::vector<Ref<Component>> _pendingActivation;
    std::size_t _objectCount = 0;
};

// Shorthands on the current scene.
void Destroy(SceneObject* object);
void Destroy(Component* component);
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);
void DontDestroyOnLoad(SceneObject* object);

template <class F>
void Scene::ForEachLive(F&& f) const {
    for (Component* c : _components) {
        if (c != nullptr && !c->isDestroyed() && c->sceneObject().activeInHierarchy()) {
            if (f(c)) {
                return;
            }
        }
    }
}

template <class T>
T* Scene::FindObjectOfType() const {
    T* found = nullptr;
    ForEachLive([&](Component* c) {
        found = dynamic_cast<T*>(c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
    std::vector<T*> found;
    ForEachLive([&](Component* c) {
        if (auto* typed = dynamic_cast<T*>(c)) {
            found.push_back(typed);
        }
        return false;
    });
    return found;
}

}  // namespace qzr::engine
