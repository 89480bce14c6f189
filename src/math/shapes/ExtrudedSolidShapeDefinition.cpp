/*
 * Turns a flat profile with optional round holes into a closed solid, a single face, a list of
 * edges or corner points, or a command line. For a mesh the profile is smoothed when a degree is
 * set, simplified, and then triangulated together with the holes by the Tesselator. The triangles
 * become the caps and the returned contours become the walls, after both have been turned to a
 * known direction so that the faces look outwards. Edges, corner points and the command line skip
 * all of this and use the stored corners directly.
 */
#include "math/shapes/ExtrudedSolidShapeDefinition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/polygons/Tesselator.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"
#include "math/splines/BezierSpline.h"

namespace qzr::math {

namespace {

constexpr int kHoleCorners = 72;

// Twice the signed area: positive for corners running counter-clockwise in the y-up plane.
double SignedArea2(const std::vector<Vector2D>& corners) {
    double sum = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector2D& p = corners[i];
        const Vector2D& q = corners[(i + 1) % corners.size()];
        // The unit square (0, 0), (1, 0), (1, 1), (0, 1) adds up 0 + 1 + 1 + 0 = 2; walked the
        // other way it gives -2. An empty contour gives 0, as the loop does not run.
        sum += p.X * q.Y - q.X * p.Y;
    }
    return sum;
}

// The walls face out of the solid when outer boundaries run clockwise and holes counter-clockwise.
// The tessellation library returns holes opposite to their outer boundaries, but which way round the
// outer ones run depends on the profile's own direction, so turn all of them when the largest (surely an
// outer boundary) runs counter-clockwise.
void OrientContours(std::vector<Tesselator::Polygon>& contours) {
    double largest = 0.0;
    for (const Tesselator::Polygon& contour : contours) {
        const double area = SignedArea2(contour.Vertices);
        // Compares sizes but keeps the sign. A 4 by 4 square running counter-clockwise gives +32
        // and beats a hole of about -6.3, so both are reversed and the hole stays opposite to its
        // boundary.
        if (std::fabs(area) > std::fabs(largest)) {
            largest = area;
        }
    }
    if (largest > 0.0) {
        for (Tesselator::Polygon& contour : contours) {
            std::reverse(contour.Vertices.begin(), contour.Vertices.end());
        }
    }
}

// The cap triangles as index triples running clockwise in the y-up plane, so that the start face winds
// counter-clockwise about -X.
std::vector<std::int32_t> ClockwiseTriangles(const Mesh2D& mesh) {
    std::vector<std::int32_t> triangles = mesh.GetTriangles();
    const auto& v = mesh.GetVertices();
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector2D& a = v[triangles[t]];
        const Vector2D& b = v[triangles[t + 1]];
        const Vector2D& c = v[triangles[t + 2]];
        // The cross product is positive for a counter-clockwise triangle: (0, 0), (1, 0), (0, 1)
        // gives 1, so its last two indices change places. A triangle without area gives 0 and
        // stays as it is.
        if ((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y) > 0.0) {
            std::swap(triangles[t + 1], triangles[t + 2]);
        }
    }
    return triangles;
}

std::vector<Vector2D> ParsePairs(const std::vector<TreeCell*>& cells) {
    std::vector<Vector2D> points;
    points.reserve(cells.size() / 2);
    for (std::size_t k = 0; k < cells.size() / 2; ++k) {
        points.emplace_back(Helper::DoubleParseInvariant(cells[2 * k]->NumericValue()),
                            Helper::DoubleParseInvariant(cells[2 * k + 1]->NumericValue()));
    }
    return points;
}

Vector3D OnFace(double x, const Vector2D& p) {
    return {x, p.X, p.Y};
}

}  // namespace

ExtrudedSolidShapeDefinition::ExtrudedSolidShapeDefinition(std::int32_t aspect, std::int32_t bSplineDegree,
                                                           double length, std::vector<Vector2D> vertices,
                                                           const Vector3D& rotation,
                                                           const Vector3D& translation)
    : ExtrudedSolidShapeDefinition(aspect, bSplineDegree, length, std::move(vertices), std::nullopt, rotation,
                                   translation) {}

ExtrudedSolidShapeDefinition::ExtrudedSolidShapeDefinition(std::int32_t aspect, std::int32_t bSplineDegree,
                                                           double length, std::vector<Vector2D> vertices,
                                                           std::optional<std::vector<Circle2D>> circularHoles,
                                                           const Vector3D& rotation,
                                                           const Vector3D& translation)
    : BSplineDegree(bSplineDegree),
      Length(length),
      Vertices(std::move(vertices)),
      CircularHoles(std::move(circularHoles)) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

