#pragma once

// A hidden treat of the 3D view: holding Q, Z and R together puts the camera at a fixed viewpoint and, a
// second later, lets a creature walk in from the creator's place to the first target, roar, and run out
// to the second target, where it is removed. The chord works again once it is gone.

#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/selection/Selection.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {
class IMainCameraInterface;
class ISelectable;
}  // namespace qzr::interaction

namespace qzr::interaction::views {

class ZUriStateMachine;

class ZUriCreator : public engine::Component {
public:
    // `camera` is the main camera the chord moves to the viewpoint (none: the scene's main camera moves);
    // it outlives the component.
    explicit ZUriCreator(IMainCameraInterface* camera) : _camera(camera) {}

    // The template path of the creature, whose root carries a ZUriStateMachine and an animation player.
    std::string ZUriTemplate;
    engine::Ref<engine::SceneObject> FirstTarget;
    engine::Ref<engine::SceneObject> SecondTarget;

    // Creates the creature at the creator's place, facing its way, and sends it off.
    void CreateZUri();

    bool initialised() const { return _initialised; }
    bool invoked() const { return _invoked; }
    // The created creature's state machine; empty once it is removed.
    ZUriStateMachine* zUriStatemachine() const { return _zUriStatemachine.Get(); }

protected:
    void Update() override;

private:
    IMainCameraInterface* _camera;
    bool _initialised = false;
    engine::Ref<ZUriStateMachine> _zUriStatemachine;
    bool _invoked = false;
    // Seconds until CreateZUri runs, while it waits.
    std::optional<double> _createIn;
};

// The selection watcher: remembers the last selected element or selectable object it saw.
class Ufo : public engine::Component {
public:
    // Watches `selection`, the 3D view's (none: nothing is ever selected).
    explicit Ufo(Selection* selection) : _selection(selection) {}

    // True when the selection differs from the one seen last time (which it then remembers); otherwise
    // `newSelection`.
    bool CheckSelection(bool newSelection);

protected:
    void Update() override;

private:
    SelectionHandle _selection;
    std::optional<model::elements::ElementIdentifier> _selectedElement;
    // Compared only, never followed: the object may be gone since.
    const ISelectable* _selectedItem = nullptr;
};

// The creature's template (a walking figure with the clips "idle", "walk", "roar" and "run"), registered
// once under the path returned; and the creator with its two targets, placed for the fixed viewpoint.
std::string RegisterZUriTemplate();
engine::SceneObject* AddZUriCreator(engine::SceneObject* parent, IMainCameraInterface* camera);

}  // namespace qzr::interaction::views
