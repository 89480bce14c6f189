#include "math/types/Ray.h"

namespace qzr::math::types {

Ray::Ray(const Vector3& origin, const Vector3& direction)
    : _origin(origin), _direction(direction.normalized()) {}

std::string Ray::ToString() const {
    return "Origin: " + _origin.ToString() + ", Dir: " + _direction.ToString();
}

}  // namespace qzr::math::types
