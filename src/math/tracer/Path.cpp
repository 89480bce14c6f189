#include "math/tracer/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "math/tracer/CurveTag.h"

namespace qzr::math {

namespace {

// cos 179°: a run of curve segments may not turn back on itself by more than this.
constexpr double MaxTurnCosine = -0.999847695156;

int SignOf(int value) {
    return (value > 0) - (value < 0);
}

int SignOf(double value) {
    return (value > 0.0) - (value < 0.0);
}

double Distance(const Vector2D& a, const Vector2D& b) {
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y));
}

// Index 0..3 of an axis-parallel step direction.
int DirectionIndex(int dx, int dy) {
    return (3 + 3 * SignOf(dx) + SignOf(dy)) / 2;
}

Vector2I Minus(const Vector2I& a, const Vector2I& b) {
    return {a.X - b.X, a.Y - b.Y};
}

// The directions from a subpath's start (the origin) that a straight subpath may take form a cone.
// A point cur of the subpath admits the directions through the square of half-width one pixel around
// it (half a pixel of slack at either end); narrow the cone to those.
void NarrowCone(const Vector2I& cur, Vector2I& lower, Vector2I& upper) {
    const Vector2I corners[4] = {
        {cur.X - 1, cur.Y - 1}, {cur.X + 1, cur.Y - 1}, {cur.X + 1, cur.Y + 1}, {cur.X - 1, cur.Y + 1}};
    // The square does not hold the origin, so its corners have a well-defined clockwise-most and
    // counter-clockwise-most direction.
    Vector2I first = corners[0];
    Vector2I last = corners[0];
    for (const auto& corner : corners) {
        if (Path::Xprodi(first, corner) < 0) {
            first = corner;
        }
        if (Path::Xprodi(last, corner) > 0) {
            last = corner;
        }
    }
    if (Path::Xprodi(lower, first) >= 0) {
        lower = first;
    }
    if (Path::Xprodi(upper, last) <= 0) {
        upper = last;
    }
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

}  // namespace

double Path::Quad::Transform(const Vector2D& w) const {
    const double v[3] = {w.X, w.Y, 1.0};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            sum += v[i] * At(i, j) * v[j];
        }
    }
    return sum;
}

Path::Path(double cornerThreshold, double curveOptimizationTolerance)
    : CornerThreshold(cornerThreshold), CurveOptimizationTolerance(curveOptimizationTolerance) {}

Vector2D Path::Relative(int index) const {
    const Vector2I& p = Points[Mod(index, Length)];
    return {p.X - X0, p.Y - Y0};
}

Sum Path::RangeSum(int i, int j) const {
    const int n = Length;
    const int shift = Mod(i, n) - i;
    i += shift;
    j += shift;
    if (j < i) {
        j += n;
    }
    const int turns = j / n;
    j %= n;
    const Sum& a = Sums[j + 1];
    const Sum& b = Sums[i];
    const Sum& total = Sums[n];
    return {a.X - b.X + turns * total.X, a.Y - b.Y + turns * total.Y, a.Xy - b.Xy + turns * total.Xy,
            a.X2 - b.X2 + turns * total.X2, a.Y2 - b.Y2 + turns * total.Y2};
}

void Path::CalcSums() {
    Sums.assign(static_cast<std::size_t>(Length) + 1, Sum{});
    for (int i = 0; i < Length; ++i) {
        const double x = Points[i].X - X0;
        const double y = Points[i].Y - Y0;
        const Sum& s = Sums[i];
        Sums[i + 1] = {s.X + x, s.Y + y, s.Xy + x * y, s.X2 + x * x, s.Y2 + y * y};
    }
}

