#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The general round transition along local +X: base and top sections that may differ in diameter, be
// offset (Length2 and Length3 are measured between the -Y and -Z sides, so 0 makes them flush), tilted
// about local Y and elliptic.
class EccentricCircularConeShapeDefinition
    : public PlacedShapeDefinition<EccentricCircularConeShapeDefinition, ShapeFeatures::All> {
public:
    EccentricCircularConeShapeDefinition(std::int32_t aspect, double angle1, double angle2, double diameter1,
                                         double diameter2, double aspectRatio1, double aspectRatio2,
                                         double length1, double length2, double length3,
                                         const Vector3D& rotation, const Vector3D& translation);
    explicit EccentricCircularConeShapeDefinition(const Body& body);

    double Angle1 = 0.0;
    double Angle2 = 0.0;
    double Diameter1 = 0.0;
    double Diameter2 = 0.0;
    double AspectRatio1 = 0.0;
    double AspectRatio2 = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::EccentricCircularCone; }

    Sequence<std::string> CommandString() const override;
    // Base and top circles, ignoring tilt and aspect ratios; a zero diameter still gives its circle.
    Sequence<Circle3D> GetCircles() const override;
    // The axis from the base centre to the top centre.
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around.
    PseudoMesh GetMesh(int quality) const override;

    // The round mesher of cylinders and cones: 4E + 2 vertices for E = edges (caps and side keep their
    // own vertices, so the rims are sharp while the side shades smoothly), 2E side triangles and, with
    // showCaps, 2E cap triangles. Every triangle carries edge flags: the cap rims and the generator lines
    // at the quarter points of the ring are marked. Diameters below 0.001 are raised to it, so a
    // pointed cone keeps a tiny top. Fewer than one segment gives an empty mesh.
    static PseudoMesh PlaceEccentricCircularCone(double a1, double a2, double d1, double d2, double ar1,
                                                 double ar2, double l1, double l2, double l3, double rx,
                                                 double ry, double rz, double tx, double ty, double tz,
                                                 int edges, bool showCaps, const types::Color32& color);

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;
    // The top centre in local coordinates, from the diameters as given.
    Vector3D TopCentre() const;
};

}  // namespace qzr::math
