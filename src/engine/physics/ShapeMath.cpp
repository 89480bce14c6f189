#include "engine/physics/ShapeMath.h"

#include <cmath>

namespace qzr::engine::detail {

using math::types::Bounds;
using math::types::Matrix4x4;
using math::types::Vector3;

Vector3 WorldNormal(const Matrix4x4& worldToLocal, const Vector3& local) {
    return worldToLocal.transpose().MultiplyVector(local).normalized();
}

Bounds WorldBounds(const Matrix4x4& localToWorld, const Vector3& min, const Vector3& max) {
    Bounds box(localToWorld.MultiplyPoint3x4(min), Vector3::zero);
    for (int corner = 1; corner < 8; ++corner) {
        const Vector3 p{(corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                        (corner & 4) != 0 ? max.z : min.z};
        box.Encapsulate(localToWorld.MultiplyPoint3x4(p));
    }
    return box;
}

bool Invertible(const Matrix4x4& localToWorld) {
    const float d = localToWorld.determinant();
    return d != 0.0F && std::isfinite(d);
}

}  // namespace qzr::engine::detail
