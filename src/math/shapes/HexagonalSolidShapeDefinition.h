#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A straight prism along local +X, from the end face centred on the local origin to x = Length1, over a
// regular hexagon of side Length4. With no rotation two flat sides are perpendicular to Y and two corners lie
// on the Z axis.
class HexagonalSolidShapeDefinition : public ShapeDefinition {
public:
    HexagonalSolidShapeDefinition(std::int32_t aspect, double length1, double length4,
                                  const Vector3D& rotation, const Vector3D& translation);
    explicit HexagonalSolidShapeDefinition(const Body& body);

    double Length1 = 0.0;
    double Length4 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::HexagonalSolid; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    // "PlaceHexagonalSolid" with the two lengths, the rotation in degrees (without the turn that puts the
    // flat sides in place) and the translation.
    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change the prism: it always has 6 sides.
    PseudoMesh GetMesh(int quality) const override;

    // A 6-segment cylinder mesh turned about its axis by half a segment, with flat sides.
    static PseudoMesh PlaceHexagonalSolid(double l1, double l4, double rx, double ry, double rz, double tx,
                                          double ty, double tz, const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
