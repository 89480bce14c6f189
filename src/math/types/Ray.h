#pragma once

#include <string>

#include "math/types/Vector3.h"

namespace qzr::math::types {

// A half-line in the scene; the direction is always kept normalised.
class Ray {
public:
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction);

    const Vector3& origin() const { return _origin; }
    void SetOrigin(const Vector3& origin) { _origin = origin; }
    const Vector3& direction() const { return _direction; }
    void SetDirection(const Vector3& direction) { _direction = direction.normalized(); }

    Vector3 GetPoint(float distance) const { return _origin + _direction * distance; }
    std::string ToString() const;

private:
    Vector3 _origin;
    Vector3 _direction;
};

}  // namespace qzr::math::types
