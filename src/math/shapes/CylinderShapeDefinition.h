#pragma once

#include <vector>

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A round solid of one diameter along local +X, from the base centre at the local origin to x = Length.
class CylinderShapeDefinition : public ShapeDefinition {
public:
    CylinderShapeDefinition(std::int32_t aspect, double diameter, double length, const Vector3D& rotation,
                            const Vector3D& translation);
    explicit CylinderShapeDefinition(const Body& body);

    double Diameter = 0.0;
    double Length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Cylinder; }
    bool SupportsCircles() const override { return true; }
    bool SupportsEdges() const override { return true; }
    bool SupportsCornerPoints() const override { return true; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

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

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;
    std::vector<Vector3D> PlacedPoints(bool withCentreLine) const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
