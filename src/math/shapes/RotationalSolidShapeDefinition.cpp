/*
 * Sweeps a profile of (position along the axis, radius) points about the local X axis. The mesh
 * follows the whole profile, smoothed first when a spline degree is set, through the given angle.
 * Circles, edges and corner points instead use just the first and last profile points and ignore
 * the angle; they all start from CalculateStartAndEnd, which throws on an empty profile. The
 * profile's X is negated wherever geometry is built, but written unchanged to the command line.
 */
#include "math/shapes/RotationalSolidShapeDefinition.h"

#include <cmath>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/splines/BezierSpline.h"

namespace qzr::math {

namespace {

// Places a profile point at angle theta about the X axis, with X negated. The point (2, 3) lands
// at (-2, 0, 3) for theta 0 and at (-2, -3, 0) after a quarter turn.
Vector3D Turned(const Vector2D& point, double theta) {
    return {-point.X, -point.Y * std::sin(theta), point.Y * std::cos(theta)};
}

// The part of the direction from the local origin to `from` that is perpendicular to the segment.
Vector3D EdgeNormal(const Vector3D& from, const Vector3D& to) {
    const Vector3D e = (to - from).Normalized();
    // The order of both cross products fixes the normal's sign; swapping either one flips it. From
    // (0, 0, 1) to (1, 0, 1), e is (1, 0, 0), c is (0, -1, 0) and the result is (0, 0, 1), away
    // from the axis.
    const Vector3D c = Vector3D::Cross(e, from.Normalized()).Normalized();
    return Vector3D::Cross(c, e);
}

// The cells alternate between X and Y. An odd last cell is dropped, so five cells give two points.
std::vector<Vector2D> ParsePairs(const std::vector<TreeCell*>& cells) {
    std::vector<Vector2D> points;
    points.reserve(cells.size() / 2);
    for (std::size_t k = 0; k < cells.size() / 2; ++k) {
        points.emplace_back(Helper::DoubleParseInvariant(cells[2 * k]->NumericValue()),
                            Helper::DoubleParseInvariant(cells[2 * k + 1]->NumericValue()));
    }
    return points;
}

}  // namespace

RotationalSolidShapeDefinition::RotationalSolidShapeDefinition(std::int32_t aspect,
                                                               std::int32_t bSplineDegree, double angle,
                                                               std::vector<Vector2D> vertices,
                                                               const Vector3D& rotation,
                                                               const Vector3D& translation)
    : Angle(angle), Vertices(std::move(vertices)) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
    BSplineDegree = bSplineDegree;
}

RotationalSolidShapeDefinition::RotationalSolidShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Angle = body.Angle1();
    BSplineDegree = body.BSplineDegree1();
    Vertices = ParsePairs(body.Vertices);
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

void RotationalSolidShapeDefinition::CalculateStartAndEnd(double& xStart, double& xEnd, double& yStart,
                                                          double& yEnd) const {
    // Calling front or back on an empty vector is undefined, so the empty profile has to be
    // refused before the reads below.
    if (Vertices.empty()) {
        throw base::ArgumentOutOfRangeError(
            "Index was out of range. Must be non-negative and less than the size of the collection.");
    }
    // X changes sign here as it does in Turned, so that the outline lies where the mesh does.
    xStart = -Vertices.front().X;
    xEnd = -Vertices.back().X;
    yStart = Vertices.front().Y;
    yEnd = Vertices.back().Y;
}

std::string RotationalSolidShapeDefinition::CommandLine() const {
    // Eight fixed numbers come first and the profile follows as pairs, so three points make 8 + 2
    // * 3 = 14 numbers. These are the points as given, not the smoothed ones.
    std::vector<double> parameters = {Degrees(Angle),       static_cast<double>(BSplineDegree),
                                      Degrees(_rotation.X), Degrees(_rotation.Y),
                                      Degrees(_rotation.Z), _translation.X,
                                      _translation.Y,       _translation.Z};
    for (const Vector2D& p : Vertices) {
        parameters.push_back(p.X);
        parameters.push_back(p.Y);
    }
    return ShapeDefinition::CommandString(Aspect, "PlaceRotationalSolid", parameters);
}

Sequence<std::string> RotationalSolidShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

// Returns ten placed points in a fixed order: 0 to 3 around the start, 4 to 7 around the end, 8
// and 9 the two centres. GetEdges and GetCornerPoints pick them by index, so the order must not
// change.
std::vector<Vector3D> RotationalSolidShapeDefinition::OutlinePoints() const {
    double xStart = 0.0, xEnd = 0.0, yStart = 0.0, yEnd = 0.0;
    CalculateStartAndEnd(xStart, xEnd, yStart, yEnd);
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    std::vector<Vector3D> points;
    points.reserve(10);
    // Around each end the order is -Y, +Y, -Z, +Z, which makes point i + 4 the counterpart of
    // point i.
    for (const auto& [x, y] : {std::pair{xStart, yStart}, std::pair{xEnd, yEnd}}) {
        points.push_back(m.Transform(Vector3D(x, -y, 0.0)));
        points.push_back(m.Transform(Vector3D(x, y, 0.0)));
        points.push_back(m.Transform(Vector3D(x, 0.0, -y)));
        points.push_back(m.Transform(Vector3D(x, 0.0, y)));
    }
    points.push_back(m.Transform(Vector3D(xStart, 0.0, 0.0)));
    points.push_back(m.Transform(Vector3D(xEnd, 0.0, 0.0)));
    return points;
}

