#include "math/shapes/PlyShapeDefinition.h"

#include "base/Errors.h"
#include "math/mesh/PlyFileSaver.h"

namespace qzr::math {

PlyShapeDefinition::PlyShapeDefinition(std::int32_t aspect, std::shared_ptr<const PseudoMesh> triangleMesh)
    : TriangleMesh(triangleMesh ? std::move(triangleMesh) : std::make_shared<const PseudoMesh>()) {
    Aspect = aspect;
}

Sequence<std::string> PlyShapeDefinition::CommandString() const {
    co_yield ShapeDefinition::CommandString(Aspect, "PlacePly", std::span<const double>());
    // Holding the mesh here keeps it alive for the PLY lines even if the definition lets it go.
    const std::shared_ptr<const PseudoMesh> mesh = TriangleMesh;
    for (const std::string& line : PlyFileSaver::PlyString(*mesh)) {
        co_yield line;
    }
}

// A copy, placed as it is whatever the quality: callers own what GetMesh returns and may change it
// without changing the definition.
PseudoMesh PlyShapeDefinition::GetMesh(int /*quality*/) const {
    return *TriangleMesh;
}

}  // namespace qzr::math
