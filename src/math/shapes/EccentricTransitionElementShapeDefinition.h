#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A rectangular-to-round transition: the rectangle Length1 × Length2 centred on the local origin and
// tilted by Angle1 about local Y, the circle of Diameter centred at (Length3, Length4, Length5) and
// tilted by Angle2 about its own line along Y.
class EccentricTransitionElementShapeDefinition
    : public PlacedShapeDefinition<EccentricTransitionElementShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "An eccentric transition element has no";

    EccentricTransitionElementShapeDefinition(std::int32_t aspect, double angle1, double angle2,
                                              double diameter, double length1, double length2, double length3,
                                              double length4, double length5, const Vector3D& rotation,
                                              const Vector3D& translation);
    explicit EccentricTransitionElementShapeDefinition(const Body& body);

    double Angle1 = 0.0;
    double Angle2 = 0.0;
    double Diameter = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;
    double Length4 = 0.0;
    double Length5 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::EccentricTransitionElement; }

    // "PlaceEccentricTransitionElement" with the angles in degrees, the diameter, the five lengths, the
    // rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    // Quality does not change the transition: its circle always has 36 segments.
    PseudoMesh GetMesh(int quality) const override;

    // 232 vertices and 78 triangles: the end disc, four corner fans over a quarter of the circle each,
    // four flat triangles between them and the rectangular end. No two triangles share a vertex except
    // the two of the rectangle. Normals are left at the lengths the construction gives them.
    static PseudoMesh PlaceEccentricTransitionElement(double a1, double a2, double d1, double l1, double l2,
                                                      double l3, double l4, double l5, double rx, double ry,
                                                      double rz, double tx, double ty, double tz,
                                                      const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
