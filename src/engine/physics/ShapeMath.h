#pragma once

#include "math/types/Bounds.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Vector3.h"

namespace qzr::engine::detail {

// A local-space normal carried into the world by a placement that may scale unevenly.
math::types::Vector3 WorldNormal(const math::types::Matrix4x4& worldToLocal,
                                 const math::types::Vector3& local);

// The world box around a local box carried by the placement.
math::types::Bounds WorldBounds(const math::types::Matrix4x4& localToWorld, const math::types::Vector3& min,
                                const math::types::Vector3& max);

// A placement that squashes space flat has no inverse; shapes placed by one cannot be hit.
bool Invertible(const math::types::Matrix4x4& localToWorld);

}  // namespace qzr::engine::detail
