/*
 * Shows points as small meshes taken from a pool and scaled to a width that can grow with the
 * distance from the camera. The wrapper holds the wanted width and position, and its Zoom works
 * out the size that PointRenderer turns into an object scale. Moving a point or changing its width
 * or mode runs Zoom at once, while the helper's Update does so when the camera has moved. Dispose
 * returns the object to the pool and clears both references, after which the wrapper no longer
 * changes it.
 */
#include "shell/overlays/PointOverlays.h"

#include <algorithm>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/render/RenderController.h"
#include "shell/overlays/OverlayPool.h"

namespace qzr::shell {

using math::types::Vector3;

namespace {

void RequestPicture() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// A double pyramid of radius 1 around the object's origin.
std::shared_ptr<engine::Mesh> MarkerMesh() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        auto made = std::make_shared<engine::Mesh>("Point");
        made->SetVertices({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
        made->SetColors32(std::vector<math::types::Color32>(6, math::types::Color32(255, 255, 255, 255)));
        // Four faces meet at the +z corner (index 4) and four at the -z corner (index 5). All are
        // wound the same way seen from outside; a face with two indices swapped would point
        // inwards.
        const std::vector<std::int32_t> triangles{0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4,
                                                  2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
        made->SetTriangles(triangles);
        return made;
    }();
    return mesh;
}

using PointPool = OverlayPool<PointRenderer>;

PointPool& Pool() {
    // The pool's create action instantiates this template, so it has to be registered before an
    // object is taken. Repeated calls return early.
    PointRenderer::RegisterTemplate();
    return PointPool::Of(
        PointRendererWrapper::ContainerName, PointRendererWrapper::MaximumPoolSize,
        [](engine::SceneObject& container) {
            engine::SceneObject* object = engine::Templates::Instantiate(PointRenderer::TemplatePath);
            object->SetParent(&container, true);
            object->SetActive(false);
            return object->GetComponent<PointRenderer>();
        },
        [](PointRenderer& point) {
            // The colour is not reset, so a reused point keeps its last one until SetColor is
            // called.
            point.setEnabled(true);
            point.sceneObject().SetActive(false);
            point.sceneObject().setName(PointRendererWrapper::PooledName);
        });
}

}  // namespace

PointRenderer::PointRenderer() = default;

void PointRenderer::RegisterTemplate() {
    if (engine::Templates::Contains(TemplatePath)) {
        return;
    }
    engine::Templates::Register(TemplatePath, [](engine::SceneObject* parent) {
        // One material serves every point made from the template, which is why a point's own
        // colour is not written into it.
        static const std::shared_ptr<engine::Material> material =
            std::make_shared<engine::Material>("Unlit/Color");
        engine::SceneObject* object = engine::SceneObject::Create("PointRenderer", parent);
        object->AddComponent<engine::MeshFilter>()->setSharedMesh(MarkerMesh());
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->setSharedMaterial(material);
        auto* point = object->AddComponent<PointRenderer>();
        // The renderer must be set before SetColor, which otherwise stores the colour without
        // passing it on to be drawn.
        point->Renderer = renderer;
        point->SetColor(math::types::Color::white);
        point->SetWidth(1);
        return object;
    });
}

void PointRenderer::SetColor(const math::types::Color& color) {
    _color = math::types::Color32(color);
    // The property block colours this renderer alone; a change to the shared material would
    // recolour the other points. The colour is converted back from its 8-bit form, so the stored
    // and the drawn colour agree.
    _materialProperties.SetColor("_Color", math::types::Color(_color));
    if (Renderer) {
        Renderer->SetPropertyBlock(_materialProperties);
    }
    RequestPicture();
}

void PointRenderer::SetWidth(float width) {
    _width = width;
    // The mesh has radius 1 and is therefore 2 wide at scale 1. Half the width as scale gives the
    // wanted size: a width of 0.1 becomes a scale of 0.05.
    transform().setLocalScale(Vector3::one * (width * 0.5F));
    RequestPicture();
}

PointRendererWrapper::PointRendererWrapper(OverlayCameraSource camera) : _camera(std::move(camera)) {
    PointRenderer* point = Pool().Take();
    _pointRenderer = point;
    _helperObject = &point->sceneObject();
    // Besides moving the point, this runs Zoom, which replaces the size left by the previous user
    // before the object becomes active.
    SetPosition(Vector3::zero);
    _helperObject->SetActive(true);
}

PointRendererWrapper::~PointRendererWrapper() {
    Dispose();
}

void PointRendererWrapper::SetRenderMode(LineRenderMode mode) {
    _renderMode = mode;
    Zoom();
    RequestPicture();
}

void PointRendererWrapper::SetWidth(float width) {
    _width = width;
    Zoom();
}

void PointRendererWrapper::SetColor(const math::types::Color& color) {
    if (_pointRenderer) {
        _pointRenderer->SetColor(color);
    }
}

Vector3 PointRendererWrapper::Position() const {
    // A disposed point reports the origin.
    return _helperObject ? _helperObject->transform().position() : Vector3::zero;
}

void PointRendererWrapper::SetPosition(const Vector3& position) {
    if (!_helperObject) {
        return;
    }
    _helperObject->transform().setPosition(position);
    // Zoom measures the distance from the object's position, so the object must be moved first.
    Zoom();
    RequestPicture();
}

void PointRendererWrapper::Zoom() {
    if (!_pointRenderer) {
        return;
    }
    const std::optional<OverlayCamera> camera = _camera ? _camera() : std::nullopt;
    float size = _width;
    if (_renderMode == LineRenderMode::ConstantScreenSizeOverlay && camera) {
        // Growing in proportion to the distance keeps the size on the screen about the same: 0.02
        // at 5 units gives 0.1, and at 10 units 0.2.
        size = _width * std::max(0.0F, Vector3::Distance(camera->Position, Position()));
    }
    // The scaled size goes only to the renderer. _width keeps the wanted value, or each further
    // Zoom would scale a result that is already scaled.
    _pointRenderer->SetWidth(size);
    if (camera) {
        _lastCameraPosition = camera->Position;
    }
}

void PointRendererWrapper::Update() {
    if (_renderMode == LineRenderMode::InPerspective || !_pointRenderer) {
        return;
    }
    const std::optional<OverlayCamera> camera = _camera ? _camera() : std::nullopt;
    // The camera position is recorded by Zoom, so an unmoved camera costs one comparison per
    // frame. An empty last position counts as moved.
    if (camera && (!_lastCameraPosition || *_lastCameraPosition != camera->Position)) {
        Zoom();
        RequestPicture();
    }
}

void PointRendererWrapper::SetActive(bool active) {
    if (!_helperObject) {
        return;
    }
    // Switches the whole scene object, not just a renderer as the line overlays do.
    _helperObject->SetActive(active);
    RequestPicture();
}

void PointRendererWrapper::Dispose() {
    if (PointRenderer* point = _pointRenderer.Get()) {
        Pool().Give(point);
    }
    // The pool may give this object to the next wrapper, so neither reference may stay behind. A
    // repeated Dispose finds null and stores nothing twice.
    _pointRenderer.Reset();
    _helperObject.Reset();
    RequestPicture();
}

std::size_t PointRendererWrapper::PooledCount() {
    return Pool().Count();
}

std::shared_ptr<PointRendererWrapper> PointRendererHelper::CreatePointRenderer() {
    auto point = std::make_shared<PointRendererWrapper>(_camera);
    _pointRenderer.insert(point);
    return point;
}

void PointRendererHelper::DestroyPointRenderer(
    const std::shared_ptr<PointRendererWrapper>& pointRendererWrapper) {
    if (!pointRendererWrapper) {
        return;
    }
    _pointRenderer.erase(pointRendererWrapper);
    // The point is disposed even if it was not in the set, and holders of other shared pointers
    // are left with a disposed wrapper.
    pointRendererWrapper->Dispose();
}

void PointRendererHelper::OnEnable() {
    for (const auto& point : _pointRenderer) {
        // No state is remembered per point, so every point of the helper is shown, including one
        // hidden through its own SetActive.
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
        // Shared pointers held elsewhere can outlive the set, so each point is returned explicitly
        // instead of by its destructor.
        point->Dispose();
    }
    _pointRenderer.clear();
}

}  // namespace qzr::shell
