/*
 * Turns looking or pointing in VR into hover, press and click on panel buttons. While VR is on,
 * Update casts a ray from the eye, collects what it meets on the canvas and on the model, and
 * passes both to ProcessFrame, which keeps the nearer hit. A progress value from 0 to 1, taken
 * from a hand controller's button or from how long the ray has rested on one target, then decides
 * between Press and Release. The hit history, the hovered button and the pending press carry over
 * between frames until Deactivate clears them.
 */
#include "tools/vr/VrInputModule.h"

#include <sstream>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/IVrController.h"
#include "interaction/picking/RaycastManager.h"
#include "platform/vr/IVrDisplay.h"

namespace qzr::tools::vr {

using math::types::Vector3;

namespace {

// Every model hit is a hit on the one 3D view, as the event system sees it: moving over the model from
// element to element keeps the dwell within the distance tolerance.
const int kThreeDView = 0;

}  // namespace

VrInputModule::VrInputModule(VrCanvas& canvas, interaction::IMainCameraInterface* camera,
                             interaction::IVrController* vr,
                             std::function<interaction::RaycastManager*()> raycasts,
                             std::shared_ptr<platform::IVrDisplay> display)
    : _canvas(canvas),
      _camera(camera),
      _vrController(vr),
      _raycasts(std::move(raycasts)),
      _display(std::move(display)) {}

// Prefers a right hand over a left one, whatever their order in the list, and skips hands without
// a rotation. It also sets _controllerButton as a side effect, so Update has to call it before
// handing that button to ProcessFrame.
Vector3 VrInputModule::RayDirection() {
    const std::vector<platform::VrHandController> hands =
        _display != nullptr ? _display->TrackedHands() : std::vector<platform::VrHandController>();
    for (const platform::VrHand side : {platform::VrHand::Right, platform::VrHand::Left}) {
        for (const platform::VrHandController& hand : hands) {
            if (hand.Hand != side || !hand.Rotation || _camera == nullptr) {
                continue;
            }
            _useControllerButtons = true;
            _controllerButton = ControllerButton{hand.PrimaryHeld, hand.PrimaryReleased};
            // The hand's rotation is relative to the camera container, so the container's rotation
            // is applied on top to get a world direction.
            return (_camera->CameraContainer().rotation() * *hand.Rotation) * Vector3::forward;
        }
    }
    // Without a usable hand the eye's forward direction is the ray, and the cleared button lets
    // dwell time drive the progress.
    _useControllerButtons = false;
    _controllerButton.reset();
    const engine::Camera* eye = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    return eye != nullptr ? eye->transform().forward() : Vector3::forward;
}

std::string VrInputModule::PointerEvent::ToString() const {
    const auto name = [](const VrButton* button) { return button != nullptr ? button->Name : "Null"; };
    std::ostringstream text;
    text << "<b>Position</b>: " << Position.ToString() << "\n"
         << "<b>eligibleForClick</b>: " << (EligibleForClick ? "True" : "False") << "\n"
         << "<b>pointerEnter</b>: " << name(PointerEnter) << "\n"
         << "<b>pointerPress</b>: " << name(PointerPress) << "\n"
         << "<b>pressPosition</b>: " << PressPosition.ToString() << "\n"
         << "<b>clickTime</b>: " << ClickTime << "\n"
         << "<b>clickCount</b>: " << ClickCount << "\n"
         << "<b>button</b>: Left\n"
         << "<b>distance</b>: " << (Distance ? std::to_string(*Distance) : std::string("none"));
    return text.str();
}

std::string VrInputModule::ToString() const {
    return "<b>Pointer Input Module of type: </b>VrInputModule\n" + _pointerEvent.ToString();
}

float VrInputModule::ControllerProgress(const ControllerButton& button) {
    // Release is tested first, so it wins over a button still reported as held. Holding gives 0.5,
    // which ProcessFrame treats as a press, and releasing gives 1, which it treats as the click.
    if (button.ReleasedThisFrame) {
        return 1.0F;
    }
    return button.Held ? 0.5F : 0.0F;
}

// Walks back from the newest hit while the target stays the same and the location stays near, and
// measures the time covered. If highlighting began at 0.5 s and the action came at 2.5 s, a dwell
// of 1.5 s would give (1.5 - 0.5) / (2.5 - 0.5) = 0.5.
float VrInputModule::DwellProgress(const std::list<PointerHit>& hits) {
    if (hits.empty() || !hits.back().Location || !hits.back().Distance) {
        return 0.0F;
    }
    const PointerHit& newest = hits.back();
    // The tolerance grows with distance, so a target 4 m away may wander four times as far as one
    // at 1 m for the same angular unsteadiness.
    const float tolerance = *newest.Distance * _maxDistanceBetweenHitsPerMeter;
    double dwell = 0.0;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        // Each older hit is compared with the newest one and not with its neighbour, so a slow
        // drift over the target also ends the dwell.
        if (it->TargetObject != newest.TargetObject || !it->Location || !it->Distance ||
            Vector3::Distance(*it->Location, *newest.Location) > tolerance) {
            break;
        }
        dwell = newest.Time - it->Time;
    }
    if (dwell >= _minTimeForAction) {
        return 1.0F;
    }
    if (dwell >= _minTimeForBeginHighlight) {
        return static_cast<float>((dwell - _minTimeForBeginHighlight) /
                                  (_minTimeForAction - _minTimeForBeginHighlight));
    }
    return 0.0F;
}

