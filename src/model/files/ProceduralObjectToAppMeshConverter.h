#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/files/ProceduralMeshCache.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::model {

class OctreeRepository;

// Turns the shapes of one procedural part into meshes for one level of detail, each at the quality the
// level's raster size gives it. Made per conversion job; keeps nothing between calls.
class ProceduralObjectToAppMeshConverter {
public:
    // The raster sizes per level of detail as the octree file holds them (absent when it holds none).
    ProceduralObjectToAppMeshConverter(std::optional<std::vector<float>> rasterSizePerLod,
                                       std::shared_ptr<IProceduralMeshCache> meshCache);
    // The raster sizes of the loaded octree file.
    ProceduralObjectToAppMeshConverter(const OctreeRepository& octreeRepository,
                                       std::shared_ptr<IProceduralMeshCache> meshCache);

    // One entry per shape, in order; null where the shape is not drawn at this level (detection circles,
    // quality 0, no mesh or a mesh without indices). A level without a raster size, or a shape without
    // a definition, fails the conversion.
    std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>> ConvertPartToMeshes(
        std::int32_t lod, std::span<const streaming::ShapeWithTransform> shapes) const;

private:
    std::optional<std::vector<float>> _rasterSizePerLod;
    std::shared_ptr<IProceduralMeshCache> _meshCache;
};

}  // namespace qzr::model
