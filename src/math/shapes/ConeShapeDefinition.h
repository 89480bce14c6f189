#pragma once

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A round solid along local +X whose diameter goes from Diameter1 at the local origin to Diameter2 at
// x = Length, centred on the axis. A diameter below 0.001 is a point: a cone with Diameter2 0 is pointed.
class ConeShapeDefinition : public ShapeDefinition {
public:
    ConeShapeDefinition(std::int32_t aspect, double diameter1, double diameter2, double length,
                        const Vector3D& rotation, const Vector3D& translation);
    explicit ConeShapeDefinition(const Body& body);

    double Diameter1 = 0.0;
    double Diameter2 = 0.0;
    double Length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Cone; }
    bool SupportsCircles() const override { return true; }
    bool SupportsEdges() const override { return true; }
    bool SupportsCornerPoints() const override { return true; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<std::string> CommandString() const override;
    // The base and top circles, each only when its diameter is at least 0.001.
    Sequence<Circle3D> GetCircles() const override;
    // The centre line.
    Sequence<Polygon3D> GetEdges() const override;
    // The apexes: the base centre when Diameter1 is below 0.001, then the top centre likewise.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality is the number of segments around.
    PseudoMesh GetMesh(int quality) const override;

    static PseudoMesh PlaceCone(double d1, double d2, double l1, double rx, double ry, double rz, double tx,
                                double ty, double tz, int edges, bool showCaps, const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;
    bool HasFiniteValues() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
