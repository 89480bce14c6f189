#include "model/files/ProceduralMeshCache.h"

#include "base/Errors.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/ShapeDefinition.h"
#include "model/streaming/shapes/ShapeFactory.h"

namespace qzr::model {

ProceduralMeshCache::ProceduralMeshCache(std::shared_ptr<streaming::MeshStorage> storage)
    : _storage(std::move(storage)) {
    if (!_storage) {
        throw base::ArgumentNullError("storage");
    }
}

math::types::Vector3 ProceduralMeshCache::GetNormalizedShapeScale(const math::ShapeDefinition&) {
    return {1.0F, 1.0F, 1.0F};
}

std::shared_ptr<streaming::MeshStorage::Mesh> ProceduralMeshCache::GetMesh(const math::ShapeDefinition& shape,
                                                                           int quality) {
    // The scene places the shape through its transform, so the mesh is made where the shape's own frame
    // is: at the origin, unrotated.
    const auto local = shape.Clone(math::Vector3D(), math::Vector3D());
    return streaming::ShapeFactory::CreateMeshStorageResult(*local, quality, *_storage);
}

}  // namespace qzr::model
