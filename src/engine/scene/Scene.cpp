#include "engine/scene/Scene.h"

#include <algorithm>

#include "base/Errors.h"

namespace qzr::engine {

namespace {
Scene* gCurrent = nullptr;

// Walks the tree depth first, parents before children, until `visit` returns true.
template <class F>
bool Visit(SceneObject& object, F& visit) {
    if (visit(object)) {
        return true;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        if (Visit(*object.GetChild(i), visit)) {
            return true;
        }
    }
    return false;
}
}  // namespace

Scene::Scene() : _previous(gCurrent) {
    gCurrent = this;
}

Scene::~Scene() {
    ++_buildDepth;  // nothing made during the teardown wakes up any more
    _pendingObjects.clear();
    _pendingComponents.clear();
    while (!_roots.empty()) {
        DestroyImmediate(_roots.back().get());
    }
    if (gCurrent == this) {
        gCurrent = _previous;
    }
}

Scene& Scene::current() {
    if (gCurrent == nullptr) {
        // Lives for the run: freeing it during static destruction would call components after the
        // services they use are gone.
        gCurrent = new Scene();
    }
    return *gCurrent;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    if (parent != nullptr && &parent->ownerScene() != this) {
        throw base::InvalidOperationError(
            "A scene object can only be moved under an object of its own scene.");
    }
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject* raw = object.get();
    raw->_activeInHierarchy = parent == nullptr || parent->activeInHierarchy();
    Attach(std::move(object), parent);
    ++_objectCount;
    return raw;
}

SceneObject* Scene::GetRoot(std::size_t index) const {
    if (index >= _roots.size()) {
        throw base::ArgumentOutOfRangeError("The root index is out of range.");
    }
    return _roots[index].get();
}

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> roots;
    roots.reserve(_roots.size());
    for (const auto& r : _roots) {
        roots.push_back(r.get());
    }
    return roots;
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
    const bool fromRoot = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (fromRoot) {
        nameOrPath.remove_prefix(1);
    }
    const std::size_t slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    if (first.empty() || (slash != std::string_view::npos && rest.empty())) {
        return nullptr;
    }
    // The rest of the path must run through active children only.
    auto resolve = [&](SceneObject& start) -> SceneObject* {
        SceneObject* current = &start;
        std::string_view path = rest;
        while (!path.empty()) {
            const std::size_t cut = path.find('/');
            const std::string_view name = path.substr(0, cut);
            SceneObject* next = nullptr;
            for (std::size_t i = 0; i < current->childCount() && next == nullptr; ++i) {
                SceneObject* child = current->GetChild(i);
                if (child->name() == name && child->activeInHierarchy()) {
                    next = child;
                }
            }
            if (next == nullptr || name.empty()) {
                return nullptr;
            }
            current = next;
            path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        }
        return current;
    };
    SceneObject* found = nullptr;
    auto visit = [&](SceneObject& object) {
        if (!object.activeInHierarchy()) {
            return false;
        }
        if (object.name() == first) {
            found = resolve(object);
        }
        return found != nullptr;
    };
    for (const auto& root : _roots) {
        if (fromRoot) {
            if (root->activeInHierarchy() && root->name() == first) {
                found = resolve(*root);
            }
        } else {
            Visit(*root, visit);
        }
        if (found != nullptr) {
            break;
        }
    }
    return found;
}

void Scene::Destroy(SceneObject* object) {
    if (object == nullptr || object->_destroyRequested) {
        return;
    }
    object->_destroyRequested = true;
    MarkForDestruction(*object);
    _pendingObjects.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (component == nullptr || component->_destroyRequested) {
        return;
    }
    component->_destroyRequested = true;
    component->_destroying = true;
    _pendingComponents.emplace_back(component);
}

void Scene::Remark(SceneObject& object, bool doomedAncestor) {
    object._destroying = doomedAncestor || object._destroyRequested || object._tearingDown;
    for (const auto& c : object._components) {
        c->_destroying = object._destroying || c->_destroyRequested || c->_torndown;
    }
    for (const auto& child : object._children) {
        Remark(*child, object._destroying);
    }
}

void Scene::DestroyImmediate(SceneObject* object) {
    if (object == nullptr || object->_tearingDown) {
        return;
    }
    MarkForDestruction(*object);
    Ref<SceneObject> alive(object);
    TearDown(*object);
    // The lifecycle calls may have freed it (or an ancestor) themselves.
    if (alive) {
        Free(Detach(*object));
    }
    Compact();
}

