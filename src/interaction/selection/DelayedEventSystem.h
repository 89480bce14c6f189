#pragma once

// The program's UI event system over the 3D view: each frame the enabled, supported input module turns
// the input into pointer events for the pointer target under the pointer, and the system keeps the
// selected object (the keyboard focus). Focus changes of the application never pause it: the viewer may
// run inside a host window or be driven remotely.

#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "interaction/input/Gesture.h"
#include "interaction/input/IPointerFocus.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {

class IEventSystemRaycaster;
class IPointerTarget;
class PointerInputModule;

class DelayedEventSystem final : public engine::Component, public IPointerFocus {
public:
    DelayedEventSystem();
    ~DelayedEventSystem() override;

    static DelayedEventSystem* Current();

    bool IsNewInputSystemActive = false;

    // The object with the keyboard focus, or null. Selecting another object deselects the previous one;
    // targets registered for either object hear of it.
    engine::SceneObject* SelectedGameObject() const { return _selected; }
    void SetSelectedGameObject(engine::SceneObject* object) override;
    // Selects at the start of the next frame's update.
    void SetSelectedGameObjectNextFrame(engine::SceneObject* object) override;

    // The target that receives the pointer events over the view; null removes it.
    void SetViewTarget(IPointerTarget* target) { _viewTarget = target; }
    IPointerTarget* ViewTarget() const { return _viewTarget; }
    void RegisterTarget(IPointerTarget* target);
    void UnregisterTarget(IPointerTarget* target);

    void AddRaycaster(IEventSystemRaycaster* raycaster);
    void RemoveRaycaster(IEventSystemRaycaster* raycaster);
    // The results of every raycaster, best first: higher depth, then nearer; none without a result.
    std::optional<RaycastResult> RaycastAll(const PointerEventData& eventData) const;

    void AddModule(PointerInputModule* module);
    void RemoveModule(PointerInputModule* module);

    // Whether the application has the focus as the event system sees it: always, whatever the window says.
    bool IsFocused() const { return _isFocused; }
    void OnApplicationFocus(bool hasFocus);

protected:
    void Update() override;

private:
    IPointerTarget* TargetOf(engine::SceneObject* object) const;

    engine::SceneObject* _selected = nullptr;
    engine::SceneObject* _pendingSelection = nullptr;
    bool _hasPendingSelection = false;
    IPointerTarget* _viewTarget = nullptr;
    std::vector<IPointerTarget*> _targets;
    std::vector<PointerInputModule*> _modules;
    std::vector<IEventSystemRaycaster*> _raycasters;
    bool _isFocused = true;
};

}  // namespace qzr::interaction
