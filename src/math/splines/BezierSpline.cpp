/*
 * Turns a profile into curve samples in three steps: ControlPolygon pads the points for the degree
 * and for an open or closed curve, the constructor lays uniform knots 0, 1, 2, ... over them, and
 * BSplineToPoints walks the knot spans, asking Deboor for each sample. The padding, the knot count
 * and the span limit depend on one another, so a change to one must be carried through the others.
 */
#include "math/splines/BezierSpline.h"

#include <string>

#include "base/Errors.h"

namespace qzr::math {

namespace {

types::Vector2 Narrow(const Vector2D& p) {
    return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

// The control polygon for a degree of 2 or more; empty when the profile is too short for it.
std::vector<types::Vector2> ControlPolygon(int degree, const std::vector<Vector2D>& p, bool open) {
    // From degree 4 on the points are used unpadded and `open` has no effect.
    const std::size_t n = p.size();
    std::vector<types::Vector2> control;
    if (degree >= 4) {
        for (const Vector2D& point : p) {
            control.push_back(Narrow(point));
        }
        return control;
    }
    // Open curves repeat their ends so that the curve starts and ends on them; closed ones borrow the
    // points from the other end so that the curve wraps.
    const std::size_t needed = open ? 1 : static_cast<std::size_t>(degree);
    // A closed curve reads p[0] to p[degree - 1] below, hence the minimum; it also guarantees that
    // front() and back() exist.
    if (n < needed) {
        return control;
    }
    const types::Vector2 first = Narrow(p.front());
    const types::Vector2 last = Narrow(p.back());
    const int lead = open ? (degree == 2 ? 1 : 2) : degree - 1;
    for (int i = 0; i < lead; ++i) {
        control.push_back(open ? first : last);
    }
    for (const Vector2D& point : p) {
        control.push_back(Narrow(point));
    }
    if (open) {
        // The last copy is never read, because the constructor stops one control point early for
        // degrees 2 and 3. Three points at degree 2 give 1 + 3 + 2 = 6 entries, of which five
        // shape the curve.
        control.insert(control.end(), static_cast<std::size_t>(degree == 2 ? 2 : 4), last);
    } else {
        for (int i = 0; i < degree; ++i) {
            control.push_back(Narrow(p[static_cast<std::size_t>(i)]));
        }
    }
    return control;
}

}  // namespace

BezierSpline::BezierSpline(int degree, std::vector<Vector2D> points, bool switchOpen) {
    // Returns before any narrowing, so these points keep their double precision.
    if (degree < 2) {
        Points = std::move(points);
        return;
    }
    const std::vector<types::Vector2> control = ControlPolygon(degree, points, switchOpen);
    if (control.empty()) {
        return;
    }
    const int count = static_cast<int>(control.size());
    // The spans run from degree - 1 to e - 2, which makes e - degree of them. An open degree 2
    // curve over three points has count 6 and e 5, so 3 spans and 3 * 22 = 66 samples. Degrees of
    // 4 or more need at least degree + 1 points to get a span.
    const int e = degree >= 4 ? count : count - 1;
    std::vector<double> knots(static_cast<std::size_t>(degree + e + 1));
    for (std::size_t x = 0; x < knots.size(); ++x) {
        knots[x] = static_cast<double>(x);
    }
    std::vector<types::Vector2> samples;
    // Without a span e - degree can be zero or negative, and a negative value cast to size_t would
    // ask for a huge reservation.
    if (e - 1 > degree - 1) {
        samples.reserve(static_cast<std::size_t>(e - degree) * (Dense + 1));
    }
    int numberOfPoints = 0;
    BSplineToPoints(degree, e - 1, control, knots, Dense, samples, numberOfPoints);
    Points.reserve(samples.size());
    for (const types::Vector2& s : samples) {
        Points.emplace_back(static_cast<double>(s.x), static_cast<double>(s.y));
    }
}

types::Vector2 BezierSpline::Deboor(int degree, std::span<const types::Vector2> coefficients,
                                    std::span<const double> knots, double distance, int index) {
    const int k = degree;
    const int i = index;
    // Span i reads control points i - k + 1 to i + 1 and knots up to i + k. The lower bound is
    // tested first, so i is known to be non-negative when it is cast.
    if (k < 1 || i - k + 1 < 0 || static_cast<std::size_t>(i) + 1 >= coefficients.size() ||
        static_cast<std::size_t>(i + k) >= knots.size()) {
        throw base::ArgumentOutOfRangeError("Span " + std::to_string(index) +
                                            " has no control points or knots for degree " +
                                            std::to_string(degree) + ".");
    }
    std::vector<double> dx(static_cast<std::size_t>(k + 1));
    std::vector<double> dy(static_cast<std::size_t>(k + 1));
    const int base = i - k + 1;  // dx[j - base] holds d(j)
    for (int j = base; j <= i + 1; ++j) {
        dx[static_cast<std::size_t>(j - base)] = coefficients[static_cast<std::size_t>(j)].x;
        dy[static_cast<std::size_t>(j - base)] = coefficients[static_cast<std::size_t>(j)].y;
    }
    for (int r = 1; r <= k; ++r) {
        // Runs downwards because each entry is blended from its lower neighbour, which must still
        // hold the value of the previous round.
        for (int j = i; j >= i - k + r; --j) {
            const double upper = knots[static_cast<std::size_t>(j + k - r + 1)];
            const double a = (upper - distance) / (upper - knots[static_cast<std::size_t>(j)]);
            const auto at = static_cast<std::size_t>(j - base);
            dx[at + 1] = a * dx[at] + (1.0 - a) * dx[at + 1];
            dy[at + 1] = a * dy[at] + (1.0 - a) * dy[at + 1];
        }
    }
    return {static_cast<float>(dx[static_cast<std::size_t>(k)]),
            static_cast<float>(dy[static_cast<std::size_t>(k)])};
}

void BezierSpline::BSplineToPoints(int degree, int parameterL, std::span<const types::Vector2> coefficients,
                                   std::span<const double> knot, int dense,
                                   std::vector<types::Vector2>& points, int& numberOfPoints) {
    for (int i = degree - 1; i < parameterL; ++i) {
        if (i < 0 || static_cast<std::size_t>(i) + 1 >= knot.size()) {
            throw base::ArgumentOutOfRangeError("Span " + std::to_string(i) + " lies outside the knots.");
        }
        const double start = knot[static_cast<std::size_t>(i)];
        const double end = knot[static_cast<std::size_t>(i) + 1];
        // A span of zero length has no curve of its own and would make h zero; a NaN knot is
        // skipped as well.
        if (!(end > start)) {
            continue;
        }
        const double h = (end - start) / dense;
        double u = start;
        for (int s = 0; s <= dense; ++s) {
            points.push_back(Deboor(degree, coefficients, knot, u, i));
            ++numberOfPoints;
            // The steps are summed, so the last sample can miss the end knot by a rounding error.
            u += h;
        }
    }
}

}  // namespace qzr::math
