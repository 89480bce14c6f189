#pragma once

namespace qzr::math {

// The kind of a traced outline segment (the values the drawing export writes as line or curve).
struct CurveTag {
    // Straight to the corner vertex C1, then straight on to C2.
    static constexpr int Corner = 1;
    // A cubic Bézier curve with the control points C0 and C1 ending at C2.
    static constexpr int CurveTo = 2;
};

}  // namespace qzr::math
