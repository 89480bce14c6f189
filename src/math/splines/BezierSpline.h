#pragma once

// A smooth profile from a polygonal one: the points are the control polygon of a uniform B-spline, and
// the curve is sampled densely. Open curves are clamped to their first and last point; closed curves
// wrap around. Samples are single precision, so every result coordinate is a float widened to double.

#include <span>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/types/Vector2.h"

namespace qzr::math {

class BezierSpline {
public:
    // Steps per knot span; both ends of a span are sampled.
    static constexpr int Dense = 21;

    // A degree below 2 keeps `points` as they are. `switchOpen` is true for an open curve. A profile
    // too short for its closed curve (fewer than two points for degree 2, three for degree 3) or an
    // empty one gives no points.
    BezierSpline(int degree, std::vector<Vector2D> points, bool switchOpen);

    std::vector<Vector2D> Points;

    // The curve point at parameter `distance` in span `index` (de Boor's recurrence in double precision).
    // Throws base::ArgumentOutOfRangeError when the span needs control points or knots that do not exist.
    static types::Vector2 Deboor(int degree, std::span<const types::Vector2> coefficients,
                                 std::span<const double> knots, double distance, int index);
    // Appends `dense` + 1 samples for every span from `degree` - 1 to `parameterL` - 1 whose knots
    // differ, and adds their number to `numberOfPoints`.
    static void BSplineToPoints(int degree, int parameterL, std::span<const types::Vector2> coefficients,
                                std::span<const double> knot, int dense, std::vector<types::Vector2>& points,
                                int& numberOfPoints);
};

}  // namespace qzr::math
