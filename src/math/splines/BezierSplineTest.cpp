/*
 * Checks sample counts, curve ends, precision and rejected input of the B-spline sampler. Most
 * tests build a whole spline and look at Points, where every knot span contributes 22 samples; the
 * last one calls the static functions directly to reach spans the constructor would not ask for.
 * Values at the start of a span are compared closely, while those at its end get a tolerance for
 * the summed parameter steps.
 */
#include "math/splines/BezierSpline.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

// The order matters: the last corner (0, 1) and the first (0, 0) form the closing edge, and
// shorter profiles are cut from the front.
const std::vector<Vector2D> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void ExpectNear(const Vector2D& actual, const Vector2D& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-6) << actual.ToString();
    EXPECT_NEAR(actual.Y, expected.Y, 1e-6) << actual.ToString();
}

TEST(BezierSplineTest, LowDegreesKeepThePoints) {
    for (int degree : {-1, 0, 1}) {
        // 0.1 and 0.2 have no exact float form, so a detour through single precision would show.
        const std::vector<Vector2D> points = {{0.1, 0.2}, {3, 4}};
        const BezierSpline spline(degree, points, true);
        ASSERT_EQ(spline.Points.size(), 2u);
        EXPECT_TRUE(spline.Points[0].Equals({0.1, 0.2})) << "not narrowed to single precision";
    }
}

TEST(BezierSplineTest, SampleCountsAndEnds) {
    struct Case {
        int degree;
        bool open;
        std::vector<Vector2D> points;
        std::size_t samples;
    };
    // Padding decides the counts: three open points at degree 2 become six control points and 3
    // spans, 3 * 22 = 66.
    const std::vector<Vector2D> three = {{0, 0}, {1, 2}, {3, 1}};
    const Case cases[] = {
        {2, true, three, 66},          // three spans
        {3, true, kUnitSquare, 132},   // six spans, the last on four copies of the end
        {2, false, kUnitSquare, 88},   // periodic over the four points
        {3, false, kUnitSquare, 110},  // periodic plus a leading span
        {4, true, {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 2}, {5, 0}}, 44},  // spans 3 and 4
    };
    for (const Case& c : cases) {
        const BezierSpline spline(c.degree, c.points, c.open);
        EXPECT_EQ(spline.Points.size(), c.samples) << c.degree << (c.open ? " open" : " closed");
    }

    const BezierSpline quadratic(2, three, true);
    EXPECT_TRUE(quadratic.Points.front().Equals({0, 0}));
    ExpectNear(quadratic.Points.back(), {3, 1});

    const BezierSpline cubic(3, kUnitSquare, true);
    EXPECT_TRUE(cubic.Points.front().Equals({0, 0}));
    // The final span sees nothing but copies of the end point, so its 22 samples all rest there.
    for (std::size_t i = cubic.Points.size() - 22; i < cubic.Points.size(); ++i) {
        EXPECT_TRUE(cubic.Points[i].Equals({0, 1})) << i;
    }

    const BezierSpline closed(2, kUnitSquare, false);
    // A degree 2 curve begins a span halfway between two control points, here between the last
    // corner (0, 1) and the first (0, 0).
    EXPECT_TRUE(closed.Points.front().Equals({0, 0.5}));
    ExpectNear(closed.Points.back(), {0, 0.5});
    // Neighbouring spans share their end point.
    ExpectNear(closed.Points[21], closed.Points[22]);
    ExpectNear(closed.Points[21], {0.5, 0});
}

TEST(BezierSplineTest, SamplesAreSinglePrecision) {
    const BezierSpline spline(2, {{0.1, 0.1}, {1, 1}, {2, 0}}, true);
    // At the first knot the curve is the mean of two equal control points, so the float value
    // comes through unchanged.
    EXPECT_EQ(spline.Points.front().X, static_cast<double>(0.1F));
    EXPECT_NE(spline.Points.front().X, 0.1);
}

TEST(BezierSplineTest, ShortProfilesGiveNoPoints) {
    struct Case {
        int degree;
        bool open;
        std::size_t count;
    };
    // Degrees 2 and 3 stop at the minimum length in ControlPolygon; degrees 4 and 5 do get a
    // control polygon, but it has no span to sample.
    const Case cases[] = {
        {2, true, 0}, {3, true, 0}, {2, false, 0}, {2, false, 1}, {3, false, 2}, {4, true, 4}, {5, false, 3},
    };
    for (const Case& c : cases) {
        const std::vector<Vector2D> points(kUnitSquare.begin(), kUnitSquare.begin() + c.count);
        EXPECT_TRUE(BezierSpline(c.degree, points, c.open).Points.empty())
            << c.degree << (c.open ? " open " : " closed ") << c.count;
    }
    // Just long enough.
    EXPECT_EQ(BezierSpline(2, {{0, 0}, {1, 0}}, false).Points.size(), 44u);
    // One open point is padded to four equal control points, which leave a single span.
    EXPECT_EQ(BezierSpline(2, {{5, 5}}, true).Points.size(), 22u);
}

TEST(BezierSplineTest, LongProfilesAreSampledWhole) {
    std::vector<Vector2D> points;
    for (int i = 0; i < 5000; ++i) {
        points.emplace_back(i, i % 2);
    }
    const BezierSpline spline(2, points, true);
    // An open degree 2 curve has as many spans as points.
    EXPECT_EQ(spline.Points.size(), 5000u * 22u);
    ExpectNear(spline.Points.back(), points.back());
}

TEST(BezierSplineTest, SpansOutsideTheControlPolygonAreRejected) {
    const std::vector<types::Vector2> control = {{0, 0}, {1, 0}, {2, 0}};
    const std::vector<double> knots = {0, 1, 2, 3, 4, 5};
    // Span 1 of degree 2 uses control points 0 to 2, exactly those present; span 0 would need
    // point -1 and span 2 point 3.
    EXPECT_NO_THROW(BezierSpline::Deboor(2, control, knots, 1.5, 1));
    EXPECT_THROW(BezierSpline::Deboor(2, control, knots, 1.5, 0), base::ArgumentOutOfRangeError);
    EXPECT_THROW(BezierSpline::Deboor(2, control, knots, 1.5, 2), base::ArgumentOutOfRangeError);
    std::vector<types::Vector2> out;
    int count = 0;
    // Span 1 is still sampled; the error comes from span 2, whose knots exist but whose control
    // points do not.
    EXPECT_THROW(BezierSpline::BSplineToPoints(2, 9, control, knots, 21, out, count),
                 base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::math
