#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A ball centred on the local origin, meshed as the full spherical segment about local X.
class SphereShapeDefinition : public ShapeDefinition {
public:
    SphereShapeDefinition(std::int32_t aspect, double diameter, const Vector3D& rotation,
                          const Vector3D& translation);
    explicit SphereShapeDefinition(const Body& body);

    double Diameter = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Sphere; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return true; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    // The centre.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around; 4, 16 and 24 give 4, 12 and 18 latitude bands.
    PseudoMesh GetMesh(int quality) const override;

    static PseudoMesh PlaceSphere(double d1, double rx, double ry, double rz, double tx, double ty, double tz,
                                  int edges, const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
