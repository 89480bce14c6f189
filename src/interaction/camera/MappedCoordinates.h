#pragma once

#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"

namespace qzr::interaction {

// A point of a picture mapped onto the model: where it lies in the picture (image coordinates from 0 to 1,
// y growing downwards) and where in the model.
struct MappedCoordinates {
    math::Vector2D TwoD;
    math::Vector3D ThreeD;
    math::Vector3D ThreeDAxisPinningAdjusted;
};

}  // namespace qzr::interaction