void Path::CalcLon() {
    const int n = Length;
    const auto& pt = Points;

    // nextCorner[i]: the last point of the axis-parallel run that starts at point i.
    std::vector<int> nextCorner(n);
    int k = 0;
    for (int i = n - 1; i >= 0; --i) {
        if (pt[i].X != pt[k].X && pt[i].Y != pt[k].Y) {
            k = i + 1;
        }
        nextCorner[i] = k;
    }

    // pivot[i]: the furthest point that a straight subpath from point i reaches. A subpath is straight
    // when it does not step in all four directions and a line from its start to its end passes
    // through the one-pixel square around every one of its points.
    std::vector<int> pivot(n);
    for (int i = n - 1; i >= 0; --i) {
        int directions[4] = {0, 0, 0, 0};
        const Vector2I first = Minus(pt[Mod(i + 1, n)], pt[i]);
        ++directions[DirectionIndex(first.X, first.Y)];

        Vector2I lower{0, 0};
        Vector2I upper{0, 0};
        int k1 = i;
        k = nextCorner[i];
        bool decided = false;
        for (;;) {
            const Vector2I run = Minus(pt[k], pt[k1]);
            ++directions[DirectionIndex(run.X, run.Y)];
            if (directions[0] && directions[1] && directions[2] && directions[3]) {
                pivot[i] = k1;
                decided = true;
                break;
            }
            const Vector2I cur = Minus(pt[k], pt[i]);
            if (Xprodi(lower, cur) < 0 || Xprodi(upper, cur) > 0) {
                break;
            }
            if (std::abs(cur.X) > 1 || std::abs(cur.Y) > 1) {
                NarrowCone(cur, lower, upper);
            }
            k1 = k;
            k = nextCorner[k1];
            if (Cyclic(k1, i, k)) {
                break;
            }
        }
        if (decided) {
            continue;
        }
        // The run from corner k1 to k leaves the cone (or comes back round): the straight subpath ends
        // at the last point of that run still inside it.
        const Vector2I step{SignOf(pt[k].X - pt[k1].X), SignOf(pt[k].Y - pt[k1].Y)};
        const Vector2I cur = Minus(pt[k1], pt[i]);
        const std::int64_t a = Xprodi(lower, cur);
        const std::int64_t b = Xprodi(lower, step);
        const std::int64_t c = Xprodi(upper, cur);
        const std::int64_t d = Xprodi(upper, step);
        std::int64_t steps = std::max(std::abs(pt[k].X - pt[k1].X), std::abs(pt[k].Y - pt[k1].Y));
        if (b < 0) {
            steps = std::min(steps, FloorDiv(a, -b));
        }
        if (d > 0) {
            steps = std::min(steps, FloorDiv(-c, d));
        }
        pivot[i] = Mod(k1 + static_cast<int>(steps), n);
    }

    // A subpath of a straight subpath is straight, so no point may reach further than a later one.
    Lon.assign(n, 0);
    int j = pivot[n - 1];
    Lon[n - 1] = j;
    for (int i = n - 2; i >= 0; --i) {
        if (Cyclic(i + 1, pivot[i], j)) {
            j = pivot[i];
        }
        Lon[i] = j;
    }
    for (int i = n - 1; Cyclic(Mod(i + 1, n), j, Lon[i]); --i) {
        Lon[i] = j;
    }
}

double Path::Penalty3(int i, int j) const {
    const int n = Length;
    int turns = 0;
    if (j >= n) {
        j -= n;
        turns = 1;
    }
    double x, y, xy, x2, y2;
    if (turns == 0) {
        x = Sums[j + 1].X - Sums[i].X;
        y = Sums[j + 1].Y - Sums[i].Y;
        x2 = Sums[j + 1].X2 - Sums[i].X2;
        xy = Sums[j + 1].Xy - Sums[i].Xy;
        y2 = Sums[j + 1].Y2 - Sums[i].Y2;
    } else {
        x = Sums[j + 1].X - Sums[i].X + Sums[n].X;
        y = Sums[j + 1].Y - Sums[i].Y + Sums[n].Y;
        x2 = Sums[j + 1].X2 - Sums[i].X2 + Sums[n].X2;
        xy = Sums[j + 1].Xy - Sums[i].Xy + Sums[n].Xy;
        y2 = Sums[j + 1].Y2 - Sums[i].Y2 + Sums[n].Y2;
    }
    const double count = j + 1 - i + turns * n;
    const double px = (Points[i].X + Points[j].X) / 2.0 - X0;
    const double py = (Points[i].Y + Points[j].Y) / 2.0 - Y0;
    const double ey = Points[j].X - Points[i].X;
    const double ex = -(Points[j].Y - Points[i].Y);

    const double a = (x2 - 2 * x * px) / count + px * px;
    const double b = (xy - x * py - y * px) / count + px * py;
    const double c = (y2 - 2 * y * py) / count + py * py;
    const double s = ex * ex * a + 2 * ex * ey * b + ey * ey * c;
    // Points exactly on the edge can leave a rounding residue below zero.
    return std::sqrt(std::max(s, 0.0));
}

