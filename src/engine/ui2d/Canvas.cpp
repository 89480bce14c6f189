#include "engine/ui2d/Canvas.h"

#include <algorithm>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"

namespace qzr::engine {

using math::types::Vector2;
using math::types::Vector3;

Canvas::Canvas() {
    _rect = sceneObject().GetComponent<RectTransform>();
    if (_rect == nullptr) {
        _rect = sceneObject().AddComponent<RectTransform>();
    }
    _rect->setPivot(Vector2(0.0F, 0.0F));
    _rect->setAnchoredPosition(Vector2(0.0F, 0.0F));
}

Vector2 Canvas::size() const {
    return _rect->rect().size();
}

void Canvas::setSize(const Vector2& size) {
    _rect->SetSizeWithCurrentAnchors(size);
    FitCamera();
}

void Canvas::setWorldCamera(Camera* camera) {
    _camera = camera;
    FitCamera();
}

void Canvas::FitCamera() {
    Camera* camera = _camera.Get();
    if (camera == nullptr) {
        return;
    }
    const auto corners = _rect->GetWorldCorners();
    const Vector3 centre = (corners[0] + corners[2]) * 0.5F;
    const float height = std::max((corners[1] - corners[0]).magnitude(), 1e-6F);
    camera->setOrthographic(true);
    camera->setOrthographicSize(height / 2.0F);
    camera->setNearClipPlane(0.1F);
    camera->setFarClipPlane(2000.0F);
    // Looking along +z at the canvas, with the canvas's up as the picture's up.
    camera->transform().SetPositionAndRotation(centre - transform().forward() * 1000.0F,
                                               transform().rotation());
}

RectTransform* Canvas::CreateObject(std::string name, SceneObject& parent) {
    SceneObject* object = SceneObject::Create(std::move(name), &parent);
    object->setLayer(parent.layer());
    auto* rect = object->AddComponent<RectTransform>();
    rect->setAnchoredPosition(Vector2(0.0F, 0.0F));
    return rect;
}

}  // namespace qzr::engine
