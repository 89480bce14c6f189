/*
 * Moves, scales and switches two marker spheres to match the orbit camera's gesture, and works out
 * the world point under a screen position. Start makes both spheres inactive, and Update then
 * compares the camera's movement and the gesture mode with what is shown, asking for a redraw only
 * when a sphere is switched. RaycastHelper does all its work in its constructor and shares no
 * state with the visualizer.
 */
#include "interaction/views/MovementVisualizer.h"

#include <cmath>
#include <memory>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/OrbitCameraController.h"
#include "interaction/input/GestureController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/views/ViewMeshes.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {

namespace {

using math::types::Vector3;

void RequestRedraw() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// The vertex-colour unlit program, blended: the indicators are see-through.
std::shared_ptr<engine::Shader> TransparentUnlit() {
    constexpr const char* kName = "Unlit/ColorTransparent";
    // The library is asked first, so the program is built and registered once and later spheres
    // share it.
    if (auto shader = engine::ShaderLibrary::Find(kName)) {
        return shader;
    }
    const auto base = engine::ShaderLibrary::Get("Unlit/Color");
    // The pass is a copy, so the changes below leave the opaque "Unlit/Color" program as it was.
    engine::ShaderPass pass = base->pass(0);
    pass.source.name = kName;
    pass.state.blend = true;
    // Without depth writes a see-through sphere does not block surfaces behind it that are drawn
    // later.
    pass.state.depthWrite = false;
    auto shader = std::make_shared<engine::Shader>(kName, std::vector<engine::ShaderPass>{pass},
                                                   engine::Shader::kTransparentQueue);
    shader->defaults() = base->defaults();
    engine::ShaderLibrary::Register(shader);
    return shader;
}

// The sphere starts inactive and stays so until Update shows it. The colour is baked into the mesh
// vertices; the callers' alpha of 77 out of 255 makes it about 30 percent opaque.
engine::SceneObject* MakeSphere(engine::SceneObject* parent, const char* name,
                                const math::types::Color32& color) {
    engine::SceneObject* sphere = engine::SceneObject::Create(name, parent);
    sphere->AddComponent<engine::MeshFilter>()->setSharedMesh(SphereMesh(16, 12, color));
    auto material = std::make_shared<engine::Material>(TransparentUnlit());
    sphere->AddComponent<engine::MeshRenderer>()->setSharedMaterial(material);
    // Only a starting size: Update replaces it whenever the camera has moved, before it shows a
    // sphere.
    sphere->transform().setLocalScale(Vector3::one * 0.3F);
    sphere->SetActive(false);
    return sphere;
}

}  // namespace

void MovementVisualizer::Start() {
    // The present value is read here because the subscription below reports only later changes.
    _hideIndicators = core::GuiStateHandler::Is(core::ConfigKey::HideMovementIndicators);
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::HideMovementIndicators) {
                _hideIndicators = args.GetNewValue<bool>();
            }
        },
        lifetimeToken());
    _rotationIndicator = MakeSphere(&sceneObject(), "RotationIndicator", {0, 0, 255, 77});
    _panIndicator = MakeSphere(&sceneObject(), "PanIndicator", {255, 0, 0, 77});
}

// The handler captures this, so it must not outlive the component. The token is empty if Start
// never ran, and clearing it keeps a second call from unsubscribing again.
void MovementVisualizer::OnDestroy() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        _guiToken.reset();
    }
}

// May be called before Start, when both pointers are still null. It does not request a redraw;
// Update does that itself after calling it.
void MovementVisualizer::ForceStopIndication() {
    if (_rotationIndicator != nullptr) {
        _rotationIndicator->SetActive(false);
    }
    if (_panIndicator != nullptr) {
        _panIndicator->SetActive(false);
    }
}

void MovementVisualizer::Update() {
    auto* camera = _camera;
    // Testing one sphere is enough, since Start makes both together.
    if (_hideIndicators || camera == nullptr || _rotationIndicator == nullptr) {
        return;
    }
    auto* orbit = dynamic_cast<OrbitCameraController*>(camera->CurrentCameraController());
    if (orbit == nullptr) {
        return;
    }
    // The target is not the turning point when the camera turns about its own position, and a
    // locked camera has no gesture to mark. The redraw is requested only if a sphere was visible,
    // so these frames cost nothing once both are hidden.
    if (orbit->RotateAroundCameraPosition || camera->CameraLocked()) {
        if (_rotationIndicator->activeSelf() || _panIndicator->activeSelf()) {
            ForceStopIndication();
            RequestRedraw();
        }
        return;
    }
    const Gesture gesture = GestureController::GetGesture();
    bool changed = false;
    // Records whether anything really switched, so one frame asks for at most one redraw.
    auto show = [&](engine::SceneObject* sphere, bool shown) {
        if (sphere->activeSelf() != shown) {
            sphere->SetActive(shown);
            changed = true;
        }
    };
    // Spheres are shown only in frames where the camera moved, and hidden only in frames where it
    // did not and the mode has changed. A user who pauses in the middle of a rotation thus keeps
    // the sphere.
    if (camera->CameraMoved()) {
        _panIndicator->transform().setPosition(camera->Target());
        // While zooming, the rotation sphere stays at its earlier position.
        if (std::fabs(gesture.Zoom) < 0.0001F) {
            _rotationIndicator->transform().setPosition(camera->Target());
        }
        // Size grows with distance, which cancels perspective: 40 units away gives a scale of 1,
        // 20 units gives 0.5. Both spheres use the distance to the rotation sphere, so it must be
        // positioned first.
        const float scale =
            0.025F * Vector3::Distance(camera->Position(), _rotationIndicator->transform().position());
        _rotationIndicator->transform().setLocalScale(Vector3::one * scale);
        _panIndicator->transform().setLocalScale(Vector3::one * scale);
        if (!_rotationIndicator->activeSelf() && gesture.Mode == Gesture::MoveMode::Rotate) {
            show(_rotationIndicator, true);
        }
        if (!_panIndicator->activeSelf() && gesture.Mode == Gesture::MoveMode::Pan) {
            show(_panIndicator, true);
        }
    } else {
        if (_rotationIndicator->activeSelf() && gesture.Mode != Gesture::MoveMode::Rotate) {
            show(_rotationIndicator, false);
        }
        if (_panIndicator->activeSelf() && gesture.Mode != Gesture::MoveMode::Pan) {
            show(_panIndicator, false);
        }
    }
    if (changed) {
        RequestRedraw();
    }
}

RaycastHelper::RaycastHelper(const math::types::Vector2& screenStartPosition, float currentDistanceToTarget,
                             const engine::Camera& cameraComponent, RaycastManager* raycastManager) {
    StartRay = cameraComponent.ScreenPointToRay({screenStartPosition.x, screenStartPosition.y, 0.0F});
    const Vector3 origin = cameraComponent.transform().position();
    if (raycastManager != nullptr) {
        // Only the first hit is taken, so the result depends on the order in which Raycast returns
        // them.
        for (const RayHitInfo& hit : raycastManager->Raycast(*StartRay)) {
            HitWorldPosition = hit.Location;
            WorldToCameraDistance = Vector3::Distance(origin, hit.Location);
            break;
        }
        if (HitWorldPosition && WorldToCameraDistance) {
            return;
        }
    }
    // Reached without a raycast manager or without a hit, so all three fields are set on every
    // path. The point is measured from the camera's position, as the hit distance is.
    WorldToCameraDistance = currentDistanceToTarget;
    HitWorldPosition = origin + StartRay->direction() * currentDistanceToTarget;
}

}  // namespace qzr::interaction::views
