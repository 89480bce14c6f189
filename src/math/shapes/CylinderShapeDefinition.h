#pragma once

#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A round solid of one diameter along local +X, from the base centre at the local origin to x = Length.
class CylinderShapeDefinition : public PlacedShapeDefinition<CylinderShapeDefinition, ShapeFeatures::All> {
public:
    CylinderShapeDefinition(std::int32_t aspect, double diameter, double length, const Vector3D& rotation,
                            const Vector3D& translation);
    explicit CylinderShapeDefinition(const Body& body);

    double Diameter = 0.0;
    double Length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Cylinder; }

    Sequence<std::string> CommandString() const override;
    // The base circle facing -X, then the top circle facing +X (turned by the rotation).
    Sequence<Circle3D> GetCircles() const override;
    // The centre line first (pipe conversion takes it as the pipe's axis), then the four side lines at
    // -Y, +Y, -Z and +Z.
    Sequence<Polygon3D> GetEdges() const override;
    // The four rim points of the base at -Y, +Y, -Z, +Z, then those of the top.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around.
    PseudoMesh GetMesh(int quality) const override;

    static PseudoMesh PlaceCylinder(double d1, double l1, double rx, double ry, double rz, double tx,
                                    double ty, double tz, int edges, bool showCaps,
                                    const types::Color32& color);

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;
    std::vector<Vector3D> PlacedPoints(bool withCentreLine) const;
};

}  // namespace qzr::math
