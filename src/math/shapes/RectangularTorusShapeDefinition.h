#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A bend of rectangular cross-section along the arc of the torus (start at the origin heading +X,
// bending towards +Y about (0, Radius, 0)). Length1 is the section's extent across the bend in the bend
// plane (local Y), Length2 its extent out of that plane (local Z).
class RectangularTorusShapeDefinition
    : public PlacedShapeDefinition<RectangularTorusShapeDefinition, ShapeFeatures::Circles |
                                                                        ShapeFeatures::CornerPoints |
                                                                        ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A rectangular torus has no";

    RectangularTorusShapeDefinition(std::int32_t aspect, double angle, double length1, double length2,
                                    double radius, const Vector3D& rotation, const Vector3D& translation);
    explicit RectangularTorusShapeDefinition(const Body& body);

    double Angle = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Radius = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::RectangularTorus; }

    Sequence<std::string> CommandString() const override;
    // Only a closed ring (Angle within 1e-5 of 2π) has circles: the outer and inner rims of the bottom
    // face, then those of the top face.
    Sequence<Circle3D> GetCircles() const override;
    // As the torus: start centre, end centre, where the end tangents meet.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments along the bend, whatever the angle.
    PseudoMesh GetMesh(int quality) const override;

    // 8E + 16 vertices and 8E + 4 triangles for E = edges segments along the bend; every face has its
    // own vertices, the inner and outer faces shade smoothly along the bend. Fewer than one segment
    // gives the two end faces alone.
    static PseudoMesh PlaceRectangularTorus(double a1, double l1, double l2, double r1, double rx, double ry,
                                            double rz, double tx, double ty, double tz, int edges,
                                            const types::Color32& color);

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;
};

}  // namespace qzr::math
