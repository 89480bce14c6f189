/*
 * Builds the scene objects of the 3D view's interaction and wires their components through the
 * pointers collected in the returned rig. Later components take earlier ones as constructor
 * arguments, so the order of creation follows these dependencies too: double clicks, for example,
 * need the camera controller, the selection and the fitting. The hotkey callbacks hold a handle or
 * a Ref instead of the rig's raw pointers and test it on every call.
 */
#include "interaction/InteractionRig.h"

#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/GestureController.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/selection/DoubleClickController.h"
#include "interaction/selection/InputModules.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"

namespace qzr::interaction {

namespace {

// Owns the program's selection for as long as the 3D view's interaction lives.
class SelectionOwner final : public engine::Component {
public:
    // The return type is qualified because inside this class the method's name hides the
    // selection's type.
    interaction::Selection& Selection() { return _selection; }

private:
    interaction::Selection _selection;
};

}  // namespace

InteractionRig AddInteraction(engine::Camera& camera) {
    InteractionRig rig;
    engine::SceneObject* events = engine::SceneObject::Create("EventSystem");
    rig.EventSystem = events->AddComponent<DelayedEventSystem>();
    // The getters look services up when asked, so the copies handed to the parts below also find
    // services registered later.
    rig.Model = RegisteredLoadedModelServices();
    auto* standalone = events->AddComponent<DelayedStandaloneInputModule>(rig.Model.Vr);
    auto* device = events->AddComponent<NewInputSystemInputModule>(rig.Model.Vr);
    rig.Switcher =
        events->AddComponent<InputModuleSwitcher>(standalone, device, rig.EventSystem, rig.Model.Streaming);

    engine::SceneObject* view = engine::SceneObject::Create("ThreeDView");
    rig.Gestures = view->AddComponent<GestureController>();
    // The event system and the gestures refer to each other, so both must exist before they are
    // linked.
    rig.Gestures->SetPointerFocus(rig.EventSystem);
    rig.EventSystem->SetViewTarget(rig.Gestures);
    rig.EventSystem->RegisterTarget(rig.Gestures);

    engine::Transform& eye = camera.transform();
    rig.CameraContainer =
        engine::SceneObject::Create("CameraContainer", eye.parent() ? &eye.parent()->sceneObject() : nullptr);
    // The container takes the eye's world pose before the eye's local pose is reset. An eye at (0,
    // 2, -5) leaves the container there and itself at local zero, so the picture doesn't jump.
    rig.CameraContainer->transform().SetPositionAndRotation(eye.position(), eye.rotation());
    eye.SetParent(&rig.CameraContainer->transform(), false);
    eye.setLocalPosition(math::types::Vector3::zero);
    eye.setLocalRotation(math::types::Quaternion::identity);
    rig.CameraTarget = engine::SceneObject::Create("CameraTarget");
    rig.Camera = camera.sceneObject().AddComponent<MainCameraController>(rig.CameraTarget, rig.Model);

    engine::SceneObject* interaction = engine::SceneObject::Create("Interaction");
    // Points into the component, so it is valid only as long as the interaction object lives.
    rig.Selection = &interaction->AddComponent<SelectionOwner>()->Selection();
    rig.Fitting = interaction->AddComponent<CameraFittingController>(rig.Camera, rig.Model);
    rig.Hotkeys = interaction->AddComponent<HotkeyController>();
    rig.DoubleClicks =
        interaction->AddComponent<DoubleClickController>(rig.Camera, rig.Selection, rig.Fitting, rig.Model);
    // Escape in the 3D view lets go of the selection, as a click on empty space does. Bound first, so the
    // Escape of a mode entered later (VR, a projection sphere) outranks it while that mode lasts.
    rig.Hotkeys->Register(
        [selection = SelectionHandle(rig.Selection)] {
            // The handle yields null once the selection is gone, and then the key does nothing.
            if (Selection* current = selection.Get();
                current != nullptr && SelectionController::ShouldSelectionHappen()) {
                current->ClearSelection();
            }
        },
        engine::KeyCode::Escape, {TabViewType::Root});
    rig.Hotkeys->SetCommandExecutor([camera = engine::Ref<MainCameraController>(rig.Camera)](UIID id) {
        // Other command ids are ignored here.
        if (id == UIID::ResetView) {
            if (MainCameraController* main = camera.Get()) {
                main->ResetView();
            }
        }
    });
    return rig;
}

}  // namespace qzr::interaction
