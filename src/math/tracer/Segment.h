#pragma once

#include "math/algebra/Vector2D.h"

namespace qzr::math {

// One piece of a traced outline. A segment starts where the previous one (cyclically) ends, at its C2,
// and ends at its own C2.
struct Segment {
    // 0 until smoothing has run, then CurveTag::Corner or CurveTag::CurveTo.
    int Tag = 0;
    // The polygon vertex this segment turns around.
    Vector2D Vertex;
    // How round the segment is (0 flat ... 4/3 sharp); Alpha0 keeps the value before clamping.
    double Alpha = 0.0;
    double Alpha0 = 0.0;
    // Where the join with the next segment lies along the shared tangent.
    double Beta = 0.0;
    // CurveTo: the two control points. Corner: C1 is the vertex and C0 carries no meaning.
    Vector2D C0;
    Vector2D C1;
    // The end point.
    Vector2D C2;
};

}  // namespace qzr::math
