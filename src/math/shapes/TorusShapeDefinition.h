#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A round tube bent along an arc: the centre line starts at the local origin heading along +X and bends
// towards +Y about (0, Radius, 0) through Angle; 2π or more is a closed ring.
class TorusShapeDefinition
    : public PlacedShapeDefinition<
          TorusShapeDefinition, ShapeFeatures::Circles | ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A torus has no";

    TorusShapeDefinition(std::int32_t aspect, double angle, double diameter, double radius,
                         const Vector3D& rotation, const Vector3D& translation);
    explicit TorusShapeDefinition(const Body& body);

    double Angle = 0.0;
    // Of the tube's cross-section.
    double Diameter = 0.0;
    // From the bend centre to the tube's centre line.
    double Radius = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Torus; }

    Sequence<std::string> CommandString() const override;
    // The two end circles facing out of the tube; none for a closed ring.
    Sequence<Circle3D> GetCircles() const override;
    // The start centre, the end centre and where the two end tangents meet (the start centre again when
    // the tangents are nearly parallel, within about 0.02 of a half turn).
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around the tube; those along the bend follow from it.
    PseudoMesh GetMesh(int quality) const override;

    // E = edges segments around the tube and n = max(round(E·A/2π·1.5), 1) along the bend (halves to
    // even): 2 + (n + 3)·E vertices, the tube shading smoothly and both end discs flat, and 2nE + 2E
    // triangles unless getBoundsOnly asks for the vertices alone. Fewer than one segment gives an empty
    // mesh.
    static PseudoMesh PlaceTorus(double a1, double d1, double r1, double rx, double ry, double rz, double tx,
                                 double ty, double tz, int edges, const types::Color32& color,
                                 bool getBoundsOnly);

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;
};

}  // namespace qzr::math
