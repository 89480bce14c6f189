#pragma once

// The comparisons of the pipe conversion: componentwise strict tolerances, collinearity at 0.0001 in
// single precision, and the exchange of engineering (z up) and scene (y up) axes.

#include <cmath>

#include "math/algebra/Vector3D.h"
#include "math/geometry/Math3D.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::sketchrouting::conversion {

inline math::types::Vector3 ToFloat(const math::Vector3D& v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}
inline math::Vector3D ToDouble(const math::types::Vector3& v) {
    return {v.x, v.y, v.z};
}
// Engineering x, z, y.
inline math::types::Vector3 ToScene(const math::Vector3D& v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Z), static_cast<float>(v.Y)};
}
inline bool Within(double a, double b, double t) {
    return std::abs(a - b) < t;
}
inline bool Within(const math::Vector3D& a, const math::Vector3D& b, double t) {
    return Within(a.X, b.X, t) && Within(a.Y, b.Y, t) && Within(a.Z, b.Z, t);
}
inline bool Within(const math::types::Vector3& a, const math::types::Vector3& b, float t) {
    return std::abs(a.x - b.x) < t && std::abs(a.y - b.y) < t && std::abs(a.z - b.z) < t;
}
// Neither near zero, and |1 - |cos θ|| < 0.0001.
inline bool Collinear(const math::Vector3D& a, const math::Vector3D& b) {
    return math::Math3D::CheckParallelism(ToFloat(a), ToFloat(b), 0.0001F) != 0;
}

}  // namespace qzr::sketches::sketchrouting::conversion