void Path::BestPolygon() {
    const int n = Length;
    // clip0[i]: the furthest point an edge from point i may reach (an edge i -> j is allowed when the
    // subpath from i - 1 to j + 1 is straight); edges do not run past point n, which is point 0 again.
    std::vector<int> clip0(n);
    for (int i = 0; i < n; ++i) {
        int c = Mod(Lon[Mod(i - 1, n)] - 1, n);
        if (c == i) {
            c = Mod(i + 1, n);
        }
        clip0[i] = c < i ? n : c;
    }
    // clip1[j]: the first point from which an edge reaches j.
    std::vector<int> clip1(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0, j = 1; i < n; ++i) {
        while (j <= clip0[i]) {
            clip1[j] = i;
            ++j;
        }
    }
    // The greedy walks forward from 0 and backward from n give the fewest edges and, for every vertex
    // of such a polygon, the range of points it can lie on.
    std::vector<int> seg0(static_cast<std::size_t>(n) + 1);
    std::vector<int> seg1(static_cast<std::size_t>(n) + 1);
    int m = 0;
    for (int i = 0; i < n; ++m) {
        seg0[m] = i;
        i = clip0[i];
    }
    seg0[m] = n;
    for (int i = n, j = m; j > 0; --j) {
        seg1[j] = i;
        i = clip1[i];
    }
    seg1[0] = 0;

    // Among the polygons with m edges, the one of least total penalty.
    std::vector<double> pen(static_cast<std::size_t>(n) + 1, 0.0);
    std::vector<int> prev(static_cast<std::size_t>(n) + 1, 0);
    for (int j = 1; j <= m; ++j) {
        for (int i = seg1[j]; i <= seg0[j]; ++i) {
            double best = -1.0;
            for (int k = seg0[j - 1]; k >= clip1[i]; --k) {
                const double candidate = Penalty3(k, i) + pen[k];
                if (best < 0 || candidate < best) {
                    prev[i] = k;
                    best = candidate;
                }
            }
            pen[i] = best;
        }
    }
    Po.assign(m, 0);
    for (int i = n, j = m - 1; i > 0; --j) {
        i = prev[i];
        Po[j] = i;
    }
    M = m;
}

void Path::PointSlope(int i, int j, Vector2D& center, Vector2D& direction) const {
    const Sum s = RangeSum(i, j);
    const double k = Mod(j - i, Length) + 1;
    const double x = s.X / k;
    const double y = s.Y / k;
    center = {x, y};

    const double a = (s.X2 - s.X * s.X / k) / k;
    const double b = (s.Xy - s.X * s.Y / k) / k;
    const double c = (s.Y2 - s.Y * s.Y / k) / k;
    // The direction of the principal axis: the eigenvector of the larger eigenvalue of the covariance.
    const double lambda = (a + c + std::sqrt((a - c) * (a - c) + 4 * b * b)) / 2;
    const double a1 = a - lambda;
    const double c1 = c - lambda;
    double length;
    if (std::fabs(a1) >= std::fabs(c1)) {
        length = std::sqrt(a1 * a1 + b * b);
        direction = length != 0.0 ? Vector2D{-b / length, a1 / length} : Vector2D{};
    } else {
        length = std::sqrt(c1 * c1 + b * b);
        direction = length != 0.0 ? Vector2D{-c1 / length, b / length} : Vector2D{};
    }
}

