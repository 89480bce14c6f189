#pragma once

#include <vector>

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A polyline through local points, drawn as a thin three-sided tube per segment so that it shows like
// any other mesh; its edges and corner points are the exact line for snapping and picking.
class LineShapeDefinition : public ShapeDefinition {
public:
    LineShapeDefinition(std::int32_t aspect, std::vector<Vector3D> vertices, const Vector3D& rotation,
                        const Vector3D& translation);
    // A line is always visible: the body's visibility is not taken over.
    explicit LineShapeDefinition(const Body& body);

    std::vector<Vector3D> Vertices;

    math::ShapeType ShapeType() const override { return math::ShapeType::Line; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return true; }
    bool SupportsCornerPoints() const override { return true; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    // One two-point edge per segment.
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // The quality is ignored.
    PseudoMesh GetMesh(int quality) const override;

    // `vertices` holds coordinate triples; an incomplete last triple is ignored.
    static PseudoMesh PlaceLine(double rx, double ry, double rz, double tx, double ty, double tz,
                                const std::vector<double>& vertices, const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
