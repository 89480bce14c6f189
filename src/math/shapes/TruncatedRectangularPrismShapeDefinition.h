#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A frustum of a rectangular pyramid along local +X: the rectangle Length1 × Length2 (Y × Z) at the
// local origin and Length3 × Length4 at x = Length5, both centred on the X axis.
class TruncatedRectangularPrismShapeDefinition : public ShapeDefinition {
public:
    TruncatedRectangularPrismShapeDefinition(std::int32_t aspect, double length1, double length2,
                                             double length3, double length4, double length5,
                                             const Vector3D& rotation, const Vector3D& translation);
    explicit TruncatedRectangularPrismShapeDefinition(const Body& body);

    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;
    double Length4 = 0.0;
    double Length5 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::TruncatedRectangularPrism; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    // "PlaceTruncatedRectangularPrism" with the five lengths, the rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change the prism.
    PseudoMesh GetMesh(int quality) const override;

    // 24 vertices (four of its own per face) and 12 triangles. The slanted sides carry their true face
    // normals, so a tapering duct shades as it is lit.
    static PseudoMesh PlaceTruncatedRectangularPrism(double l1, double l2, double l3, double l4, double l5,
                                                     double rx, double ry, double rz, double tx, double ty,
                                                     double tz, const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
