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
    _rect->SetPivot(Vector2(0.0F, 0.0F));
    _rect->SetAnchoredPosition(Vector2(0.0F, 0.0F));
}

Vector2 Canvas::size() const {
    return _rect->rect().size();
}

void Canvas::SetSize(const Vector2& size) {
    _rect->SetSize(size);
    FitCamera();
}

void Canvas::SetWorldCamera(Camera* camera) {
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
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(height / 2.0F);
    camera->SetNearClipPlane(0.1F);
    camera->SetFarClipPlane(2000.0F);
    // Looking along +z at the canvas, with the canvas's up as the picture's up.
    camera->transform().SetPositionAndRotation(centre - transform().Forward() * 1000.0F,
                                               transform().Rotation());
}

RectTransform* Canvas::CreateObject(std::string name, SceneObject& parent) {
    SceneObject* object = SceneObject::Create(std::move(name), &parent);
    object->SetLayer(parent.Layer());
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchoredPosition(Vector2(0.0F, 0.0F));
    return rect;
}

}  // namespace qzr::engine