ExtrudedSolidShapeDefinition::ExtrudedSolidShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    CircularHoles = body.CircularHoles();
    Length = body.Length1();
    BSplineDegree = body.BSplineDegree1();
    Vertices = ParsePairs(body.Vertices);
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string ExtrudedSolidShapeDefinition::CommandLine() const {
    // The leading 0 is a fixed value, not the smoothing degree: a shape of degree 2 writes 0 here
    // too.
    std::vector<double> parameters = {0.0,
                                      Length,
                                      Degrees(_rotation.X),
                                      Degrees(_rotation.Y),
                                      Degrees(_rotation.Z),
                                      _translation.X,
                                      _translation.Y,
                                      _translation.Z};
    for (const Vector2D& p : Vertices) {
        parameters.push_back(p.X);
        parameters.push_back(p.Y);
    }
    return ShapeDefinition::CommandString(Aspect, "PlaceExtrudedSolid", parameters);
}

Sequence<std::string> ExtrudedSolidShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Polygon3D> ExtrudedSolidShapeDefinition::GetEdges() const {
    // The matrix is worked out once and lives in the coroutine, but the corners are read through
    // this as the caller advances. The shape must therefore outlive the sequence and keep its
    // corners unchanged meanwhile.
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const Vector2D v = Vertices[i];
        // The modulo closes the outline: with four corners, corner 3 is joined to corner 0. With
        // no corners the loop never starts, so nothing is divided by zero.
        const Vector2D w = Vertices[(i + 1) % Vertices.size()];
        co_yield Segment(m.Transform(OnFace(0.0, v)), m.Transform(OnFace(0.0, w)),
                         DetectionEdgeType::Default);
        if (Length >= MinimumSolidLength) {
            co_yield Segment(m.Transform(OnFace(0.0, v)), m.Transform(OnFace(Length, v)),
                             DetectionEdgeType::Default);
            co_yield Segment(m.Transform(OnFace(Length, v)), m.Transform(OnFace(Length, w)),
                             DetectionEdgeType::Default);
        }
    }
}

Sequence<Vector3D> ExtrudedSolidShapeDefinition::GetCornerPoints() const {
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        co_yield m.Transform(OnFace(0.0, Vertices[i]));
        if (Length >= MinimumSolidLength) {
            co_yield m.Transform(OnFace(Length, Vertices[i]));
        }
    }
}

PseudoMesh ExtrudedSolidShapeDefinition::GetMesh(int /*quality*/) const {
    std::vector<double> flat;
    flat.reserve(2 * Vertices.size());
    for (const Vector2D& p : Vertices) {
        flat.push_back(p.X);
        flat.push_back(p.Y);
    }
    return PlaceExtrudedSolid(BSplineDegree, Length, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                              _translation.Y, _translation.Z, flat, 0, CircularHoles, false, Color);
}

