#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A frustum of a rectangular pyramid along local +X: the rectangle Length1 × Length2 (Y × Z) at the
// local origin and Length3 × Length4 at x = Length5, both centred on the X axis.
class TruncatedRectangularPrismShapeDefinition
    : public PlacedShapeDefinition<TruncatedRectangularPrismShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A truncated rectangular prism has no";

    TruncatedRectangularPrismShapeDefinition(std::int32_t aspect, double length1, double length2,
                                             double length3, double length4, double length5,
                                             const Vector3D& rotation, const Vector3D& translation);
    explicit TruncatedRectangularPrismShapeDefinition(const Body& body);

    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;
    double Length4 = 0.0;
    double Length5 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::TruncatedRectangularPrism; }

    // "PlaceTruncatedRectangularPrism" with the five lengths, the rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    // Quality does not change the prism.
    PseudoMesh GetMesh(int quality) const override;

    // 24 vertices (four of its own per face) and 12 triangles. The slanted sides carry their true face
    // normals, so a tapering duct shades as it is lit.
    static PseudoMesh PlaceTruncatedRectangularPrism(double l1, double l2, double l3, double l4, double l5,
                                                     double rx, double ry, double rz, double tx, double ty,
                                                     double tz, const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