Sequence<Circle3D> RotationalSolidShapeDefinition::GetCircles() const {
    double xStart = 0.0, xEnd = 0.0, yStart = 0.0, yEnd = 0.0;
    CalculateStartAndEnd(xStart, xEnd, yStart, yEnd);
    // The axis is a direction, so it is rotated with a zero translation; the translation enters
    // once, in the circle centres.
    const Vector3D axis = Helper::GetTransformationMatrix(_rotation, Vector3D::Zero).Rotate(Vector3D::Right);
    co_yield Circle3D(_translation + xStart * axis, -axis, yStart);
    co_yield Circle3D(_translation + xEnd * axis, axis, yEnd);
}

Sequence<Polygon3D> RotationalSolidShapeDefinition::GetEdges() const {
    const std::vector<Vector3D> p = OutlinePoints();
    co_yield Segment(p[8], p[9], DetectionEdgeType::CenterLine);
    for (std::size_t side = 0; side < 4; ++side) {
        // A straight line from first to last radius; profile points in between do not show in it.
        co_yield Segment(p[side], p[4 + side], DetectionEdgeType::Default);
    }
}

Sequence<Vector3D> RotationalSolidShapeDefinition::GetCornerPoints() const {
    const std::vector<Vector3D> p = OutlinePoints();
    // Stops before the two centres, which are not corners.
    for (std::size_t i = 0; i < 8; ++i) {
        co_yield p[i];
    }
}

PseudoMesh RotationalSolidShapeDefinition::GetMesh(int quality) const {
    // The static mesher takes the profile as one flat list of X, Y, X, Y.
    std::vector<double> flat;
    flat.reserve(2 * Vertices.size());
    for (const Vector2D& p : Vertices) {
        flat.push_back(p.X);
        flat.push_back(p.Y);
    }
    return PlaceRotationalSolid(Angle, BSplineDegree, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                                _translation.Y, _translation.Z, flat, quality, Color);
}

PseudoMesh RotationalSolidShapeDefinition::PlaceRotationalSolid(double a1, int bs, double rx, double ry,
                                                                double rz, double tx, double ty, double tz,
                                                                const std::vector<double>& vertices,
                                                                int edges, const types::Color32& color) {
    DimensionCheck check("PlaceRotationalSolid");
    check.Finite("a1", a1).Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty",
                                                                                                      ty);
    check.Finite("tz", tz);
    // The count is rounded down to even, so of seven values six are checked; the seventh never
    // becomes part of a point. The loop ends at the first bad value.
    for (std::size_t i = 0; i < vertices.size() / 2 * 2 && check.Passed(); ++i) {
        check.Finite("vertices", vertices[i]);
    }
    if (!check.Passed()) {
        return {};
    }
    const Matrix4D m = Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz));
    std::vector<Vector2D> profile;
    profile.reserve(vertices.size() / 2);
    for (std::size_t k = 0; k < vertices.size() / 2; ++k) {
        profile.emplace_back(vertices[2 * k], vertices[2 * k + 1]);
    }
    if (bs > 0) {
        // Replaces the given points with those of the spline, so every count below must be taken
        // from the profile after this step. With a degree of zero or less the points are joined by
        // straight segments.
        profile = BezierSpline(bs, std::move(profile), true).Points;
    }
    // Must precede the quad count: size() - 1 would wrap round for an empty profile, and so would
    // a negative edge count when cast.
    if (profile.size() < 2 || edges <= 0) {
        return {};
    }

    // A profile of 3 points and 12 edges gives 2 * 12 = 24 quads, hence 96 vertices and 144
    // indices.
    const std::size_t quads = (profile.size() - 1) * static_cast<std::size_t>(edges);
    std::vector<Vector3D> positions;
    std::vector<Vector3D> normals;
    std::vector<std::int32_t> triangles;
    positions.reserve(4 * quads);
    normals.reserve(4 * quads);
    triangles.reserve(6 * quads);
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int j = 0; j < edges; ++j) {
            // For a full turn in 4 edges the first strip runs from 0 to π/2.
            const double theta0 = j * a1 / edges;
            const double theta1 = (j + 1) * a1 / edges;
            const Vector3D p1 = Turned(profile[i], theta0);
            const Vector3D p2 = Turned(profile[i + 1], theta0);
            const Vector3D p3 = Turned(profile[i], theta1);
            const Vector3D p4 = Turned(profile[i + 1], theta1);
            // One normal for each of the two angles. The next quad round the axis computes the
            // same normal at their common angle, so the solid shades smoothly around, while
            // neighbouring profile segments keep a crease between them.
            const Vector3D nA = EdgeNormal(p1, p2);
            const Vector3D nB = EdgeNormal(p3, p4);
            // Taken before the four vertices are added, so it is the index of p1.
            const auto o = static_cast<std::int32_t>(positions.size());
            for (const auto& [p, n] :
                 {std::pair{p1, nA}, std::pair{p2, nA}, std::pair{p3, nB}, std::pair{p4, nB}}) {
                positions.push_back(m.Transform(p));
                // Normals are only rotated; the translation applies to positions alone.
                normals.push_back(m.Rotate(n));
            }
            // The two triangles share the diagonal from p2 to p3 and run along it in opposite
            // directions, which gives both the same facing.
            for (const std::int32_t index : {o, o + 1, o + 2, o + 1, o + 3, o + 2}) {
                triangles.push_back(index);
            }
        }
    }
    return PseudoMesh(std::move(positions), std::move(triangles), std::move(normals), color);
}

}  // namespace qzr::math
