#pragma once

#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A polyline through local points, drawn as a thin three-sided tube per segment so that it shows like
// any other mesh; its edges and corner points are the exact line for snapping and picking.
class LineShapeDefinition
    : public PlacedShapeDefinition<LineShapeDefinition,
                                   ShapeFeatures::Edges | ShapeFeatures::CornerPoints | ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A line has no";

    LineShapeDefinition(std::int32_t aspect, std::vector<Vector3D> vertices, const Vector3D& rotation,
                        const Vector3D& translation);
    // A line is always visible: the body's visibility is not taken over.
    explicit LineShapeDefinition(const Body& body);

    std::vector<Vector3D> Vertices;

    math::ShapeType ShapeType() const override { return math::ShapeType::Line; }

    Sequence<std::string> CommandString() const override;
    // One two-point edge per segment.
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    // The quality is ignored.
    PseudoMesh GetMesh(int quality) const override;

    // `vertices` holds coordinate triples; an incomplete last triple is ignored.
    static PseudoMesh PlaceLine(double rx, double ry, double rz, double tx, double ty, double tz,
                                const std::vector<double>& vertices, const types::Color32& color);

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