void Scene::DestroyImmediate(Component* component) {
    if (component == nullptr || component->_torndown) {
        return;
    }
    SceneObject& owner = component->sceneObject();
    Ref<Component> alive(component);
    TearDown(*component);
    // While its object is being freed, the component goes with it.
    if (alive && !owner._tearingDown) {
        FreeComponent(*component);
    }
    Compact();
}

void Scene::TearDown(SceneObject& object) {
    object._tearingDown = true;
    std::vector<Ref<Component>> components;
    for (const auto& c : object._components) {
        components.emplace_back(c.get());
    }
    for (const Ref<Component>& c : components) {
        if (Component* component = c.Get()) {
            TearDown(*component);
        }
    }
    std::vector<Ref<SceneObject>> children;
    for (const auto& child : object._children) {
        children.emplace_back(child.get());
    }
    for (const Ref<SceneObject>& c : children) {
        if (SceneObject* child = c.Get(); child != nullptr && !child->_tearingDown) {
            TearDown(*child);
        }
    }
}

void Scene::TearDown(Component& component) {
    if (component._torndown) {
        return;
    }
    component._destroying = true;
    component._torndown = true;
    if (component._live) {
        component._live = false;
        component.Invoke("OnDisable", &Component::OnDisable);
    }
    if (component._awoken) {
        component.Invoke("OnDestroy", &Component::OnDestroy);
    }
    Unregister(&component);
}

void Scene::Free(std::unique_ptr<SceneObject> object) {
    // Components added by the teardown calls themselves get their teardown here; indices, because those
    // calls may add more.
    auto release = [this](auto& self, SceneObject& o) -> void {
        o._tearingDown = true;
        for (std::size_t i = 0; i < o._components.size(); ++i) {
            TearDown(*o._components[i]);
        }
        for (std::size_t i = 0; i < o._children.size(); ++i) {
            self(self, *o._children[i]);
        }
        for (const auto& c : o._components) {
            c->_lifetime.End();
        }
        o._lifetime.End();
        --_objectCount;
    };
    release(release, *object);
    object.reset();
}

void Scene::FreeComponent(Component& component) {
    auto& list = component.sceneObject()._components;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it == list.end()) {
        return;
    }
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    owned->_lifetime.End();
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject& object) {
    auto& siblings = object._parent != nullptr ? object._parent->_children : _roots;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == &object; });
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    object._parent = nullptr;
    return owned;
}

void Scene::Attach(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    object->_parent = parent;
    // Its world placement now follows another chain.
    object->_transform.Touch();
    (parent != nullptr ? parent->_children : _roots).push_back(std::move(object));
}

void Scene::DontDestroyOnLoad(SceneObject* object) {
    if (object != nullptr) {
        object->root()._keepOnReset = true;
    }
}

void Scene::Reset() {
    ProcessDestroyed();
    std::vector<Ref<SceneObject>> doomed;
    for (const auto& root : _roots) {
        if (!root->_keepOnReset) {
            doomed.emplace_back(root.get());
        }
    }
    for (const Ref<SceneObject>& r : doomed) {
        DestroyImmediate(r.Get());
    }
}

namespace {
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

void Take(std::vector<Component*>& list, Component* component, std::size_t& slot) {
    slot = list.size();
    list.push_back(component);
}

// Empties the component's slot; true when it was there.
bool Leave(std::vector<Component*>& list, const Component* component, std::size_t& slot) {
    if (slot < list.size() && list[slot] == component) {
        list[slot] = nullptr;
        slot = kNoSlot;
        return true;
    }
    return false;
}

template <class SlotOf>
void CompactList(std::vector<Component*>& list, SlotOf slotOf) {
    std::size_t kept = 0;
    for (Component* c : list) {
        if (c != nullptr) {
            slotOf(*c) = kept;
            list[kept++] = c;
        }
    }
    list.resize(kept);
}
}  // namespace

void Scene::Register(Component* component) {
    component->_updateIndex = _components.size();
    _components.push_back(component);
    Take(_starting, component, component->_startSlot);
    Take(_updating, component, component->_updatingSlot);
    Take(_lateUpdating, component, component->_lateUpdatingSlot);
}

