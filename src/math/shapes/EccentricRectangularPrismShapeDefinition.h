#pragma once

#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The solid between two rectangles: Length1 × Length2 centred on the local origin, tilted by Angle1
// about local Y, and Length3 × Length4 at x = Length5, tilted by Angle2 about its own centre line along
// Y, its -Y and -Z edges offset by Length6 and Length7 from those of the first rectangle.
class EccentricRectangularPrismShapeDefinition
    : public PlacedShapeDefinition<EccentricRectangularPrismShapeDefinition,
                                   ShapeFeatures::Edges | ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "An eccentric rectangular prism has no";

    EccentricRectangularPrismShapeDefinition(std::int32_t aspect, double angle1, double angle2,
                                             double length1, double length2, double length3, double length4,
                                             double length5, double length6, double length7,
                                             const Vector3D& rotation, const Vector3D& translation);
    explicit EccentricRectangularPrismShapeDefinition(const Body& body);

    double Angle1 = 0.0;
    double Angle2 = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;
    double Length4 = 0.0;
    double Length5 = 0.0;
    double Length6 = 0.0;
    double Length7 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::EccentricRectangularPrism; }

    // "PlaceEccentricRectangularPrism" with the angles in degrees, the seven lengths, the rotation in
    // degrees and the translation.
    Sequence<std::string> CommandString() const override;
    // The four sides of each rectangle and the four lateral edges of the untilted prism whose top
    // rectangle is aligned with the bottom one at -Y and -Z (offsets and tilts are left out). None when
    // a value is not finite.
    Sequence<Polygon3D> GetEdges() const override;
    // K1..K4 at x = 0, then K5..K8 at x = Length5, of the same untilted, aligned prism.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change the prism.
    PseudoMesh GetMesh(int quality) const override;

    // 24 vertices (four of its own per face, each face with the normal of its first three vertices) and
    // 12 triangles.
    static PseudoMesh PlaceEccentricRectangularPrism(double a1, double a2, double l1, double l2, double l3,
                                                     double l4, double l5, double l6, double l7, double rx,
                                                     double ry, double rz, double tx, double ty, double tz,
                                                     const types::Color32& color);

private:
    std::string CommandLine() const;
    // Placed corners K1..K8, or none when any of them would not be finite.
    std::vector<Vector3D> Corners() const;
};

}  // namespace qzr::math
