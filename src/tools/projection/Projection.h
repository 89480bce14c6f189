#pragma once

// Turns the point pairs of a mapping into the placement of its picture: the camera of a photo or panorama,
// or the origin, rotation and scale of a flat picture's plane.

#include <optional>
#include <vector>

#include "math/algebra/Bounds2D.h"
#include "math/algebra/Vector3D.h"
#include "tools/projection/ProjectionConfiguration.h"

namespace qzr::tools {

class Projection {
public:
    // None for two pairs or fewer, a flat picture without bounds, or points of a flat picture that lie too
    // close together or on one line; the caller tells the user. A type outside the enumeration is an
    // ArgumentOutOfRangeError naming "mappingType".
    static std::optional<ProjectionConfiguration> Convert2DTo3DSpace(
        MappingType mappingType, const std::vector<MappedCoordinates>& coordinates,
        const std::optional<math::Bounds2D>& bounds, double scale,
        const std::optional<math::Vector3D>& seedOrigin3d = std::nullopt);
};

}  // namespace qzr::tools
