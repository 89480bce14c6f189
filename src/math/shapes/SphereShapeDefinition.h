#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A ball centred on the local origin, meshed as the full spherical segment about local X.
class SphereShapeDefinition
    : public PlacedShapeDefinition<SphereShapeDefinition, ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A sphere has no";

    SphereShapeDefinition(std::int32_t aspect, double diameter, const Vector3D& rotation,
                          const Vector3D& translation);
    explicit SphereShapeDefinition(const Body& body);

    double Diameter = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Sphere; }

    Sequence<std::string> CommandString() const override;
    // The centre.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around; 4, 16 and 24 give 4, 12 and 18 latitude bands.
    PseudoMesh GetMesh(int quality) const override;

    static PseudoMesh PlaceSphere(double d1, double rx, double ry, double rz, double tx, double ty, double tz,
                                  int edges, const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