void Path::AdjustVertices() {
    const int m = M;
    const int n = Length;
    std::vector<Vector2D> center(m);
    std::vector<Vector2D> direction(m);
    std::vector<Quad> q(m);

    for (int i = 0; i < m; ++i) {
        const int j = Mod(Po[Mod(i + 1, m)] - Po[i], n) + Po[i];
        PointSlope(Po[i], j, center[i], direction[i]);
    }
    // The squared distance from each edge's fitted line as a quadratic form.
    for (int i = 0; i < m; ++i) {
        const double d = direction[i].X * direction[i].X + direction[i].Y * direction[i].Y;
        if (d == 0.0) {
            continue;
        }
        const double v[3] = {direction[i].Y, -direction[i].X,
                             -direction[i].Y * center[i].X + direction[i].X * center[i].Y};
        for (int l = 0; l < 3; ++l) {
            for (int k = 0; k < 3; ++k) {
                q[i].At(l, k) = v[l] * v[k] / d;
            }
        }
    }

    Curve.assign(m, Segment{});
    for (int i = 0; i < m; ++i) {
        const Vector2D s = Relative(Po[i]);
        Quad form;
        const int previous = Mod(i - 1, m);
        for (int l = 0; l < 9; ++l) {
            form.Data[l] = q[previous].Data[l] + q[i].Data[l];
        }

        // The point closest to both fitted lines. When they are parallel the closest points form a
        // line; take the one nearest the corner by adding the distance from the perpendicular through
        // it.
        Vector2D w = s;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double det = form.At(0, 0) * form.At(1, 1) - form.At(0, 1) * form.At(1, 0);
            if (det != 0.0) {
                w = {(-form.At(0, 2) * form.At(1, 1) + form.At(1, 2) * form.At(0, 1)) / det,
                     (form.At(0, 2) * form.At(1, 0) - form.At(1, 2) * form.At(0, 0)) / det};
                break;
            }
            Vector2D normal;
            if (form.At(0, 0) > form.At(1, 1)) {
                normal = {-form.At(0, 1), form.At(0, 0)};
            } else if (form.At(1, 1) != 0.0) {
                normal = {-form.At(1, 1), form.At(1, 0)};
            } else {
                normal = {1.0, 0.0};
            }
            const double d = normal.X * normal.X + normal.Y * normal.Y;
            const double v[3] = {normal.X, normal.Y, -normal.Y * s.Y - normal.X * s.X};
            for (int l = 0; l < 3; ++l) {
                for (int k = 0; k < 3; ++k) {
                    form.At(l, k) += v[l] * v[k] / d;
                }
            }
        }

        if (std::fabs(w.X - s.X) <= 0.5 && std::fabs(w.Y - s.Y) <= 0.5) {
            Curve[i].Vertex = {w.X + X0, w.Y + Y0};
            continue;
        }

        // The minimum lies outside the half-pixel box around the corner: search the box's edges and
        // corners.
        double best = form.Transform(s);
        Vector2D bestPoint = s;
        if (form.At(0, 0) != 0.0) {
            for (int z = 0; z < 2; ++z) {
                const double yEdge = s.Y - 0.5 + z;
                const Vector2D candidate{-(form.At(0, 1) * yEdge + form.At(0, 2)) / form.At(0, 0), yEdge};
                const double value = form.Transform(candidate);
                if (std::fabs(candidate.X - s.X) <= 0.5 && value < best) {
                    best = value;
                    bestPoint = candidate;
                }
            }
        }
        if (form.At(1, 1) != 0.0) {
            for (int z = 0; z < 2; ++z) {
                const double xEdge = s.X - 0.5 + z;
                const Vector2D candidate{xEdge, -(form.At(1, 0) * xEdge + form.At(1, 2)) / form.At(1, 1)};
                const double value = form.Transform(candidate);
                if (std::fabs(candidate.Y - s.Y) <= 0.5 && value < best) {
                    best = value;
                    bestPoint = candidate;
                }
            }
        }
        for (int l = 0; l < 2; ++l) {
            for (int k = 0; k < 2; ++k) {
                const Vector2D candidate{s.X - 0.5 + l, s.Y - 0.5 + k};
                const double value = form.Transform(candidate);
                if (value < best) {
                    best = value;
                    bestPoint = candidate;
                }
            }
        }
        Curve[i].Vertex = {bestPoint.X + X0, bestPoint.Y + Y0};
    }
}

void Path::Reverse() {
    for (int i = 0, j = M - 1; i < j; ++i, --j) {
        std::swap(Curve[i].Vertex, Curve[j].Vertex);
    }
}

