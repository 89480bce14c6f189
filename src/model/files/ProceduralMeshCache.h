#pragma once

#include <memory>

#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::math {
class ShapeDefinition;
}

namespace qzr::model {

// Where the procedural readers get the meshes of parametric shapes. The meshes are those of the shapes'
// local frames: the transform of each shape places them (and scales them by the normalised-shape scale).
// Called from several worker threads at once.
class IProceduralMeshCache {
public:
    virtual ~IProceduralMeshCache() = default;

    // The factor that maps the mesh GetMesh gives for the shape onto the shape's own dimensions.
    virtual math::types::Vector3 GetNormalizedShapeScale(const math::ShapeDefinition& shape) = 0;
    // The mesh of the shape at `quality` edges per round section, or null when there is none.
    virtual std::shared_ptr<streaming::MeshStorage::Mesh> GetMesh(const math::ShapeDefinition& shape,
                                                                  int quality) = 0;
};

// Meshes every request anew from the shape's own dimensions, so its scale is always one. It stands in
// until meshes of equal normalised shapes are shared across parts.
class ProceduralMeshCache final : public IProceduralMeshCache {
public:
    explicit ProceduralMeshCache(std::shared_ptr<streaming::MeshStorage> storage);

    math::types::Vector3 GetNormalizedShapeScale(const math::ShapeDefinition& shape) override;
    // The shape's mesh at its local origin without rotation, moved to scene axes (y and z exchanged)
    // in single precision, with compressed normals and the vertex colours; no texture coordinates.
    std::shared_ptr<streaming::MeshStorage::Mesh> GetMesh(const math::ShapeDefinition& shape,
                                                          int quality) override;

private:
    std::shared_ptr<streaming::MeshStorage> _storage;
};

}  // namespace qzr::model
