#pragma once

// Where the coordinate conversions learn the loaded model's geometry translation. The model layer
// implements it over its octree repository; the maths library must not reach up to that repository.

#include <optional>

#include "math/algebra/Vector3D.h"

namespace qzr::math {

class IGeometryTranslationProvider {
public:
    virtual ~IGeometryTranslationProvider() = default;

    // The offset between plant and scene coordinates, in scene axes; none while no model has given one.
    virtual std::optional<Vector3D> GeometryTranslation() const = 0;
};

}  // namespace qzr::math
