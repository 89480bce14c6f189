#pragma once

#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A straight prism along local +X, from x = 0 to Length3, over an isosceles triangle with two sides of
// Length1 and a base of Length2 along Z. The triangle's centroid lies on the X axis, its base faces +Y
// and its apex points to -Y.
class TriangularSolidShapeDefinition
    : public PlacedShapeDefinition<TriangularSolidShapeDefinition,
                                   ShapeFeatures::Edges | ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A triangular solid has no";

    TriangularSolidShapeDefinition(std::int32_t aspect, double length1, double length2, double length3,
                                   const Vector3D& rotation, const Vector3D& translation);
    explicit TriangularSolidShapeDefinition(const Body& body);

    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::TriangularSolid; }

    // "PlaceTriangularSolid" with the three lengths, the rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    // A0–B0, B0–C0, C0–A0, A1–B1, B1–C1, C1–A1, A0–A1, B0–B1, C0–C1; none when the sides cannot close
    // the triangle.
    Sequence<Polygon3D> GetEdges() const override;
    // A0, B0, C0 (x = 0), then A1, B1, C1 (x = Length3); none when the sides cannot close the triangle.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change the prism.
    PseudoMesh GetMesh(int quality) const override;

    // 18 vertices and 8 triangles, each face with its own vertices and its true normal. A base longer
    // than both equal sides together describes no triangle: the mesh is empty.
    static PseudoMesh PlaceTriangularSolid(double l1, double l2, double l3, double rx, double ry, double rz,
                                           double tx, double ty, double tz, const types::Color32& color);

private:
    std::string CommandLine() const;
    // Placed corners A0, B0, C0, A1, B1, C1, or none when any of them would not be finite.
    std::vector<Vector3D> Corners() const;
};

}  // namespace qzr::math
