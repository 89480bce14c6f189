/*
 * Turns a marker's place on a picture into image coordinates and writes them into the mapped point
 * it holds through a shared pointer. Initialize stores the point and the picture size that
 * CalculatePosition needs, so until it has run a drag moves the marker but writes nothing.
 * OnPointerDown records an offset that OnDrag adds back, and both read the pointer through
 * PointerPosition, which keeps offset and target in one space.
 */
#include "interaction/camera/MarkerController.h"

#include <utility>

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui2d/Canvas.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {

using math::types::Vector2;
using math::types::Vector3;

void MarkerController::Initialize(std::shared_ptr<MappedCoordinates> point, const Vector2& size) {
    Point = std::move(point);
    _size = size;
    CalculatePosition();
}

bool MarkerController::Compare(const MappedCoordinates& point) const {
    return Point && point.TwoD == Point->TwoD;
}

void MarkerController::CalculatePosition() {
    if (!Point || _size.x == 0.0F || _size.y == 0.0F) {
        return;
    }
    // Adding half the size moves the origin from the centre to the bottom left corner. On a 200 x
    // 100 picture local (50, -25) gives 150 / 200 = 0.75 and 1 - 25 / 100 = 0.75. Nothing is
    // clamped, so a marker dragged off the picture yields values outside 0 to 1.
    const Vector3& local = transform().localPosition();
    const double x = static_cast<double>(local.x) + static_cast<double>(_size.x) / 2.0;
    const double y = static_cast<double>(local.y) + static_cast<double>(_size.y) / 2.0;
    Point->TwoD = math::Vector2D(x / _size.x, 1.0 - y / _size.y);
}

void MarkerController::OnPointerDown(const PointerEventData& eventData) {
    const Vector3 position = transform().position();
    _delta = Vector2(position.x, position.y) - PointerPosition(eventData);
}

void MarkerController::OnDrag(const PointerEventData& eventData) {
    const Vector2 target = PointerPosition(eventData) + _delta;
    transform().setPosition(Vector3(target.x, target.y, transform().position().z));
    CalculatePosition();
}

Vector2 MarkerController::PointerPosition(const PointerEventData& eventData) const {
    const auto* canvas = sceneObject().GetComponentInParent<engine::Canvas>();
    const engine::Camera* camera = canvas != nullptr ? canvas->worldCamera() : nullptr;
    if (camera == nullptr) {
        return eventData.position;
    }
    const engine::Transform& eye = camera->transform();
    // The depth is measured along the eye's forward axis, not as the straight distance, so the
    // pointer lands at the marker's own depth.
    const float depth = Vector3::Dot(transform().position() - eye.position(), eye.forward());
    const Vector3 world =
        camera->ScreenToWorldPoint(Vector3(eventData.position.x, eventData.position.y, depth));
    return {world.x, world.y};
}

}  // namespace qzr::interaction
