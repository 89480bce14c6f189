#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A round tube bent along an arc: the centre line starts at the local origin heading along +X and bends
// towards +Y about (0, Radius, 0) through Angle; 2π or more is a closed ring.
class TorusShapeDefinition : public ShapeDefinition {
public:
    TorusShapeDefinition(std::int32_t aspect, double angle, double diameter, double radius,
                         const Vector3D& rotation, const Vector3D& translation);
    explicit TorusShapeDefinition(const Body& body);

    double Angle = 0.0;
    // Of the tube's cross-section.
    double Diameter = 0.0;
    // From the bend centre to the tube's centre line.
    double Radius = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Torus; }
    bool SupportsCircles() const override { return true; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return true; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<std::string> CommandString() const override;
    // The two end circles facing out of the tube; none for a closed ring.
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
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

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