void Scene::Unregister(Component* component) {
    if (component->_updateIndex < _components.size() && _components[component->_updateIndex] == component) {
        _components[component->_updateIndex] = nullptr;
        _hasHoles = true;
    }
    bool left = Leave(_starting, component, component->_startSlot);
    left = Leave(_updating, component, component->_updatingSlot) || left;
    left = Leave(_lateUpdating, component, component->_lateUpdatingSlot) || left;
    _phaseHoles = _phaseHoles || left;
}

void Scene::DropFromUpdates(Component& component) {
    _phaseHoles = Leave(_updating, &component, component._updatingSlot) || _phaseHoles;
}

void Scene::DropFromLateUpdates(Component& component) {
    _phaseHoles = Leave(_lateUpdating, &component, component._lateUpdatingSlot) || _phaseHoles;
}

void Scene::Compact() {
    if (_iterating > 0) {
        return;
    }
    if (_hasHoles) {
        std::size_t kept = 0;
        for (Component* c : _components) {
            if (c != nullptr) {
                c->_updateIndex = kept;
                _components[kept++] = c;
            }
        }
        _components.resize(kept);
        _hasHoles = false;
    }
    if (_phaseHoles) {
        CompactList(_starting, [](Component& c) -> std::size_t& { return c._startSlot; });
        CompactList(_updating, [](Component& c) -> std::size_t& { return c._updatingSlot; });
        CompactList(_lateUpdating, [](Component& c) -> std::size_t& { return c._lateUpdatingSlot; });
        _phaseHoles = false;
    }
}

void Scene::RunUpdate() {
    ++_iterating;
    // Components added from here on wait for the next frame.
    const std::size_t starting = _starting.size();
    for (std::size_t i = 0; i < starting; ++i) {
        Component* c = _starting[i];
        if (c != nullptr && !c->_started && c->_live && !c->_destroying) {
            c->_started = true;
            Leave(_starting, c, c->_startSlot);
            _phaseHoles = true;
            c->Invoke("Start", &Component::Start);
        }
    }
    const std::size_t count = _updating.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updating[i];
        if (c != nullptr && c->_started && c->_live && !c->_destroying) {
            c->Invoke("Update", &Component::Update);
        }
    }
    --_iterating;
    // The started ones and those without an update of their own left holes: without this, every later
    // frame would walk past the holes of every component ever made.
    Compact();
}

void Scene::RunLateUpdate() {
    ++_iterating;
    const std::size_t count = _lateUpdating.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _lateUpdating[i];
        if (c != nullptr && c->_started && c->_live && !c->_destroying) {
            c->Invoke("LateUpdate", &Component::LateUpdate);
        }
    }
    --_iterating;
}

void Scene::ProcessDestroyed() {
    while (!_pendingComponents.empty() || !_pendingObjects.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(_pendingComponents);
        for (const Ref<Component>& c : components) {
            DestroyImmediate(c.Get());
        }
        std::vector<Ref<SceneObject>> objects;
        objects.swap(_pendingObjects);
        for (const Ref<SceneObject>& o : objects) {
            DestroyImmediate(o.Get());
        }
    }
    Compact();
}

void Scene::BeginBuild() {
    ++_buildDepth;
}

void Scene::EndBuild() {
    if (_buildDepth == 0 || --_buildDepth > 0) {
        return;
    }
    std::vector<Ref<Component>> pending;
    pending.swap(_pendingActivation);
    for (const Ref<Component>& c : pending) {
        if (Component* component = c.Get()) {
            component->RefreshState();
        }
    }
}

void Destroy(SceneObject* object) {
    if (object != nullptr) {
        object->ownerScene().Destroy(object);
    }
}
void Destroy(Component* component) {
    if (component != nullptr) {
        component->sceneObject().ownerScene().Destroy(component);
    }
}
void DestroyImmediate(SceneObject* object) {
    if (object != nullptr) {
        object->ownerScene().DestroyImmediate(object);
    }
}
void DestroyImmediate(Component* component) {
    if (component != nullptr) {
        component->sceneObject().ownerScene().DestroyImmediate(component);
    }
}
void DontDestroyOnLoad(SceneObject* object) {
    if (object != nullptr) {
        object->ownerScene().DontDestroyOnLoad(object);
    }
}

}  // namespace qzr::engine
