#include "engine/scene/Component.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

Component::Component() : _owner(detail::PendingOwner()) {
    if (_owner == nullptr) {
        throw base::InvalidOperationError("Components are created through SceneObject::AddComponent.");
    }
}

Component::~Component() = default;

void Component::Update() {
    _owner->ownerScene().DropFromUpdates(*this);
}

void Component::LateUpdate() {
    _owner->ownerScene().DropFromLateUpdates(*this);
}

Transform& Component::transform() const {
    return _owner->transform();
}

const std::string& Component::name() const {
    return _owner->name();
}

void Component::setEnabled(bool value) {
    if (_enabled == value) {
        return;
    }
    _enabled = value;
    RefreshState();
}

void Component::RefreshState() {
    if (_torndown) {
        return;
    }
    Scene& scene = _owner->ownerScene();
    if (!_awoken && scene._buildDepth > 0) {
        scene._pendingActivation.emplace_back(this);
        return;
    }
    if (!_awoken && _owner->activeInHierarchy()) {
        _awoken = true;
        Invoke("Awake", &Component::Awake);
    }
    // Read again: Awake, OnEnable and OnDisable may themselves switch the component or its object.
    const bool wanted = !_torndown && _awoken && _enabled && _owner->activeInHierarchy();
    if (wanted != _live) {
        _live = wanted;
        Invoke(wanted ? "OnEnable" : "OnDisable", wanted ? &Component::OnEnable : &Component::OnDisable);
    }
}

void Component::Invoke(const char* what, void (Component::*member)()) {
    try {
        (this->*member)();
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string(what) + " of " + core::TypeName(typeid(*this)) + " on \"" +
                                _owner->name() + "\" failed: " + e.what());
    }
}

}  // namespace qzr::engine
