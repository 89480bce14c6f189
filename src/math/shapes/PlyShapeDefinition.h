#pragma once

#include <memory>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// A ready mesh, written to command lines as its ASCII PLY text.
class PlyShapeDefinition : public PlacedShapeDefinition<PlyShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A PLY shape has no";

    PlyShapeDefinition(std::int32_t aspect, std::shared_ptr<const PseudoMesh> triangleMesh);

    // Shared read-only: GetMesh hands out copies, so no caller can change the definition through them,
    // and meshes may be built on several threads at once.
    std::shared_ptr<const PseudoMesh> TriangleMesh;

    math::ShapeType ShapeType() const override { return math::ShapeType::Ply; }

    Sequence<std::string> CommandString() const override;
    PseudoMesh GetMesh(int quality) const override;
};

}  // namespace qzr::math
