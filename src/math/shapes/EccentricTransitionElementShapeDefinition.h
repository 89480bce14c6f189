#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A rectangular-to-round transition: the rectangle Length1 × Length2 centred on the local origin and
// tilted by Angle1 about local Y, the circle of Diameter centred at (Length3, Length4, Length5) and
// tilted by Angle2 about its own line along Y.
class EccentricTransitionElementShapeDefinition : public ShapeDefinition {
public:
    EccentricTransitionElementShapeDefinition(std::int32_t aspect, double angle1, double angle2,
                                              double diameter, double length1, double length2, double length3,
                                              double length4, double length5, const Vector3D& rotation,
                                              const Vector3D& translation);
    explicit EccentricTransitionElementShapeDefinition(const Body& body);

    double Angle1 = 0.0;
    double Angle2 = 0.0;
    double Diameter = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;
    double Length4 = 0.0;
    double Length5 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::EccentricTransitionElement; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    // "PlaceEccentricTransitionElement" with the angles in degrees, the diameter, the five lengths, the
    // rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change the transition: its circle always has 36 segments.
    PseudoMesh GetMesh(int quality) const override;

    // 232 vertices and 78 triangles: the end disc, four corner fans over a quarter of the circle each,
    // four flat triangles between them and the rectangular end. No two triangles share a vertex except
    // the two of the rectangle. Normals are left at the lengths the construction gives them.
    static PseudoMesh PlaceEccentricTransitionElement(double a1, double a2, double d1, double l1, double l2,
                                                      double l3, double l4, double l5, double rx, double ry,
                                                      double rz, double tx, double ty, double tz,
                                                      const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
