#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The concentric rectangular-to-round transition: the rectangle Length1 × Length2 (Y × Z) centred on the
// local origin, the circle of Diameter centred at x = Length3, both perpendicular to local X.
class TransitionElementShapeDefinition
    : public PlacedShapeDefinition<TransitionElementShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A transition element has no";

    TransitionElementShapeDefinition(std::int32_t aspect, double diameter, double length1, double length2,
                                     double length3, const Vector3D& rotation, const Vector3D& translation);
    explicit TransitionElementShapeDefinition(const Body& body);

    double Diameter = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::TransitionElement; }

    // "PlaceTransitionElement" with the diameter, the three lengths, the rotation in degrees and the
    // translation.
    Sequence<std::string> CommandString() const override;
    // Quality does not change the transition: its circle always has 36 segments.
    PseudoMesh GetMesh(int quality) const override;

    // The eccentric transition without tilts and offsets.
    static PseudoMesh PlaceTransitionElement(double d1, double l1, double l2, double l3, double rx, double ry,
                                             double rz, double tx, double ty, double tz,
                                             const types::Color32& color);
    // The same mesher as EccentricTransitionElementShapeDefinition's.
    static PseudoMesh PlaceEccentricTransitionElement(double a1, double a2, double d1, double l1, double l2,
                                                      double l3, double l4, double l5, double rx, double ry,
                                                      double rz, double tx, double ty, double tz,
                                                      const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
