/*
 * Keeps one event system reachable through a file-wide pointer, tracks which scene object is
 * selected, and drives pointer input once per update. Targets, raycasters and modules register
 * themselves as raw pointers, a repeated registration is ignored, and each has to unregister
 * before it dies. An update first applies a postponed selection and then hands the frame to a
 * single input module, which in turn asks for the view target and for raycasts.
 */
#include "interaction/selection/DelayedEventSystem.h"

#include <algorithm>

#include "interaction/input/IPointerTarget.h"
#include "interaction/selection/InputModules.h"

namespace qzr::interaction {

namespace {
DelayedEventSystem* gCurrent = nullptr;
}

DelayedEventSystem::DelayedEventSystem() {
    gCurrent = this;
}

DelayedEventSystem::~DelayedEventSystem() {
    // An older system that dies after a newer one was made must leave the newer one current.
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

DelayedEventSystem* DelayedEventSystem::Current() {
    return gCurrent;
}

void DelayedEventSystem::OnApplicationFocus(bool) {
    _isFocused = true;
}

IPointerTarget* DelayedEventSystem::TargetOf(engine::SceneObject* object) const {
    if (object == nullptr) {
        return nullptr;
    }
    const auto it = std::find_if(_targets.begin(), _targets.end(),
                                 [&](IPointerTarget* t) { return t->TargetObject() == object; });
    return it == _targets.end() ? nullptr : *it;
}

void DelayedEventSystem::SetSelectedGameObject(engine::SceneObject* object) {
    if (object == _selected) {
        return;
    }
    engine::SceneObject* previous = _selected;
    // Stored before the callbacks, so a target that asks for the selection while it is being
    // deselected already sees the new object.
    _selected = object;
    if (IPointerTarget* old = TargetOf(previous)) {
        old->OnDeselect();
    }
    if (IPointerTarget* next = TargetOf(object)) {
        next->OnSelect();
    }
}

void DelayedEventSystem::SetSelectedGameObjectNextFrame(engine::SceneObject* object) {
    _pendingSelection = object;
    // The flag is separate because null is a valid request: it clears the selection.
    _hasPendingSelection = true;
}

void DelayedEventSystem::RegisterTarget(IPointerTarget* target) {
    if (std::find(_targets.begin(), _targets.end(), target) == _targets.end()) {
        _targets.push_back(target);
    }
}

void DelayedEventSystem::UnregisterTarget(IPointerTarget* target) {
    std::erase(_targets, target);
    if (_viewTarget == target) {
        _viewTarget = nullptr;
    }
}

void DelayedEventSystem::AddRaycaster(IEventSystemRaycaster* raycaster) {
    if (std::find(_raycasters.begin(), _raycasters.end(), raycaster) == _raycasters.end()) {
        _raycasters.push_back(raycaster);
    }
}

void DelayedEventSystem::RemoveRaycaster(IEventSystemRaycaster* raycaster) {
    std::erase(_raycasters, raycaster);
}

std::optional<RaycastResult> DelayedEventSystem::RaycastAll(const PointerEventData& eventData) const {
    std::vector<RaycastResult> results;
    // Iterates over a copy, so a raycaster may add or remove raycasters during its call.
    for (IEventSystemRaycaster* raycaster : std::vector<IEventSystemRaycaster*>(_raycasters)) {
        raycaster->Raycast(eventData, results);
    }
    const auto best = std::min_element(results.begin(), results.end(), [](const auto& a, const auto& b) {
        // Depth 2 at distance 9 beats depth 1 at distance 3; distance decides only between equal
        // depths.
        return a.depth != b.depth ? a.depth > b.depth : a.distance < b.distance;
    });
    return best == results.end() ? std::nullopt : std::optional<RaycastResult>(*best);
}

void DelayedEventSystem::AddModule(PointerInputModule* module) {
    if (std::find(_modules.begin(), _modules.end(), module) == _modules.end()) {
        _modules.push_back(module);
    }
}

void DelayedEventSystem::RemoveModule(PointerInputModule* module) {
    std::erase(_modules, module);
}

void DelayedEventSystem::Update() {
    if (_hasPendingSelection) {
        // Cleared first, so a request made by a selection callback survives until the next update.
        _hasPendingSelection = false;
        SetSelectedGameObject(_pendingSelection);
    }
    for (PointerInputModule* module : _modules) {
        if (module->isActiveAndEnabled() && module->IsModuleSupported()) {
            module->Process(*this);
            break;
        }
    }
}

}  // namespace qzr::interaction
