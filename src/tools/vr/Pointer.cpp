/*
 * Turns the input module's current hit into what the VR window draws and into menu actions. Start
 * builds the panels on the controller's canvas; Update then reads the hit, places one of two
 * cursors, opens the context menu when a dwell on the model completes and moves the main menu
 * along with the eye. OnDestroy takes the panels down again. If Start finds no canvas, the context
 * menu is not created and Update does nothing.
 */
#include "tools/vr/Pointer.h"

#include <cmath>

#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"
#include "tools/vr/VrController.h"

namespace qzr::tools::vr {

using math::types::Color;
using math::types::Quaternion;
using math::types::Vector3;

Pointer::Pointer(VrController& vr, VrInputModule& inputModule, interaction::IMainCameraInterface* camera,
                 VrMenuServices services)
    : _vrController(&vr), _inputModule(&inputModule), _camera(camera), _services(std::move(services)) {}

VrCanvas* Pointer::Canvas() const {
    VrController* vr = _vrController.Get();
    return vr != nullptr ? &vr->Canvas() : nullptr;
}

// Progress below 0 counts as 0. Half a dwell gives (0.5, 0.5, 1), and from 1 on the colour jumps
// to green instead of blending into it.
Color Pointer::CrosshairColor(std::optional<float> progress) {
    if (!progress) {
        return Color(1.0F, 0.0F, 0.0F, 1.0F);
    }
    if (*progress >= 1.0F) {
        return Color(0.0F, 1.0F, 0.0F, 1.0F);
    }
    const float t = std::max(0.0F, *progress);
    return Color::Lerp(Color(1.0F, 1.0F, 1.0F, 1.0F), Color(0.0F, 0.0F, 1.0F, 1.0F), t);
}

Pointer::Pose Pointer::MainMenuPose(const Vector3& position, const Vector3& forward) {
    Vector3 f = forward;
    // Within about 0.8 degrees of straight up or down, too little is left of the direction after
    // flattening to give a heading, so the world's forward stands in.
    if (std::abs(Vector3::Dot(f.normalized(), Vector3::up)) > 0.9999F) {
        f = Vector3::forward;
    }
    // Dropping the pitch keeps the menu in place while the user nods, so they can look down at it.
    // The direction m points about 68 degrees below the horizon: at distance 4.01 the menu hangs
    // some 3.7 below the eye and 1.5 ahead.
    f.y = 0.0F;
    f = f.normalized();
    const Vector3 m = (f * 0.4F + Vector3::down).normalized();
    return {position + m * _menuUiDistance, Quaternion::LookRotation(m, f)};
}

void Pointer::Start() {
    VrCanvas* canvas = Canvas();
    if (canvas == nullptr) {
        return;
    }
    // The panels' addresses are kept across the later Add calls, so the canvas must not move its
    // panels when it grows.
    VrPanel& tools = canvas->Add("ToolsUi");
    tools.Scale = 0.8F;
    VrPanel& views = canvas->Add("ViewList");
    VrPanel& attributes = canvas->Add("AttributePanel");
    _toolsUiPanel = &tools;
    _viewListPanel = &views;
    _attributePanel = &attributes;
    _toolsUi = std::make_unique<VrContextMenu>(tools, views, attributes, _camera, _services);
    _toolsUi->Teleport.Pointer = this;
    _teleportToken = _toolsUi->Teleport.OnTeleport.Subscribe([this] {
        _toolsUi->OnTeleport();
        ClearCurrentTarget();
    });
    VrPanel& menu = canvas->Add("MenuUi");
    menu.Scale = 0.8F;
    menu.Size = {1.2F, 0.5F};
    menu.Active = true;
    _exit = std::make_unique<ExitButton>(menu.AddButton("ExitButton", "Exit VR", {-0.4F, -0.2F, 0.8F, 0.3F}),
                                         _vrController);
    _menuUi = &menu;
    _cursor = CursorType::None;
    ClearCurrentTarget();
}

void Pointer::SetThreeDCursorColor(const Color& color) {
    // A screen update is requested on a real change of colour, so a steady crosshair does not
    // cause redraws frame after frame.
    if (color == _threeDCursorColor) {
        return;
    }
    _threeDCursorColor = color;
    interaction::RequestResponsiveScreenUpdate();
}

void Pointer::ClearCurrentTarget() {
    if (_toolsUi) {
        _toolsUi->Clear();
    }
    CurrentWorldTarget.reset();
    CurrentWorldTargetNormal.reset();
}

void Pointer::Update() {
    const engine::Camera* eye = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    VrInputModule* input = _inputModule.Get();
    if (eye == nullptr || !_toolsUi || input == nullptr) {
        return;
    }
    const engine::Transform& view = eye->transform();
    const std::optional<VrInputModule::HitInfo>& hit = input->CurrentHit();
    const Vector3 direction = input->RayDirection();
    if (hit && hit->HitType == VrInputModule::HitType::Ui) {
        _cursor = CursorType::Ui;
        // At 4.0 the cursor lies just in front of the main menu's distance of 4.01.
        _uiCursorPosition = view.position() + direction * _uiCursorDistance;
        _uiCursorProgress = hit->Progress;
    } else {
        const bool onModel = hit && hit->HitType == VrInputModule::HitType::ThreeD;
        SetThreeDCursorColor(CrosshairColor(onModel ? std::optional<float>(hit->Progress) : std::nullopt));
        // Scaling with distance keeps the apparent size: 0.6 at distance 10, 0.06 at distance 1,
        // which is also used when nothing is hit.
        const float distance = onModel ? hit->Distance : 1.0F;
        _crosshairPosition = view.position() + direction * distance;
        _crosshairScale = distance * 0.06F;
        _cursor = CursorType::ThreeD;
    }
    const bool completed = hit && hit->HitType == VrInputModule::HitType::ThreeD && hit->Progress >= 1.0F;
    // Progress can stay at 1 for many frames; the flag lets the first of them open the menu. It is
    // released once the hit leaves the model or its progress falls below 1, and clearing the
    // target does not release it.
    if (completed && !_isStillOverTarget) {
        _isStillOverTarget = true;
        CurrentWorldTarget = hit->Location;
        CurrentWorldTargetNormal = hit->SurfaceNormal;
        _toolsUi->ResetState();
        _toolsUi->Show(hit->RayDirection);
        _toolsUi->SetCurrentObjectHit(hit->ObjectInfo);
    }
    if (!completed) {
        _isStillOverTarget = false;
    }
    const Pose pose = MainMenuPose(view.position(), view.forward());
    _menuUi->Position = pose.Position;
    _menuUi->Rotation = pose.Rotation;
    _toolsUi->Update(core::Time::RealtimeSinceStartup());
}

void Pointer::OnDestroy() {
    // The input module lets go of the buttons before they go.
    if (VrInputModule* input = _inputModule.Get()) {
        input->Deactivate();
    }
    // Without a canvas in Start there is no context menu and no subscription to drop.
    if (_toolsUi) {
        _toolsUi->Teleport.OnTeleport.Unsubscribe(_teleportToken);
    }
    // The panels live on the canvas, so if the controller is already gone there is nothing to
    // remove them from.
    if (VrCanvas* canvas = Canvas()) {
        canvas->Remove(_toolsUiPanel);
        canvas->Remove(_viewListPanel);
        canvas->Remove(_attributePanel);
        canvas->Remove(_menuUi);
    }
    _toolsUi.reset();
    _exit.reset();
}

}  // namespace qzr::tools::vr
