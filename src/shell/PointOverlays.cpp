#include "shell/PointOverlays.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/views/ViewMeshes.h"
#include "model/render/RenderController.h"

namespace qzr::shell {

namespace {

using math::types::Vector3;

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

constexpr std::string_view kContainerName = "PointRendererHelperContainer";
constexpr std::string_view kPooledName = "PointRendererHelper";

// The object every pooled marker lives under; made again when the scene it was in went.
engine::SceneObject* Container() {
    static engine::Ref<engine::SceneObject> container;
    if (!container) {
        container = engine::SceneObject::Create(std::string(kContainerName));
    }
    return container.Get();
}

// The marker's template: a small unlit sphere that takes its colour from "_Color".
void RegisterTemplate() {
    if (engine::Templates::Contains(PointRenderer::TemplatePath)) {
        return;
    }
    engine::Templates::Register(std::string(PointRenderer::TemplatePath), [](engine::SceneObject* parent) {
        static const auto mesh =
            interaction::views::SphereMesh(12, 8, math::types::Color32{255, 255, 255, 255});
        static const auto material = std::make_shared<engine::Material>("Unlit/Color");
        engine::SceneObject* object = engine::SceneObject::Create("PointRenderer", parent);
        object->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->setSharedMaterial(material);
        object->AddComponent<PointRenderer>()->Renderer = renderer;
        return object;
    });
}

std::optional<Vector3> CameraPosition() {
    if (const interaction::IMainCameraInterface* camera = interaction::MainCameraController::Instance()) {
        return camera->Position();
    }
    return std::nullopt;
}

}  // namespace

// --- The marker's component ------------------------------------------------------------------------------

void PointRenderer::Awake() {
    if (Renderer == nullptr) {
        Renderer = GetComponent<engine::MeshRenderer>();
    }
}

void PointRenderer::SetColor(const math::types::Color32& color) {
    _color = color;
    _materialProperties.SetColor("_Color", math::types::Color(color));
    if (Renderer != nullptr) {
        Renderer->SetPropertyBlock(_materialProperties);
    }
    RequestScreenUpdate();
}

void PointRenderer::SetWidth(float width) {
    _width = width;
    const float half = width / 2.0F;
    transform().setLocalScale(Vector3(half, half, half));
    RequestScreenUpdate();
}

// --- One marker ------------------------------------------------------------------------------------------

core::ObjectPool<engine::Ref<PointRenderer>>& PointRendererWrapper::Pool() {
    static core::ObjectPool<engine::Ref<PointRenderer>> pool(
        MaximumPoolSize,
        [](engine::Ref<PointRenderer>& point) {
            if (PointRenderer* p = point.Get()) {
                p->setEnabled(true);
                p->sceneObject().SetActive(false);
                p->sceneObject().setName(std::string(kPooledName));
            }
        },
        [] {
            RegisterTemplate();
            engine::SceneObject* object =
                engine::Templates::Instantiate(PointRenderer::TemplatePath, Container());
            object->SetActive(false);
            return engine::Ref<PointRenderer>(object->GetComponent<PointRenderer>());
        });
    return pool;
}

PointRendererWrapper::PointRendererWrapper() {
    // A kept marker whose scene went is skipped: the pool makes a new one when none is left.
    do {
        _pointRenderer = Pool().New();
    } while (!_pointRenderer);
    engine::SceneObject& object = _pointRenderer->sceneObject();
    object.SetParent(Container(), true);
    object.transform().setPosition(Vector3::zero);
    object.SetActive(true);
}

PointRendererWrapper::~PointRendererWrapper() {
    Dispose();
}

void PointRendererWrapper::SetRenderMode(LineRenderMode mode) {
    _renderMode = mode;
    Zoom();
    RequestScreenUpdate();
}

void PointRendererWrapper::SetWidth(float width) {
    _width = width;
    Zoom();
}

void PointRendererWrapper::SetColor(const math::types::Color32& color) {
    if (PointRenderer* point = _pointRenderer.Get()) {
        point->SetColor(color);
    }
}

Vector3 PointRendererWrapper::Position() const {
    const PointRenderer* point = _pointRenderer.Get();
    return point != nullptr ? point->sceneObject().transform().position() : Vector3::zero;
}

void PointRendererWrapper::SetPosition(const Vector3& position) {
    if (PointRenderer* point = _pointRenderer.Get()) {
        point->sceneObject().transform().setPosition(position);
        Zoom();
        RequestScreenUpdate();
    }
}

void PointRendererWrapper::Zoom() {
    PointRenderer* point = _pointRenderer.Get();
    if (point == nullptr) {
        return;
    }
    const std::optional<Vector3> camera = CameraPosition();
    float size = _width;
    if (_renderMode == LineRenderMode::ConstantScreenSizeOverlay && camera) {
        size = _width * std::max(0.0F, Vector3::Distance(*camera, Position()));
    }
    point->SetWidth(size);
    _lastCameraPosition = camera;
}

void PointRendererWrapper::Update() {
    if (_renderMode == LineRenderMode::InPerspective || IsDisposed()) {
        return;
    }
    const std::optional<Vector3> camera = CameraPosition();
    if (!_lastCameraPosition || (camera && *camera != *_lastCameraPosition)) {
        Zoom();
        RequestScreenUpdate();
    }
}

void PointRendererWrapper::SetActive(bool active) {
    if (PointRenderer* point = _pointRenderer.Get()) {
        point->sceneObject().SetActive(active);
        RequestScreenUpdate();
    }
}

void PointRendererWrapper::Dispose() {
    if (PointRenderer* point = _pointRenderer.Get()) {
        if (!Pool().Store(_pointRenderer)) {
            engine::Destroy(&point->sceneObject());
        }
        RequestScreenUpdate();
    }
    _pointRenderer.Reset();
}

// --- A feature's markers ---------------------------------------------------------------------------------

PointRendererWrapper* PointRendererHelper::CreatePointRenderer() {
    _pointRenderer.push_back(std::make_unique<PointRendererWrapper>());
    return _pointRenderer.back().get();
}

void PointRendererHelper::DestroyPointRenderer(PointRendererWrapper* pointRendererWrapper) {
    const auto it =
        std::find_if(_pointRenderer.begin(), _pointRenderer.end(),
                     [pointRendererWrapper](const auto& p) { return p.get() == pointRendererWrapper; });
    if (it != _pointRenderer.end()) {
        (*it)->Dispose();
        _pointRenderer.erase(it);
    }
}

void PointRendererHelper::OnEnable() {
    for (const auto& point : _pointRenderer) {
        point->SetActive(true);
    }
}

void PointRendererHelper::OnDisable() {
    for (const auto& point : _pointRenderer) {
        point->SetActive(false);
    }
}

void PointRendererHelper::Update() {
    for (const auto& point : _pointRenderer) {
        point->Update();
    }
}

void PointRendererHelper::OnDestroy() {
    for (const auto& point : _pointRenderer) {
        point->Dispose();
    }
    _pointRenderer.clear();
}

}  // namespace qzr::shell
