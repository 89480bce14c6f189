#pragma once

#include <vector>

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// The two outlines of a polygonal object, kept for its command line; it draws nothing.
class PolygonObjectShapeDefinition : public ShapeDefinition {
public:
    PolygonObjectShapeDefinition(std::int32_t aspect, std::vector<Vector3D> vertices1,
                                 std::vector<Vector3D> vertices2);
    // A symbol item carries no outlines: both lists stay empty.
    explicit PolygonObjectShapeDefinition(const Body& body);

    std::vector<Vector3D> Vertices1;
    std::vector<Vector3D> Vertices2;

    math::ShapeType ShapeType() const override { return math::ShapeType::PolygonObject; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return true; }
    // Kept for the contract; nothing here applies them.
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    PseudoMesh GetMesh(int quality) const override;

    // A polygon object draws nothing: an empty mesh whatever the outlines.
    static PseudoMesh PlacePolygonObject(const std::vector<Vector3D>& vertices, int edges);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
