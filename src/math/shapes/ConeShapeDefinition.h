#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A round solid along local +X whose diameter goes from Diameter1 at the local origin to Diameter2 at
// x = Length, centred on the axis. A diameter below 0.001 is a point: a cone with Diameter2 0 is pointed.
class ConeShapeDefinition : public PlacedShapeDefinition<ConeShapeDefinition, ShapeFeatures::All> {
public:
    ConeShapeDefinition(std::int32_t aspect, double diameter1, double diameter2, double length,
                        const Vector3D& rotation, const Vector3D& translation);
    explicit ConeShapeDefinition(const Body& body);

    double Diameter1 = 0.0;
    double Diameter2 = 0.0;
    double Length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Cone; }

    Sequence<std::string> CommandString() const override;
    // The base and top circles, each only when its diameter is at least 0.001.
    Sequence<Circle3D> GetCircles() const override;
    // The centre line.
    Sequence<Polygon3D> GetEdges() const override;
    // The apexes: the base centre when Diameter1 is below 0.001, then the top centre likewise.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around.
    PseudoMesh GetMesh(int quality) const override;

    static PseudoMesh PlaceCone(double d1, double d2, double l1, double rx, double ry, double rz, double tx,
                                double ty, double tz, int edges, bool showCaps, const types::Color32& color);

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;
};

}  // namespace qzr::math
