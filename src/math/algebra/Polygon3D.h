#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/algebra/Vector3D.h"

namespace qzr::math {

enum class DetectionEdgeType : std::int32_t {
    Default = 0,
    CenterLine = 1,
};

// An edge polyline of a shape, for picking and conversion.
struct Polygon3D {
    std::vector<Vector3D> Vertices;
    DetectionEdgeType Type = DetectionEdgeType::Default;

    Polygon3D() = default;
    explicit Polygon3D(std::vector<Vector3D> vertices) : Vertices(std::move(vertices)) {}
    Polygon3D(std::vector<Vector3D> vertices, DetectionEdgeType type)
        : Vertices(std::move(vertices)), Type(type) {}
};

}  // namespace qzr::math
