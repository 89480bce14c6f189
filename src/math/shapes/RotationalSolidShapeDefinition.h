#pragma once

#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A surface of revolution: an open profile turned about the local X axis through a sweep angle. A
// profile point (x, y) is at axial position -x and distance y from the axis; at the start of the sweep
// it lies on the +Z side, and the sweep turns from +Z towards -Y.
class RotationalSolidShapeDefinition
    : public PlacedShapeDefinition<RotationalSolidShapeDefinition, ShapeFeatures::All> {
public:
    RotationalSolidShapeDefinition(std::int32_t aspect, std::int32_t bSplineDegree, double angle,
                                   std::vector<Vector2D> vertices, const Vector3D& rotation,
                                   const Vector3D& translation);
    explicit RotationalSolidShapeDefinition(const Body& body);

    // 0 or less: the profile is used as given.
    std::int32_t BSplineDegree = 0;
    // Sweep in radians.
    double Angle = 0.0;
    std::vector<Vector2D> Vertices;

    math::ShapeType ShapeType() const override { return math::ShapeType::RotationalSolid; }

    // Local axial positions and radii of the first and last profile points. Throws
    // base::ArgumentOutOfRangeError for an empty profile.
    void CalculateStartAndEnd(double& xStart, double& xEnd, double& yStart, double& yEnd) const;

    Sequence<std::string> CommandString() const override;
    // Full circles at the first and last profile points (stored corners, no smoothing), whatever the
    // sweep: the start one facing -X, the end one facing +X.
    Sequence<Circle3D> GetCircles() const override;
    // The axis, then the four straight outlines from the first to the last profile point at -Y, +Y, -Z
    // and +Z.
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments over the sweep.
    PseudoMesh GetMesh(int quality) const override;

    // `vertices` holds coordinate pairs; the ends and the side planes of a partial sweep stay open.
    static PseudoMesh PlaceRotationalSolid(double a1, int bs, double rx, double ry, double rz, double tx,
                                           double ty, double tz, const std::vector<double>& vertices,
                                           int edges, const types::Color32& color);

private:
    std::string CommandLine() const;
    // The outline points of the first and last profile point at -Y, +Y, -Z, +Z, in that order.
    std::vector<Vector3D> OutlinePoints() const;
};

}  // namespace qzr::math