void Path::Smooth() {
    if (Sign == "-") {
        Reverse();
    }
    const int m = M;
    for (int i = 0; i < m; ++i) {
        const int j = Mod(i + 1, m);
        const int k = Mod(i + 2, m);
        const Vector2D& vi = Curve[i].Vertex;
        const Vector2D& vj = Curve[j].Vertex;
        const Vector2D& vk = Curve[k].Vertex;
        const Vector2D end = Interval(0.5, vk, vj);

        const double denom = Ddenom(vi, vk);
        double alpha;
        if (denom != 0.0) {
            const double dd = std::fabs(Dpara(vi, vj, vk) / denom);
            alpha = (dd > 1 ? 1 - 1.0 / dd : 0.0) / 0.75;
        } else {
            alpha = 4.0 / 3.0;
        }
        Segment& segment = Curve[j];
        segment.Alpha0 = alpha;
        if (alpha >= CornerThreshold) {
            segment.Tag = CurveTag::Corner;
            segment.C1 = vj;
            segment.C2 = end;
        } else {
            alpha = std::clamp(alpha, 0.55, 1.0);
            segment.Tag = CurveTag::CurveTo;
            segment.C0 = Interval(0.5 + 0.5 * alpha, vi, vj);
            segment.C1 = Interval(0.5 + 0.5 * alpha, vk, vj);
            segment.C2 = end;
        }
        segment.Alpha = alpha;
        segment.Beta = 0.5;
    }
}

bool Path::CalculateBestFit(int i, int j, Penalty& res, double tolerance, const std::vector<int>& convc,
                            const std::vector<double>& areas) const {
    const int m = M;
    const auto& c = Curve;
    if (i == j) {
        return false;
    }
    const int i1 = Mod(i + 1, m);
    const int conv = convc[i1];
    if (conv == 0) {
        return false;
    }
    // The run must bend one way throughout and not turn back on itself.
    const double firstLength = Distance(c[i].Vertex, c[i1].Vertex);
    for (int k = i, k1; k != j; k = k1) {
        k1 = Mod(k + 1, m);
        const int k2 = Mod(k + 2, m);
        if (convc[k1] != conv) {
            return false;
        }
        if (SignOf(Cprod(c[i].Vertex, c[i1].Vertex, c[k1].Vertex, c[k2].Vertex)) != conv) {
            return false;
        }
        if (Iprod1(c[i].Vertex, c[i1].Vertex, c[k1].Vertex, c[k2].Vertex) <
            firstLength * Distance(c[k1].Vertex, c[k2].Vertex) * MaxTurnCosine) {
            return false;
        }
    }

    const Vector2D p0 = c[Mod(i, m)].C2;
    Vector2D p1 = c[i1].Vertex;
    Vector2D p2 = c[Mod(j, m)].Vertex;
    const Vector2D p3 = c[Mod(j, m)].C2;

    // The curve must enclose the same area as the run it replaces.
    double area = areas[j] - areas[i] - Dpara(c[0].Vertex, c[i].C2, c[j].C2) / 2;
    if (i >= j) {
        area += areas[m];
    }
    const double a1 = Dpara(p0, p1, p2);
    const double a2 = Dpara(p0, p1, p3);
    const double a3 = Dpara(p0, p2, p3);
    const double a4 = a1 + a3 - a2;
    if (a2 == a1) {
        return false;
    }
    const double t = a3 / (a3 - a4);
    const double s = a2 / (a2 - a1);
    const double triangle = a2 * t / 2.0;
    if (triangle == 0.0) {
        return false;
    }
    const double radicand = 4 - area / triangle / 0.3;
    // No curve of this family encloses that much area.
    if (!(radicand >= 0.0)) {
        return false;
    }
    const double alpha = 2 - std::sqrt(radicand);
    res.C[0] = Interval(t * alpha, p0, p1);
    res.C[1] = Interval(s * alpha, p3, p2);
    res.Alpha = alpha;
    res.T = t;
    res.S = s;
    p1 = res.C[0];
    p2 = res.C[1];
    res.Value = 0.0;

    // The curve must follow every polygon edge of the run within tolerance ...
    for (int k = Mod(i + 1, m), k1; k != j; k = k1) {
        k1 = Mod(k + 1, m);
        const double tangent = Tangent(p0, p1, p2, p3, c[k].Vertex, c[k1].Vertex);
        if (tangent < -0.5) {
            return false;
        }
        const Vector2D point = Bezier(tangent, p0, p1, p2, p3);
        const double d = Distance(c[k].Vertex, c[k1].Vertex);
        if (d == 0.0) {
            return false;
        }
        const double d1 = Dpara(c[k].Vertex, c[k1].Vertex, point) / d;
        if (std::fabs(d1) > tolerance) {
            return false;
        }
        if (Iprod(c[k].Vertex, c[k1].Vertex, point) < 0 || Iprod(c[k1].Vertex, c[k].Vertex, point) < 0) {
            return false;
        }
        res.Value += d1 * d1;
    }
    // ... and must not cut inside the smoothed corners.
    for (int k = i, k1; k != j; k = k1) {
        k1 = Mod(k + 1, m);
        const double tangent = Tangent(p0, p1, p2, p3, c[k].C2, c[k1].C2);
        if (tangent < -0.5) {
            return false;
        }
        const Vector2D point = Bezier(tangent, p0, p1, p2, p3);
        const double d = Distance(c[k].C2, c[k1].C2);
        if (d == 0.0) {
            return false;
        }
        double d1 = Dpara(c[k].C2, c[k1].C2, point) / d;
        double d2 = Dpara(c[k].C2, c[k1].C2, c[k1].Vertex) / d;
        d2 *= 0.75 * c[k1].Alpha;
        if (d2 < 0) {
            d1 = -d1;
            d2 = -d2;
        }
        if (d1 < d2 - tolerance) {
            return false;
        }
        if (d1 < d2) {
            res.Value += (d1 - d2) * (d1 - d2);
        }
    }
    return true;
}