float VrInputModule::Progress(std::optional<ControllerButton> controller) const {
    return controller ? ControllerProgress(*controller) : DwellProgress(_lastHits);
}

void VrInputModule::Update() {
    const bool on = _vrController != nullptr && _vrController->Enabled();
    if (!on) {
        if (_active) {
            Deactivate();
        }
        return;
    }
    if (!_active) {
        _active = true;
        _pointerEvent = PointerEvent();
        core::Logger().LogDebug(ToString());
    }
    const engine::Camera* eye = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    if (eye == nullptr) {
        // Without an eye camera the frame is skipped whole: history, hover and a pending press
        // stay as they were.
        return;
    }
    const Vector3 direction = RayDirection();
    // The pointer event stands where the ray meets the screen.
    const Vector3 screen = eye->WorldToScreenPoint(eye->transform().position() + direction * 5.0F);
    _pointerEvent.Position = {screen.x, screen.y};
    // The ray starts at the eye even when its direction comes from a hand.
    const math::types::Ray ray(eye->transform().position(), direction);
    std::optional<ModelHit> model;
    if (auto* raycasts = _raycasts ? _raycasts() : nullptr) {
        // Just the first hit in the list is used, so the order in which Raycast returns its hits
        // decides which element counts.
        for (const interaction::RayHitInfo& hit : raycasts->Raycast(ray)) {
            model = ModelHit{hit.Distance, hit.Location, hit.SurfaceNormal, hit.ObjectInfo};
            break;
        }
    }
    ProcessFrame(core::Time::RealtimeSinceStartup(), direction, _canvas.Raycast(ray, RaycastLayer), model,
                 _controllerButton);
}

