/*
 * Chooses the mesh of each shape for a given level of detail. The level selects a raster size,
 * raster size and definition give a quality, and the cache returns the mesh for that quality. The
 * answer has one entry per shape in the same order, null where nothing is to be drawn.
 */
#include "model/files/ProceduralObjectToAppMeshConverter.h"

#include <string>

#include "base/Errors.h"
#include "math/shapes/ShapeDefinition.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProceduralQualityCalculator.h"

namespace qzr::model {

ProceduralObjectToAppMeshConverter::ProceduralObjectToAppMeshConverter(
    std::optional<std::vector<float>> rasterSizePerLod, std::shared_ptr<IProceduralMeshCache> meshCache)
    : _rasterSizePerLod(std::move(rasterSizePerLod)), _meshCache(std::move(meshCache)) {
    if (!_meshCache) {
        throw base::ArgumentNullError("meshCache");
    }
}

// Copies the raster sizes, so no reference to the repository is kept and a later load is not
// noticed.
ProceduralObjectToAppMeshConverter::ProceduralObjectToAppMeshConverter(
    const OctreeRepository& octreeRepository, std::shared_ptr<IProceduralMeshCache> meshCache)
    : ProceduralObjectToAppMeshConverter(octreeRepository.RasterSizePerLod(), std::move(meshCache)) {}

std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>>
ProceduralObjectToAppMeshConverter::ConvertPartToMeshes(
    std::int32_t lod, std::span<const streaming::ShapeWithTransform> shapes) const {
    // Missing raster sizes are accepted by the constructor and reported only when a part is
    // converted.
    if (!_rasterSizePerLod) {
        throw base::InvalidOperationError("The octree file holds no raster sizes for procedural parts");
    }
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (lod < 0 || static_cast<std::size_t>(lod) >= _rasterSizePerLod->size()) {
        throw base::ArgumentOutOfRangeError("The octree file holds no raster size for level of detail " +
                                            std::to_string(lod));
    }
    const double rasterSize = (*_rasterSizePerLod)[static_cast<std::size_t>(lod)];

    std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>> meshes;
    meshes.reserve(shapes.size());
    for (const auto& shape : shapes) {
        const auto& definition = shape.ShapeDefinition;
        if (!definition) {
            throw base::ArgumentNullError("A procedural part holds a shape without a definition");
        }
        // The empty pointer holds the shape's place, so index i of the answer belongs to shape i.
        if (!definition->SupportsMeshGeneration()) {
            meshes.emplace_back();
            continue;
        }
        const auto quality = ProceduralQualityCalculator::CalculateQuality(rasterSize, *definition);
        // A quality of zero or less means not drawn at this level, and the cache is not asked.
        if (quality <= 0) {
            meshes.emplace_back();
            continue;
        }
        auto mesh = _meshCache->GetMesh(*definition, quality);
        // A missing mesh and one without indices both become null, so callers have a single case
        // to test.
        if (mesh && mesh->Indices()->Count() > 0) {
            meshes.push_back(std::move(mesh));
        } else {
            meshes.emplace_back();
        }
    }
    return meshes;
}

}  // namespace qzr::model
