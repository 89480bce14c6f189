/*
 * Turns the stored angles and lengths into a command line, pickable corners and edges, and a mesh.
 * Detection and meshing take separate paths: Corners() builds placed corners without tilts and
 * offsets, and both GetEdges and GetCornerPoints read from it, while the static mesher computes
 * its own corners with tilts and offsets included. The constructors accept values unchecked, so
 * each path guards itself: the mesher refuses bad dimensions, and Corners() returns nothing when a
 * placed corner is not finite.
 */
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"

#include <array>
#include <cmath>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

// These names index the result of Corners(), so their order must match its local array: K1 to K4
// go round the base from (-Y, -Z) over (+Y, -Z) and (+Y, +Z) to (-Y, +Z), and K5 to K8 do the same
// at the top.
enum Corner { K1, K2, K3, K4, K5, K6, K7, K8 };

// Parallel tables: edge i runs from kEdgeFrom[i] to kEdgeTo[i]. Entry 2, for example, is K1 to K5,
// a lateral edge. Both must be changed together, and callers see the edges in this order.
constexpr std::array<int, 12> kEdgeFrom{K1, K1, K1, K4, K4, K2, K2, K3, K5, K5, K8, K6};
constexpr std::array<int, 12> kEdgeTo{K4, K2, K5, K3, K8, K3, K6, K7, K8, K6, K7, K7};

bool IsFinite(const Vector3D& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

}  // namespace

EccentricRectangularPrismShapeDefinition::EccentricRectangularPrismShapeDefinition(
    std::int32_t aspect, double angle1, double angle2, double length1, double length2, double length3,
    double length4, double length5, double length6, double length7, const Vector3D& rotation,
    const Vector3D& translation)
    : Angle1(angle1),
      Angle2(angle2),
      Length1(length1),
      Length2(length2),
      Length3(length3),
      Length4(length4),
      Length5(length5),
      Length6(length6),
      Length7(length7) {
    // Aspect and the placement are inherited, so they cannot stand in the initializer list above.
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

EccentricRectangularPrismShapeDefinition::EccentricRectangularPrismShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    // Angles are kept in radians, as the sine and cosine calls of the mesher need; CommandLine
    // alone converts them to degrees.
    Angle1 = body.Angle1();
    Angle2 = body.Angle2();
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    Length4 = body.Length4();
    Length5 = body.Length5();
    Length6 = body.Length6();
    Length7 = body.Length7();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string EccentricRectangularPrismShapeDefinition::CommandLine() const {
    // The qualified name is needed because this class's own CommandString() hides the inherited
    // overload. The values follow the parameter order of PlaceEccentricRectangularPrism.
    return ShapeDefinition::CommandString(
        Aspect, "PlaceEccentricRectangularPrism",
        {Degrees(Angle1), Degrees(Angle2), Length1, Length2, Length3, Length4, Length5, Length6, Length7,
         Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X, _translation.Y,
         _translation.Z});
}

// The top rectangle starts at the same -u and -v as the base and grows towards +Y and +Z. With
// lengths 2, 3, 5, 7 and 11, K7 is (11, 5 - 1, 7 - 1.5) = (11, 4, 5.5). Angles, Length6 and
// Length7 are not read, so a bad value there does not suppress the corners.
std::vector<Vector3D> EccentricRectangularPrismShapeDefinition::Corners() const {
    const double u = Length1 / 2.0;
    const double v = Length2 / 2.0;
    const double x = Length5;
    const std::array<Vector3D, 8> local{Vector3D(0.0, -u, -v),
                                        Vector3D(0.0, u, -v),
                                        Vector3D(0.0, u, v),
                                        Vector3D(0.0, -u, v),
                                        Vector3D(x, -u, -v),
                                        Vector3D(x, Length3 - u, -v),
                                        Vector3D(x, Length3 - u, Length4 - v),
                                        Vector3D(x, -u, Length4 - v)};
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    std::vector<Vector3D> corners;
    corners.reserve(local.size());
    for (const Vector3D& corner : local) {
        // Testing the placed corner rather than the local one also catches a rotation or
        // translation that is not finite. One bad corner drops the whole set, so callers get eight
        // corners or none.
        corners.push_back(m.Transform(corner));
        // Picking would put colliders at not-a-number positions.
        if (!IsFinite(corners.back())) {
            return {};
        }
    }
    return corners;
}

Sequence<std::string> EccentricRectangularPrismShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Polygon3D> EccentricRectangularPrismShapeDefinition::GetEdges() const {
    const std::vector<Vector3D> corners = Corners();
    // The loop below indexes the corners through the edge tables, which would read past the end of
    // an empty vector.
    if (corners.empty()) {
        co_return;
    }
    for (std::size_t edge = 0; edge < kEdgeFrom.size(); ++edge) {
        co_yield Segment(corners[kEdgeFrom[edge]], corners[kEdgeTo[edge]], DetectionEdgeType::Default);
    }
}

Sequence<Vector3D> EccentricRectangularPrismShapeDefinition::GetCornerPoints() const {
    const std::vector<Vector3D> corners = Corners();
    for (const Vector3D& corner : corners) {
        co_yield corner;
    }
}

PseudoMesh EccentricRectangularPrismShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceEccentricRectangularPrism(Angle1, Angle2, Length1, Length2, Length3, Length4, Length5,
                                          Length6, Length7, _rotation.X, _rotation.Y, _rotation.Z,
                                          _translation.X, _translation.Y, _translation.Z, Color);
}

