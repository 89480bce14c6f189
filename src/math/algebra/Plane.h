#pragma once

#include "math/algebra/Vector3D.h"

namespace qzr::math {

// A plane through Origin with Normal (not necessarily of unit length), filled in by its user.
struct Plane {
    Vector3D Origin;
    Vector3D Normal;

    // On the side the normal points away from; points on the plane count as inner.
    bool IsInner(const Vector3D& v) const { return Vector3D::Dot(v - Origin, Normal) <= 0.0; }
    Vector3D ClosestPointOnPlane(const Vector3D& point) const;
};

}  // namespace qzr::math
