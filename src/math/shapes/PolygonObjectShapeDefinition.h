#pragma once

#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The two outlines of a polygonal object, kept for its command line; it draws nothing.
class PolygonObjectShapeDefinition
    : public PlacedShapeDefinition<PolygonObjectShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A polygon object has no";

    PolygonObjectShapeDefinition(std::int32_t aspect, std::vector<Vector3D> vertices1,
                                 std::vector<Vector3D> vertices2);
    // A symbol item carries no outlines: both lists stay empty.
    explicit PolygonObjectShapeDefinition(const Body& body);

    std::vector<Vector3D> Vertices1;
    std::vector<Vector3D> Vertices2;

    math::ShapeType ShapeType() const override { return math::ShapeType::PolygonObject; }

    Sequence<std::string> CommandString() const override;
    PseudoMesh GetMesh(int quality) const override;

    // A polygon object draws nothing: an empty mesh whatever the outlines.
    static PseudoMesh PlacePolygonObject(const std::vector<Vector3D>& vertices, int edges);
};

}  // namespace qzr::math