void Path::Optimize() {
    const int m = M;
    if (m == 0) {
        return;
    }
    std::vector<int> convc(m, 0);
    for (int i = 0; i < m; ++i) {
        if (Curve[i].Tag == CurveTag::CurveTo) {
            convc[i] =
                SignOf(Dpara(Curve[Mod(i - 1, m)].Vertex, Curve[i].Vertex, Curve[Mod(i + 1, m)].Vertex));
        }
    }
    // areas[k]: the area enclosed from vertex 0 along the smoothed outline up to the end of segment k.
    std::vector<double> areas(static_cast<std::size_t>(m) + 1, 0.0);
    double area = 0.0;
    const Vector2D origin = Curve[0].Vertex;
    for (int i = 0; i < m; ++i) {
        const int i1 = Mod(i + 1, m);
        if (Curve[i1].Tag == CurveTag::CurveTo) {
            const double alpha = Curve[i1].Alpha;
            area += 0.3 * alpha * (4 - alpha) * Dpara(Curve[i].C2, Curve[i1].Vertex, Curve[i1].C2) / 2;
        }
        area += Dpara(origin, Curve[i].C2, Curve[i1].C2) / 2;
        areas[i + 1] = area;
    }

    // Fewest segments first, then least penalty.
    std::vector<int> previous(static_cast<std::size_t>(m) + 1, -1);
    std::vector<double> penalty(static_cast<std::size_t>(m) + 1, 0.0);
    std::vector<int> count(static_cast<std::size_t>(m) + 1, 0);
    std::vector<Penalty> fit(static_cast<std::size_t>(m) + 1);
    for (int j = 1; j <= m; ++j) {
        previous[j] = j - 1;
        penalty[j] = penalty[j - 1];
        count[j] = count[j - 1] + 1;
        for (int i = j - 2; i >= 0; --i) {
            Penalty trial;
            if (!CalculateBestFit(i, Mod(j, m), trial, CurveOptimizationTolerance, convc, areas)) {
                break;
            }
            if (count[j] > count[i] + 1 ||
                (count[j] == count[i] + 1 && penalty[j] > penalty[i] + trial.Value)) {
                previous[j] = i;
                penalty[j] = penalty[i] + trial.Value;
                count[j] = count[i] + 1;
                fit[j] = trial;
            }
        }
    }

    const int om = count[m];
    std::vector<Segment> optimized(om);
    std::vector<double> s(om, 1.0);
    std::vector<double> t(om, 1.0);
    for (int i = m, j = om - 1; i > 0; --j) {
        const Segment& original = Curve[Mod(i, m)];
        if (previous[i] == i - 1) {
            optimized[j] = original;
        } else {
            Segment& joined = optimized[j];
            joined.Tag = CurveTag::CurveTo;
            joined.C0 = fit[i].C[0];
            joined.C1 = fit[i].C[1];
            joined.C2 = original.C2;
            joined.Vertex = Interval(fit[i].S, original.C2, original.Vertex);
            joined.Alpha = fit[i].Alpha;
            joined.Alpha0 = fit[i].Alpha;
            s[j] = fit[i].S;
            t[j] = fit[i].T;
        }
        i = previous[i];
    }
    for (int i = 0; i < om; ++i) {
        const int i1 = Mod(i + 1, om);
        optimized[i].Beta = s[i] / (s[i] + t[i1]);
    }
    Curve = std::move(optimized);
    M = om;
}

