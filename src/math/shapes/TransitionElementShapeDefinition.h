#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// The concentric rectangular-to-round transition: the rectangle Length1 × Length2 (Y × Z) centred on the
// local origin, the circle of Diameter centred at x = Length3, both perpendicular to local X.
class TransitionElementShapeDefinition : public ShapeDefinition {
public:
    TransitionElementShapeDefinition(std::int32_t aspect, double diameter, double length1, double length2,
                                     double length3, const Vector3D& rotation, const Vector3D& translation);
    explicit TransitionElementShapeDefinition(const Body& body);

    double Diameter = 0.0;
    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::TransitionElement; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    // "PlaceTransitionElement" with the diameter, the three lengths, the rotation in degrees and the
    // translation.
    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change the transition: its circle always has 36 segments.
    PseudoMesh GetMesh(int quality) const override;

    // The eccentric transition without tilts and offsets.
    static PseudoMesh PlaceTransitionElement(double d1, double l1, double l2, double l3, double rx, double ry,
                                             double rz, double tx, double ty, double tz,
                                             const types::Color32& color);
    // The same mesher as EccentricTransitionElementShapeDefinition's.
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
