#pragma once

// One closed outline of a trace while it is turned from pixel-corner points into a polygon and then
// into corners and Bézier curves.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector2I.h"
#include "math/tracer/Segment.h"

namespace qzr::math {

// Prefix sums over the outline points, taken relative to the path's first point so that long paths
// keep their precision.
struct Sum {
    double X = 0.0;
    double Y = 0.0;
    double Xy = 0.0;
    double X2 = 0.0;
    double Y2 = 0.0;
};

class Path {
public:
    // A 3 x 3 quadratic form over homogeneous points (x, y, 1).
    struct Quad {
        std::array<double, 9> Data{};

        double At(int row, int column) const { return Data[row * 3 + column]; }
        double& At(int row, int column) { return Data[row * 3 + column]; }
        // vᵀ·Q·v for v = (w.x, w.y, 1).
        double Transform(const Vector2D& w) const;
    };

    // The outcome of one trial to join a run of curve segments into one curve.
    struct Penalty {
        double Value = 0.0;
        std::array<Vector2D, 2> C{};
        double T = 0.0;
        double S = 0.0;
        double Alpha = 0.0;
    };

    Path(double cornerThreshold, double curveOptimizationTolerance);

    double CornerThreshold;
    double CurveOptimizationTolerance;
    // Number of polygon vertices.
    int M = 0;
    int Area = 0;
    // Number of outline points.
    int Length = 0;
    // "?" while the walk runs, then "+" for an outer outline and "-" for a hole.
    std::string Sign = "?";
    std::vector<Vector2I> Points;
    int MinX = 100000;
    int MinY = 100000;
    int MaxX = -1;
    int MaxY = -1;
    double X0 = 0.0;
    double Y0 = 0.0;
    // Point indices of the polygon vertices.
    std::vector<int> Po;
    // For each point, the furthest point that a straight subpath from it reaches.
    std::vector<int> Lon;
    std::vector<Sum> Sums;
    std::vector<Segment> Curve;

    // The processing steps, in the order a trace runs them.
    void CalcSums();
    void CalcLon();
    void BestPolygon();
    void AdjustVertices();
    void Smooth();
    void Optimize();

    // The cost of the polygon edge from point i to point j (j may reach Length, meaning point 0 after a
    // full turn): the edge length times the root mean square distance of the points between.
    double Penalty3(int i, int j) const;
    // The best-fitting line through points i ... j (cyclic, j may be below i): its centre and unit
    // direction, relative to (X0, Y0).
    void PointSlope(int i, int j, Vector2D& center, Vector2D& direction) const;
    // Whether the curve segments after i up to j can be replaced by one curve within tolerance; the fit
    // goes to res.
    bool CalculateBestFit(int i, int j, Penalty& res, double tolerance, const std::vector<int>& convc,
                          const std::vector<double>& areas) const;
    // Reverses the order of the curve's vertices (only the vertices).
    void Reverse();

    static int Mod(int a, int n);
    static std::int64_t Xprodi(const Vector2I& p1, const Vector2I& p2) {
        return static_cast<std::int64_t>(p1.X) * p2.Y - static_cast<std::int64_t>(p1.Y) * p2.X;
    }
    static double Cprod(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2, const Vector2D& p3);
    static double Iprod(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2);
    static double Iprod1(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2, const Vector2D& p3);
    static double Dpara(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2);
    static double Ddenom(const Vector2D& p0, const Vector2D& p2);
    static Vector2D GetMajorDirection(const Vector2D& p0, const Vector2D& p2);
    static bool Cyclic(int a, int b, int c);
    static Vector2D Interval(double lambda, const Vector2D& a, const Vector2D& b);
    static Vector2D Bezier(double t, const Vector2D& p0, const Vector2D& p1, const Vector2D& p2,
                           const Vector2D& p3);
    // The parameter in [0, 1] at which the curve p0 ... p3 runs parallel to q0 -> q1; -1 when there is
    // none.
    static double Tangent(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2, const Vector2D& p3,
                          const Vector2D& q0, const Vector2D& q1);

private:
    // The sums of points i ... j, wrapping past the end when j < i.
    Sum RangeSum(int i, int j) const;
    Vector2D Relative(int index) const;
};

}  // namespace qzr::math