int Path::Mod(int a, int n) {
    return a >= n ? a % n : a >= 0 ? a : n - 1 - (-1 - a) % n;
}

double Path::Cprod(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2, const Vector2D& p3) {
    return (p1.X - p0.X) * (p3.Y - p2.Y) - (p3.X - p2.X) * (p1.Y - p0.Y);
}

double Path::Iprod(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2) {
    return (p1.X - p0.X) * (p2.X - p0.X) + (p1.Y - p0.Y) * (p2.Y - p0.Y);
}

double Path::Iprod1(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2, const Vector2D& p3) {
    return (p1.X - p0.X) * (p3.X - p2.X) + (p1.Y - p0.Y) * (p3.Y - p2.Y);
}

double Path::Dpara(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2) {
    return (p1.X - p0.X) * (p2.Y - p0.Y) - (p2.X - p0.X) * (p1.Y - p0.Y);
}

Vector2D Path::GetMajorDirection(const Vector2D& p0, const Vector2D& p2) {
    return {static_cast<double>(-SignOf(p2.Y - p0.Y)), static_cast<double>(SignOf(p2.X - p0.X))};
}

double Path::Ddenom(const Vector2D& p0, const Vector2D& p2) {
    const Vector2D r = GetMajorDirection(p0, p2);
    return r.Y * (p2.X - p0.X) - r.X * (p2.Y - p0.Y);
}

bool Path::Cyclic(int a, int b, int c) {
    if (a <= c) {
        return a <= b && b < c;
    }
    return a <= b || b < c;
}

Vector2D Path::Interval(double lambda, const Vector2D& a, const Vector2D& b) {
    return {a.X + lambda * (b.X - a.X), a.Y + lambda * (b.Y - a.Y)};
}

Vector2D Path::Bezier(double t, const Vector2D& p0, const Vector2D& p1, const Vector2D& p2,
                      const Vector2D& p3) {
    const double s = 1 - t;
    return {s * s * s * p0.X + 3 * (s * s * t) * p1.X + 3 * (t * t * s) * p2.X + t * t * t * p3.X,
            s * s * s * p0.Y + 3 * (s * s * t) * p1.Y + 3 * (t * t * s) * p2.Y + t * t * t * p3.Y};
}

double Path::Tangent(const Vector2D& p0, const Vector2D& p1, const Vector2D& p2, const Vector2D& p3,
                     const Vector2D& q0, const Vector2D& q1) {
    // The curve's derivative is parallel to q1 - q0 where this quadratic in t vanishes.
    const double a0 = Cprod(p0, p1, q0, q1);
    const double b0 = Cprod(p1, p2, q0, q1);
    const double c0 = Cprod(p2, p3, q0, q1);
    const double a = a0 - 2 * b0 + c0;
    const double b = -2 * a0 + 2 * b0;
    const double c = a0;
    const double d = b * b - 4 * a * c;
    if (a == 0 || d < 0) {
        return -1.0;
    }
    const double root = std::sqrt(d);
    const double r1 = (-b + root) / (2 * a);
    const double r2 = (-b - root) / (2 * a);
    if (r1 >= 0 && r1 <= 1) {
        return r1;
    }
    if (r2 >= 0 && r2 <= 1) {
        return r2;
    }
    return -1.0;
}

}  // namespace qzr::math
