#pragma once

// The scene's plane: points p with Dot(normal, p) + distance = 0; the normal is kept unit length.

#include <optional>
#include <string>

#include "math/types/Ray.h"
#include "math/types/Vector3.h"

namespace qzr::math::types {

class ScenePlane {
public:
    ScenePlane() = default;
    ScenePlane(const Vector3& inNormal, const Vector3& inPoint);
    ScenePlane(const Vector3& inNormal, float d);
    // Through three points, facing where a, b, c run clockwise (left-handed).
    ScenePlane(const Vector3& a, const Vector3& b, const Vector3& c);

    const Vector3& normal() const { return _normal; }
    void SetNormal(const Vector3& normal) { _normal = normal; }
    float distance() const { return _distance; }
    void SetDistance(float distance) { _distance = distance; }

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint);
    void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c);
    void Flip();
    ScenePlane flipped() const;
    void Translate(const Vector3& translation) { _distance += Vector3::Dot(_normal, translation); }

    Vector3 ClosestPointOnPlane(const Vector3& point) const;
    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(_normal, point) + _distance; }
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0F; }
    bool SameSide(const Vector3& inPt0, const Vector3& inPt1) const;
    // The distance along the ray to the plane when the ray hits it in front of its origin; none when it
    // runs (almost) parallel or the plane lies behind it.
    std::optional<float> Raycast(const Ray& ray) const;
    // As Raycast, but also reports the signed distance of a hit behind the origin (negative), as the
    // callers that pick against a plane from behind need. `enter` is 0 for a parallel ray.
    bool Raycast(const Ray& ray, float& enter) const;
    std::string ToString() const;

private:
    Vector3 _normal;
    float _distance = 0.0F;
};

}  // namespace qzr::math::types
