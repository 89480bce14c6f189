#pragma once

#include "math/algebra/Vector2D.h"

namespace qzr::math {

// A circle in a plane, such as a circular hole of a profile.
struct Circle2D {
    Vector2D Position;
    double Radius = 0.0;
};

}  // namespace qzr::math
