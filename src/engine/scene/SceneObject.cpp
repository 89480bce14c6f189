/*
 * Implements the tree side of scene objects: placement, activity, lookup by path and the adding of
 * components. An object sits in exactly one owning list, its parent's children or the scene's
 * roots, and sibling order is the order of that list. Whether an object is active in the hierarchy
 * is cached per object, so SetActive and SetParent both finish with RefreshActivity, which updates
 * the cached flags down the tree and then lets the affected components react. The Scene carries
 * out creation, the moves between lists and component registration.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

namespace detail {
// Returns the slot itself, so AddComponent can write it and put the previous owner back when
// constructions nest. Each thread has its own slot.
SceneObject*& PendingOwner() {
    thread_local SceneObject* owner = nullptr;
    return owner;
}
}  // namespace detail

namespace {

// Splits "A/B/C" into its names; an empty name anywhere makes the path unusable (empty result).
std::vector<std::string_view> SplitPath(std::string_view path) {
    // The names are views into the caller's text and must not outlive it.
    std::vector<std::string_view> names;
    while (true) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // Also catches a trailing slash: after "Canvas/" the remaining path is empty, so the names
        // gathered so far are dropped.
        if (name.empty()) {
            return {};
        }
        names.push_back(name);
        if (slash == std::string_view::npos) {
            return names;
        }
        path.remove_prefix(slash + 1);
    }
}

// A divisor near zero returns the value undivided, which keeps infinities and NaN out of the local
// scale.
float SafeDivide(float value, float by) {
    return std::fabs(by) < 1e-12F ? value : value / by;
}

}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    // The parent's scene wins over the current one, so a child is made in the same scene as its
    // parent.
    Scene& scene = parent != nullptr ? parent->ownerScene() : Scene::current();
    return scene.CreateObject(std::move(name), parent);
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    return Scene::current().Find(nameOrPath);
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        throw base::ArgumentOutOfRangeError("A layer must lie between 0 and 31.");
    }
    _layer = layer;
}

void SceneObject::SetActive(bool value) {
    if (_activeSelf == value) {
        return;
    }
    _activeSelf = value;
    RefreshActivity();
}

void SceneObject::RefreshActivity() {
    // Works in two passes: every flag in the subtree is settled before the first component reacts.
    // Those reactions may destroy other components, hence the Refs, which turn null once their
    // target is freed.
    std::vector<SceneObject*> changed;
    CollectActivityChanges(changed);
    std::vector<Ref<Component>> components;
    for (SceneObject* object : changed) {
        for (const auto& c : object->_components) {
            components.emplace_back(c.get());
        }
    }
    for (const Ref<Component>& c : components) {
        if (Component* component = c.Get()) {
            component->RefreshState();
        }
    }
}

void SceneObject::CollectActivityChanges(std::vector<SceneObject*>& changed) {
    // Reads the parent's cached flag, so parents must be updated before their children.
    const bool active = _activeSelf && (_parent == nullptr || _parent->_activeInHierarchy);
    // An unchanged result ends the descent, since nothing below can change either. A child
    // switched off by itself stays as it is when its parent is toggled.
    if (active == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = active;
    changed.push_back(this);
    for (const auto& child : _children) {
        child->CollectActivityChanges(changed);
    }
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent) {
        return;
    }
    // All checks come before the first change, so a throw leaves the tree as it was.
    if (_tearingDown || (parent != nullptr && parent->_tearingDown)) {
        throw base::InvalidOperationError("A scene object cannot be moved while its destruction runs.");
    }
    if (parent != nullptr) {
        if (&parent->ownerScene() != _scene) {
            throw base::InvalidOperationError(
                "A scene object can only be moved under an object of its own scene.");
        }
        if (parent->IsChildOf(*this)) {
            throw base::InvalidOperationError(
                "A scene object cannot become a child of itself or of one of its descendants.");
        }
    }
    // World values depend on the parent chain and have to be read before the move.
    const math::types::Vector3 position = _transform.position();
    const math::types::Quaternion rotation = _transform.rotation();
    const math::types::Vector3 scale = _transform.lossyScale();

    _scene->Attach(_scene->Detach(*this), parent);
    const bool doomedParent = parent != nullptr && parent->_destroying;
    // The destruction mark follows the new place: leaving a doomed tree clears it, joining one
    // sets it.
    if (_destroying || doomedParent) {
        _scene->Remark(*this, doomedParent);
    }

    if (worldPositionStays) {
        _transform.setPosition(position);
        _transform.setRotation(rotation);
        if (parent != nullptr) {
            const math::types::Vector3 parentScale = parent->_transform.lossyScale();
            // A world scale of 6 under a parent scale of 2 becomes a local scale of 3.
            _transform.setLocalScale({SafeDivide(scale.x, parentScale.x), SafeDivide(scale.y, parentScale.y),
                                      SafeDivide(scale.z, parentScale.z)});
        } else {
            _transform.setLocalScale(scale);
        }
    }
    // Only this object's own components are told, before the lifecycle calls that RefreshActivity
    // makes.
    for (const auto& component : _components) {
        component->OnTransformParentChanged();
    }
    RefreshActivity();
}

SceneObject* SceneObject::GetChild(std::size_t index) const {
    if (index >= _children.size()) {
        throw base::ArgumentOutOfRangeError("The child index is out of range.");
    }
    return _children[index].get();
}

std::vector<SceneObject*> SceneObject::children() const {
    std::vector<SceneObject*> children;
    children.reserve(_children.size());
    for (const auto& child : _children) {
        children.push_back(child.get());
    }
    return children;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    for (std::string_view name : SplitPath(path)) {
        // Matches direct children only, one level per name, and follows the first of several with
        // the same name.
        const auto it = std::find_if(current->_children.begin(), current->_children.end(),
                                     [&](const auto& child) { return child->_name == name; });
        if (it == current->_children.end()) {
            return nullptr;
        }
        current = it->get();
    }
    // Still at the start means the path gave no names, as with "" or "B//C".
    return current == this ? nullptr : const_cast<SceneObject*>(current);
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->_parent != nullptr) {
        o = o->_parent;
    }
    return *o;
}

std::size_t SceneObject::GetSiblingIndex() const {
    const auto& siblings = _parent != nullptr ? _parent->_children : _scene->_roots;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == this; });
    return static_cast<std::size_t>(it - siblings.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    auto& siblings = _parent != nullptr ? _parent->_children : _scene->_roots;
    const std::size_t from = GetSiblingIndex();
    // The list holds at least this object, so the subtraction cannot wrap; larger indices mean
    // last.
    const std::size_t to = std::min(index, siblings.size() - 1);
    // Rotating only the span between both positions keeps the others in order: moving b to 0 in
    // {a, off, b} gives {b, a, off}.
    if (from < to) {
        std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(from),
                    siblings.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    siblings.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    } else if (to < from) {
        std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(to),
                    siblings.begin() + static_cast<std::ptrdiff_t>(from),
                    siblings.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
}

void SceneObject::SetAsLastSibling() {
    const auto& siblings = _parent != nullptr ? _parent->_children : _scene->_roots;
    SetSiblingIndex(siblings.size() - 1);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The object must own the component before RefreshState, which can run Awake and OnEnable at
    // once, so that those calls already find it among the object's components.
    _components.push_back(std::move(component));
    _scene->Register(raw);
    raw->RefreshState();
}

}  // namespace qzr::engine
