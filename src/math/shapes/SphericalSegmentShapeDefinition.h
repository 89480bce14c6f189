#pragma once

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A patch of a spheroid about the polar axis local X, between the latitudes Angle1 and Angle2 (measured
// from the local YZ plane) and over the longitude sweep Angle3. Diameter is the equatorial diameter,
// Radius the polar semi-axis (Diameter / 2 for a true sphere, less for a flattened head). The local
// origin is the centre.
class SphericalSegmentShapeDefinition
    : public PlacedShapeDefinition<SphericalSegmentShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A spherical segment has no";

    SphericalSegmentShapeDefinition(std::int32_t aspect, double angle1, double angle2, double angle3,
                                    double diameter, double radius, const Vector3D& rotation,
                                    const Vector3D& translation);
    explicit SphericalSegmentShapeDefinition(const Body& body);

    double Angle1 = 0.0;
    double Angle2 = 0.0;
    double Angle3 = 0.0;
    double Diameter = 0.0;
    double Radius = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::SphericalSegment; }

    Sequence<std::string> CommandString() const override;
    // Quality is the number of segments around the polar axis; the latitude bands follow from it.
    PseudoMesh GetMesh(int quality) const override;

    // An open surface of n latitude bands, n = max(2, 2·round(span·E/2/2π·1.5)) with halves to even, and
    // |E| longitude segments. Each band has its own two rows of |E| + 1 vertices (the seam of a full
    // sweep is duplicated), so the mesh has 2n(|E| + 1) vertices and 2n|E| triangles. Zero segments
    // give an empty mesh.
    static PseudoMesh PlaceSphericalSegment(double a1, double a2, double a3, double d1, double r1, double rx,
                                            double ry, double rz, double tx, double ty, double tz, int edges,
                                            const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
