#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "model/ids/MeshIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/MeshGroup.h"

namespace qzr::model::streaming {

// One loaded level of a part.
struct MeshData {
    streaming::MeshIdentifier MeshIdentifier;
    std::shared_ptr<streaming::MeshGroup> MeshGroup;

    MeshData() = default;
    MeshData(const streaming::MeshIdentifier& meshIdentifier, std::shared_ptr<streaming::MeshGroup> meshGroup)
        : MeshIdentifier(meshIdentifier), MeshGroup(std::move(meshGroup)) {}
};

// The loaded levels of each part, in ascending level; a part without a loaded level has no entry.
using LoadedMeshParts = std::unordered_map<PartIdentifier, std::vector<MeshData>>;

}  // namespace qzr::model::streaming