PseudoMesh EccentricRectangularPrismShapeDefinition::PlaceEccentricRectangularPrism(
    double a1, double a2, double l1, double l2, double l3, double l4, double l5, double l6, double l7,
    double rx, double ry, double rz, double tx, double ty, double tz, const types::Color32& color) {
    DimensionCheck check("PlaceEccentricRectangularPrism");
    check.Finite("a1", a1).Finite("a2", a2);
    check.NotNegative("l1", l1).NotNegative("l2", l2).NotNegative("l3", l3).NotNegative("l4", l4);
    // l6 and l7 are offsets and may be negative, so they need only be finite, unlike the sizes and
    // the distance l5.
    check.NotNegative("l5", l5).Finite("l6", l6).Finite("l7", l7);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed()) {
        return {};
    }

    const double sin1 = std::sin(a1), cos1 = std::cos(a1);
    const double sin2 = std::sin(a2), cos2 = std::cos(a2);
    // Minus half of l1 is the base's -Y side, adding l6 gives the top's -Y side, and half of l3
    // leads to its centre. For l1 = 2, l3 = 5, l6 = 13 that is 13 - 1 + 2.5 = 14.5, so the top
    // spans Y 12 to 17. Z works alike with l2, l4 and l7.
    const Vector3D topCentre(l5, l6 - l1 / 2.0 + l3 / 2.0, l7 - l2 / 2.0 + l4 / 2.0);
    // Corners by sign pair: +1 or -1 for y, then for z.
    const auto bottom = [&](double sy, double sz) {
        const double z = sz * l2 / 2.0;
        return Vector3D(z * sin1, sy * l1 / 2.0, z * cos1);
    };
    // The tilt is applied before adding the centre, so the top turns in place and its centre does
    // not move.
    const auto top = [&](double sy, double sz) {
        const double z = sz * l4 / 2.0;
        return topCentre + Vector3D(z * sin2, sy * l3 / 2.0, z * cos2);
    };

    struct Face {
        std::array<Vector3D, 4> vertices;
        std::array<int, 6> triangles;  // relative to the face's first vertex
    };
    // Order: base, top, -Y, +Y, +Z, -Z. In each face vertices 0, 1, 2 must turn so that their
    // cross product points outwards, because the normal below is taken from them. The -Y face
    // splits along diagonal 0-3 instead of 1-2, yet its vertices 0, 1, 2 obey the same rule.
    const std::array<Face, 6> faces{{
        {{bottom(1, -1), bottom(-1, -1), bottom(1, 1), bottom(-1, 1)}, {0, 1, 2, 1, 3, 2}},
        {{top(-1, -1), top(1, -1), top(-1, 1), top(1, 1)}, {0, 1, 2, 2, 1, 3}},
        {{bottom(-1, -1), top(-1, -1), bottom(-1, 1), top(-1, 1)}, {0, 1, 3, 0, 3, 2}},
        {{bottom(1, 1), top(1, 1), bottom(1, -1), top(1, -1)}, {0, 1, 2, 1, 3, 2}},
        {{bottom(1, 1), bottom(-1, 1), top(1, 1), top(-1, 1)}, {0, 1, 2, 1, 3, 2}},
        {{bottom(-1, -1), bottom(1, -1), top(-1, -1), top(1, -1)}, {0, 1, 2, 1, 3, 2}},
    }};

    // Six faces with four vertices and two triangles each: 24 and 12.
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)), 24, 12,
                         false);
    std::int32_t first = 0;
    for (const Face& face : faces) {
        const auto& v = face.vertices;
        // A side between rectangles tilted differently need not be plane; its first three vertices
        // still give one outward normal for the whole face (zero for a face without area).
        const Vector3D normal = Vector3D::Cross(v[1] - v[0], v[2] - v[0]).Normalized();
        for (const Vector3D& vertex : v) {
            mesh.Vertex(vertex, normal);
        }
        const auto& t = face.triangles;
        mesh.Triangle(first + t[0], first + t[1], first + t[2]);
        mesh.Triangle(first + t[3], first + t[4], first + t[5]);
        // Moves the base index past this face's four vertices; the third face starts at 8, so its
        // 0, 1, 3 becomes 8, 9, 11.
        first += 4;
    }
    // The writer is given up as an rvalue here, so nothing may use it afterwards.
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