void VrInputModule::ProcessFrame(double now, const Vector3& direction, std::optional<VrPanel::Hit> ui,
                                 std::optional<ModelHit> model, std::optional<ControllerButton> controller) {
    _useControllerButtons = controller.has_value();
    // Hits on layers outside the mask do not count; the model stands on the default layer.
    if (ui && ui->Panel != nullptr && !VrPanel::InMask(RaycastLayer, ui->Panel->Layer)) {
        ui.reset();
    }
    if (model && !VrPanel::InMask(RaycastLayer, ModelLayer)) {
        model.reset();
    }
    // The model wins only when strictly nearer; at equal distances, say 2.0 and 2.0, the panel
    // keeps the hit.
    if (ui && model && model->Distance < ui->Distance) {
        ui.reset();
    }
    // Dwell is measured within this window, so _maxHitLookbackTime must not be shorter than
    // _minTimeForAction, or a dwell could never complete.
    while (!_lastHits.empty() && now - _lastHits.front().Time > _maxHitLookbackTime) {
        _lastHits.pop_front();
    }
    VrButton* under = nullptr;
    if (ui) {
        const void* target = ui->Button != nullptr ? static_cast<const void*>(ui->Button) : ui->Panel;
        // The hit is stored before Progress is called, because DwellProgress takes the last entry
        // as the current one. A button and the bare panel around it are different targets, so
        // moving between them restarts the dwell.
        _lastHits.push_back({ui->Location, ui->Distance, target, now});
        _currentHit =
            HitInfo{HitType::Ui, ui->Distance, ui->Location, direction, Progress(controller), ui->Normal, {}};
        under = ui->Button;
    } else if (model) {
        _lastHits.push_back({model->Location, model->Distance, &kThreeDView, now});
        _currentHit =
            HitInfo{HitType::ThreeD,  model->Distance,      model->Location,
                    direction,        Progress(controller), model->SurfaceNormal.value_or(Vector3::zero),
                    model->ObjectInfo};
    } else {
        // A miss is stored too: its null target ends the backward walk, so looking away for one
        // frame restarts the dwell.
        _lastHits.push_back({std::nullopt, std::nullopt, nullptr, now});
        _currentHit.reset();
    }
    _pointerEvent.Distance = _currentHit ? std::optional<float>(_currentHit->Distance) : std::nullopt;
    _now = now;
    // Leaving the pressed button cancels the press without a click. This comes before the early
    // return below, so looking into empty space cancels it as well.
    if (_rawPressed != nullptr && _rawPressed != under) {
        _rawPressed->Pressed = false;
        ResetPress();
    }
    SetPointerEnter(under);
    if (under == nullptr || !_currentHit) {
        return;
    }
    const float progress = _currentHit->Progress;
    // The exact comparison works because both progress sources return the literal 1.0F on
    // completion.
    if (progress == 1.0F) {
        Release();
    } else if (progress > 0.0F) {
        Press();
    }
}

void VrInputModule::SetPointerEnter(VrButton* button) {
    _pointerEvent.PointerEnter = button;
    if (_pointerEnter == button) {
        return;
    }
    // _pointerEnter already holds the new button when the old one's exit callback runs, and exit
    // is reported before enter.
    if (VrButton* left = std::exchange(_pointerEnter, button); left != nullptr) {
        left->Hovered = false;
        if (left->OnPointerExit) {
            left->OnPointerExit();
        }
    }
    if (button != nullptr) {
        button->Hovered = true;
        if (button->OnPointerEnter) {
            button->OnPointerEnter();
        }
    }
}

void VrInputModule::Press() {
    // Progress stays between 0 and 1 for many frames; only the first of them starts the press, so
    // ClickTime and PressPosition keep their starting values. ProcessFrame calls this with a
    // button hovered, which the dereference below needs.
    if (_eligibleForClick) {
        return;
    }
    _eligibleForClick = true;
    _rawPressed = _pointerEnter;
    _rawPressed->Pressed = true;
    _pointerEvent.EligibleForClick = true;
    _pointerEvent.PointerPress = _rawPressed;
    _pointerEvent.PressPosition = _pointerEvent.Position;
    _pointerEvent.ClickTime = _now;
    _pointerEvent.ClickCount = 1;
}

void VrInputModule::Release() {
    // A click needs an earlier Press. While progress rests at 1 after a click, further calls
    // return here, so one dwell does not click repeatedly.
    if (!_eligibleForClick) {
        return;
    }
    VrButton* pressed = _rawPressed;
    // The press is cleared before OnClick runs, so a handler that switches VR off or changes the
    // panels meets no pending press; the local copy keeps the button for the call.
    ResetPress();
    if (pressed != nullptr) {
        pressed->Pressed = false;
        if (pressed == _pointerEnter && pressed->OnClick) {
            pressed->OnClick();
        }
    }
}

void VrInputModule::ResetPress() {
    _rawPressed = nullptr;
    _eligibleForClick = false;
    _pointerEvent.EligibleForClick = false;
    _pointerEvent.PointerPress = nullptr;
    _pointerEvent.PressPosition = math::types::Vector2::zero;
}

// Ends hover and press without a click, though the hovered button still gets its exit callback.
// Clearing the history keeps a dwell from one VR session out of the next.
void VrInputModule::Deactivate() {
    _active = false;
    _lastHits.clear();
    _currentHit.reset();
    if (_rawPressed != nullptr) {
        _rawPressed->Pressed = false;
    }
    ResetPress();
    SetPointerEnter(nullptr);
}

}  // namespace qzr::tools::vr
