#include "math/types/ScenePlane.h"

#include "math/text/NumberText.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

ScenePlane::ScenePlane(const Vector3& inNormal, const Vector3& inPoint) {
    SetNormalAndPosition(inNormal, inPoint);
}

ScenePlane::ScenePlane(const Vector3& inNormal, float d) : _normal(inNormal.normalized()), _distance(d) {}

ScenePlane::ScenePlane(const Vector3& a, const Vector3& b, const Vector3& c) {
    Set3Points(a, b, c);
}

void ScenePlane::SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
    _normal = inNormal.normalized();
    _distance = -Vector3::Dot(_normal, inPoint);
}

void ScenePlane::Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
    _normal = Vector3::Cross(b - a, c - a).normalized();
    _distance = -Vector3::Dot(_normal, a);
}

void ScenePlane::Flip() {
    _normal = -_normal;
    _distance = -_distance;
}

ScenePlane ScenePlane::flipped() const {
    return ScenePlane(-_normal, -_distance);
}

Vector3 ScenePlane::ClosestPointOnPlane(const Vector3& point) const {
    const float pointToPlaneDistance = Vector3::Dot(_normal, point) + _distance;
    return point - _normal * pointToPlaneDistance;
}

bool ScenePlane::SameSide(const Vector3& inPt0, const Vector3& inPt1) const {
    const float d0 = GetDistanceToPoint(inPt0);
    const float d1 = GetDistanceToPoint(inPt1);
    return (d0 > 0.0F && d1 > 0.0F) || (d0 <= 0.0F && d1 <= 0.0F);
}

bool ScenePlane::Raycast(const Ray& ray, float& enter) const {
    const float vdot = Vector3::Dot(ray.direction(), _normal);
    const float ndot = -Vector3::Dot(ray.origin(), _normal) - _distance;
    if (Mathf::Approximately(vdot, 0.0F)) {
        enter = 0.0F;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0.0F;
}

std::optional<float> ScenePlane::Raycast(const Ray& ray) const {
    float enter = 0.0F;
    if (Raycast(ray, enter)) {
        return enter;
    }
    return std::nullopt;
}

std::string ScenePlane::ToString() const {
    return "(normal:" + _normal.ToString() + ", distance:" + FormatFloat(_distance, "F2") + ")";
}

}  // namespace qzr::math::types
