#include "tools/vr/VrInputModule.h"

#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/IVrController.h"
#include "interaction/picking/RaycastManager.h"

namespace qzr::tools::vr {

using math::types::Vector3;

namespace {

// Every model hit is a hit on the one 3D view, as the event system sees it: moving over the model from
// element to element keeps the dwell within the distance tolerance.
const int kThreeDView = 0;

}  // namespace

VrInputModule::VrInputModule(VrCanvas& canvas, interaction::IMainCameraInterface* camera,
                             interaction::IVrController* vr)
    : _canvas(canvas), _camera(camera), _vrController(vr) {}

Vector3 VrInputModule::RayDirection() {
    _useControllerButtons = false;
    const engine::Camera* eye = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    return eye != nullptr ? eye->transform().forward() : Vector3::forward;
}

float VrInputModule::ControllerProgress(const ControllerButton& button) {
    if (button.ReleasedThisFrame) {
        return 1.0F;
    }
    return button.Held ? 0.5F : 0.0F;
}

float VrInputModule::DwellProgress(const std::list<PointerHit>& hits) {
    if (hits.empty() || !hits.back().Location || !hits.back().Distance) {
        return 0.0F;
    }
    const PointerHit& newest = hits.back();
    const float tolerance = *newest.Distance * _maxDistanceBetweenHitsPerMeter;
    double dwell = 0.0;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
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
    _active = true;
    const engine::Camera* eye = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    if (eye == nullptr) {
        return;
    }
    const Vector3 direction = RayDirection();
    const math::types::Ray ray(eye->transform().position(), direction);
    std::optional<ModelHit> model;
    if (auto* raycasts = core::InstanceLocator::Resolve<interaction::RaycastManager>()) {
        for (const interaction::RayHitInfo& hit : raycasts->Raycast(ray)) {
            model = ModelHit{hit.Distance, hit.Location, hit.SurfaceNormal, hit.ObjectInfo};
            break;
        }
    }
    ProcessFrame(core::Time::RealtimeSinceStartup(), direction, _canvas.Raycast(ray, RaycastLayer), model);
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
    if (ui && model && model->Distance < ui->Distance) {
        ui.reset();
    }
    while (!_lastHits.empty() && now - _lastHits.front().Time > _maxHitLookbackTime) {
        _lastHits.pop_front();
    }
    VrButton* under = nullptr;
    if (ui) {
        const void* target = ui->Button != nullptr ? static_cast<const void*>(ui->Button) : ui->Panel;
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
        _lastHits.push_back({std::nullopt, std::nullopt, nullptr, now});
        _currentHit.reset();
    }
    if (_rawPressed != nullptr && _rawPressed != under) {
        _rawPressed->Pressed = false;
        ResetPress();
    }
    SetPointerEnter(under);
    if (under == nullptr || !_currentHit) {
        return;
    }
    const float progress = _currentHit->Progress;
    if (progress == 1.0F) {
        Release();
    } else if (progress > 0.0F) {
        Press();
    }
}

void VrInputModule::SetPointerEnter(VrButton* button) {
    if (_pointerEnter == button) {
        return;
    }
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
    if (_eligibleForClick) {
        return;
    }
    _eligibleForClick = true;
    _rawPressed = _pointerEnter;
    _rawPressed->Pressed = true;
}

void VrInputModule::Release() {
    if (!_eligibleForClick) {
        return;
    }
    VrButton* pressed = _rawPressed;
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
}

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