PseudoMesh ExtrudedSolidShapeDefinition::PlaceExtrudedSolid(
    int bs, double l1, double rx, double ry, double rz, double tx, double ty, double tz,
    const std::vector<double>& vertices, int /*edges*/,
    const std::optional<std::vector<Circle2D>>& circularHoles, bool /*showCaps*/,
    const types::Color32& color) {
    DimensionCheck check("PlaceExtrudedSolid");
    check.Finite("l1", l1).Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx);
    check.Finite("ty", ty).Finite("tz", tz);
    // The bound leaves out an odd last value, so of 9 numbers only 8 are checked and a ninth that
    // is not finite does not reject the shape. Checking stops at the first failure instead of
    // going through the rest.
    for (std::size_t i = 0; i < vertices.size() / 2 * 2 && check.Passed(); ++i) {
        check.Finite("vertices", vertices[i]);
    }
    if (circularHoles) {
        for (std::size_t i = 0; i < circularHoles->size() && check.Passed(); ++i) {
            const Circle2D& hole = (*circularHoles)[i];
            check.Finite("hole radius", hole.Radius)
                .Finite("hole x", hole.Position.X)
                .Finite("hole y", hole.Position.Y);
        }
    }
    if (!check.Passed()) {
        return {};
    }

    const Matrix4D m = Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz));
    // A negative length is finite and passes the checks above, but it falls below the limit and is
    // drawn as a face.
    const bool solid = l1 >= MinimumSolidLength;
    std::vector<Vector2D> profile;
    profile.reserve(vertices.size() / 2);
    for (std::size_t k = 0; k < vertices.size() / 2; ++k) {
        profile.emplace_back(vertices[2 * k], vertices[2 * k + 1]);
    }
    if (bs > 0) {
        profile = BezierSpline(bs, std::move(profile), !solid).Points;
    }

    Tesselator::Polygon outer{std::move(profile)};
    std::vector<Tesselator::Polygon> holes;
    if (circularHoles) {
        holes.reserve(circularHoles->size());
        for (const Circle2D& circle : *circularHoles) {
            Tesselator::Polygon hole;
            hole.Vertices.reserve(kHoleCorners);
            for (int j = 0; j < kHoleCorners; ++j) {
                // Steps of 5 degrees, so kHoleCorners of them make one full turn; the two must
                // change together. The walk starts at the top and turns clockwise: j = 0 gives (x,
                // y + radius), j = 18 gives (x + radius, y).
                const double theta = j * std::numbers::pi / 36.0;
                hole.Vertices.emplace_back(circle.Position.X + circle.Radius * std::sin(theta),
                                           circle.Position.Y + circle.Radius * std::cos(theta));
            }
            holes.push_back(std::move(hole));
        }
    }
    // Only the outer profile is simplified, after any smoothing; the holes go to the tessellator
    // with all their corners.
    Tesselator::Simplify(outer, 0.001, 1e-5);
    // Null means that no list of holes was set; a list that is set but empty gives a pointer to an
    // empty vector. The pointer refers to the local `holes`, which must stay in place until
    // CreateTriangles returns.
    std::vector<Tesselator::Polygon>* toSubtract = circularHoles ? &holes : nullptr;

    if (!solid) {
        const Mesh2D face = Tesselator::CreateTriangles(outer, toSubtract);
        const std::vector<std::int32_t> triangles = ClockwiseTriangles(face);
        // A face has no walls and no second cap, so no contours are asked for and the mesh carries
        // no flags.
        ShapeMeshWriter writer(m, face.GetVertices().size(), triangles.size() / 3, false);
        for (const Vector2D& p : face.GetVertices()) {
            writer.Vertex(OnFace(0.0, p), Vector3D(-1.0, 0.0, 0.0));
        }
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            writer.Triangle(triangles[t], triangles[t + 1], triangles[t + 2]);
        }
        return std::move(writer).Finish(color);
    }

    std::vector<Tesselator::Polygon> contours;
    const Mesh2D caps = Tesselator::CreateTriangles(outer, toSubtract, contours);
    // Has to run before the walls are built, as their normals follow from the contour direction
    // alone.
    OrientContours(contours);
    const std::vector<std::int32_t> triangles = ClockwiseTriangles(caps);
    std::size_t wallCorners = 0;
    for (const Tesselator::Polygon& contour : contours) {
        wallCorners += contour.Vertices.size();
    }
    // Each contour corner starts one wall of 4 vertices and 2 triangles, and each cap vertex and
    // cap triangle is written twice. A square with 6 cap vertices needs 4 * 4 + 2 * 6 = 28
    // vertices and 8 + 4 = 12 triangles.
    ShapeMeshWriter writer(m, 4 * wallCorners + 2 * caps.GetVertices().size(),
                           2 * wallCorners + 2 * (triangles.size() / 3), true);
    std::int32_t next = 0;
    for (const Tesselator::Polygon& contour : contours) {
        const std::size_t n = contour.Vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2D& p = contour.Vertices[i];
            const Vector2D& q = contour.Vertices[(i + 1) % n];
            const Vector3D b = OnFace(0.0, p);
            const Vector3D a = OnFace(l1, p);
            const Vector3D c = OnFace(0.0, q);
            const Vector3D d = OnFace(l1, q);
            // The extrusion direction crossed with the contour direction. On a clockwise outline
            // the edge from (-0.5, -0.5) to (-0.5, 0.5) runs along +Z, and +X cross +Z is -Y,
            // which points away from the profile. The two directions are perpendicular, so with
            // both normalised the result has length 1.
            const Vector3D normal = Vector3D::Cross((a - b).Normalized(), (c - b).Normalized());
            writer.Vertex(b, normal);
            writer.Vertex(a, normal);
            writer.Vertex(c, normal);
            writer.Vertex(d, normal);
            const std::int32_t o = next;
            writer.Triangle(o, o + 1, o + 2, true, false, true);
            writer.Triangle(o + 1, o + 3, o + 2, false, true, true);
            next += 4;
        }
    }
    // Cap vertices follow the walls in pairs, start face then end face, so cap vertex i sits at w
    // + 2 * i on the start face and at w + 2 * i + 1 on the end face.
    const std::int32_t w = next;
    for (const Vector2D& p : caps.GetVertices()) {
        writer.Vertex(OnFace(0.0, p), Vector3D(-1.0, 0.0, 0.0));
        writer.Vertex(OnFace(l1, p), Vector3D(1.0, 0.0, 0.0));
    }
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        writer.Triangle(w + 2 * a, w + 2 * b, w + 2 * c, false, false, false);
        // The end face uses the same triangles in reversed order, since it must wind the other way
        // to face +X.
        writer.Triangle(w + 2 * c + 1, w + 2 * b + 1, w + 2 * a + 1, false, false, false);
    }
    return std::move(writer).Finish(color);
}

}  // namespace qzr::math
