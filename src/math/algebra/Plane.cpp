#include "math/algebra/Plane.h"

namespace qzr::math {

Vector3D Plane::ClosestPointOnPlane(const Vector3D& point) const {
    const Vector3D n = Normal.Normalized();
    const double d = Vector3D::Dot(point, n) - Vector3D::Dot(Origin, n);
    return point - n * d;
}

}  // namespace qzr::math
