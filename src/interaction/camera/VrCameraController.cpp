/*
 * Runs the VR camera mode: it switches VR on when the mode becomes current, applies the head's
 * rotation to the eye each frame, and hands the horizontal view direction back to the container on
 * leaving. The VR controller arrives through an observer and is used only through
 * LiveVrController, because it can go away first. Leaving the mode from inside goes through the
 * FlightMode state rather than a direct call to the camera, and `_pointer` records that this
 * mode's own request to enable VR succeeded.
 */
#include "interaction/camera/VrCameraController.h"

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/MainCameraController.h"

namespace qzr::interaction {

using math::types::Quaternion;
using math::types::Vector3;
using Mode = Gesture::MoveMode;

void VrCameraController::Awake() {
    core::InitializationObserver::Observe<IVrController>(
        [this](IVrController* vr) {
            _vrController = vr;
            Subscribe();
        },
        lifetimeToken());
}

void VrCameraController::OnDestroy() {
    Unsubscribe();
    core::InitializationObserver::RemoveObserve<IVrController>(lifetimeToken());
}

IVrController* VrCameraController::LiveVrController() const {
    // The service locator owns the VR controller and may let it go before this component (a scene torn
    // down after its services): only the one still registered is used.
    return _vrController != nullptr && LoadedModelServices::Ask(Model().Vr) == _vrController ? _vrController
                                                                                             : nullptr;
}

void VrCameraController::Subscribe() {
    // The token guards against a second subscription, as this runs both when the controller is
    // announced and after a switch out.
    if (IVrController* const vr = LiveVrController(); vr != nullptr && !_enabledToken) {
        _enabledToken = vr->OnEnabledChanged().Subscribe([this](bool enabled) {
            // Only VR that this mode switched on sends the camera back.
            if (!enabled && _pointer) {
                SwitchToPreviousCamera();
            }
        });
    }
}

void VrCameraController::Unsubscribe() {
    if (IVrController* vr = LiveVrController(); vr != nullptr && _enabledToken) {
        vr->OnEnabledChanged().Unsubscribe(*_enabledToken);
    }
    // Cleared even if the controller is gone; there is then nothing to unsubscribe from, and a
    // stale token would block a later Subscribe.
    _enabledToken.reset();
}

void VrCameraController::SwitchToPreviousCamera() {
    if (core::GuiStateHandler* state = LoadedModelServices::Ask(Model().GuiState)) {
        state->Set(core::ConfigKey::FlightMode, _previousCamera);
    }
}

void VrCameraController::Align(const Vector3& newForward) {
    MainCamera().SetRotation(Quaternion::LookRotation(newForward, Vector3::up));
}

void VrCameraController::OnSwitchTo(CameraController* previous) {
    core::Logger().Log(core::Format("Camera mode set to {0}.", std::string("vr")));
    // Stored before anything can fail, because SwitchToPreviousCamera reads it on each of the
    // failure paths below.
    _previousCamera = previous != nullptr ? previous->Name() : std::string();
    IVrController* const vr = LiveVrController();
    if (vr == nullptr || !vr->Available()) {
        SwitchToPreviousCamera();
        return;
    }
    // Taken before VR comes on, since from then on Update overwrites the eye's rotation with the
    // head's. The callback holds its own copy.
    const Vector3 forward = MainCamera().Forward();
    vr->TryEnable([this, forward](bool success) {
        if (!success) {
            SwitchToPreviousCamera();
            return;
        }
        _pointer = true;
        _alignForward = forward;
        // Update counts this down, so the alignment happens in the second Update after success: 2
        // becomes 1, then 0, and the counter returns to its resting value of -1.
        _alignInFrames = 2;
    });
}

void VrCameraController::Update() {
    // The head turns the eye within the container, which the camera modes yaw.
    if (const IVrController* const vr = LiveVrController(); vr != nullptr && _pointer) {
        if (const auto head = vr->HeadRotation()) {
            if (engine::Camera* eye = MainCamera().CameraComponent()) {
                eye->transform().setLocalRotation(*head);
            }
        }
    }
    if (_alignInFrames > 0 && --_alignInFrames == 0) {
        _alignInFrames = -1;
        Align(_alignForward);
    }
}

void VrCameraController::OnSwitchOut() {
    IMainCameraInterface& camera = MainCamera();
    // Passes the present heading to the container, so the next mode starts out facing the same
    // way.
    UpdateRotation(Quaternion::LookRotation(camera.Forward(), Vector3::up));
    if (IVrController* const vr = LiveVrController(); vr != nullptr && vr->Enabled()) {
        // `_pointer` is still set here, so a notice of VR going off during Disable would make the
        // handler ask for the previous mode and override the one being switched to. The
        // subscription is therefore lifted for the call and restored even when it throws.
        Unsubscribe();
        try {
            vr->Disable();
        } catch (...) {
            Subscribe();
            throw;
        }
        Subscribe();
    }
    _pointer = false;
    // Cancels an alignment still pending, which would otherwise turn the camera under the next
    // mode.
    _alignInFrames = -1;
}

void VrCameraController::UpdateRotation(const Quaternion& rotation) {
    // Dropping y leaves only the heading, so pitch never reaches the container.
    auto horizontal = [](const Vector3& v) { return Vector3{v.x, 0.0F, v.z}; };
    const Vector3 f1 = horizontal(rotation * Vector3::forward);
    const engine::Camera* main = engine::Camera::main();
    const Quaternion head = main != nullptr ? main->transform().localRotation() : Quaternion::identity;
    const Vector3 f2 = horizontal(head * Vector3::forward);
    // The container gets what the head does not already supply. For a wanted heading of 90 degrees
    // and a head turned by 30 it is set to 60, and the two add up to 90. Without a main camera the
    // head counts as unturned and the container takes the full heading.
    const float a = Vector3::SignedAngle(f2, f1, Vector3::up);
    MainCamera().CameraContainer().setRotation(Quaternion::AngleAxis(a, Vector3::up));
}

void VrCameraController::HandleMouseLook(const Gesture& gesture) {
    if (const IVrController* const vr = LiveVrController();
        (vr != nullptr && vr->DisplayActive()) || gesture.Mode != Mode::Rotate) {
        return;
    }
    engine::Camera* main = engine::Camera::main();
    if (main == nullptr) {
        main = MainCamera().CameraComponent();
    }
    engine::Transform& t = main->transform();
    // The eye turns about its own position, so a drag changes where it looks but not where it
    // stands; the container is not touched.
    const Vector3 pivot = t.position();
    t.RotateAround(pivot, t.right(), -(gesture.DeltaY * SensitivityY));
    const float yaw = gesture.DeltaX * SensitivityX;
    t.RotateAround(pivot, Vector3::up, MainCamera().IsCameraUpright() ? yaw : -yaw);
}

void VrCameraController::HandleKeyboardMovement() {
    // Reacts to the press, not to the key being held, so one press asks for the switch once.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        SwitchToPreviousCamera();
    }
}

}  // namespace qzr::interaction
