#pragma once

#include <memory>

#include "model/streaming/MeshStorage.h"
#include "model/ids/PartIdentifier.h"

namespace qzr::model {

// One decoded part of a mesh node file: which part it is and the mesh that holds its geometry in the
// shared mesh storage. The main thread turns it into an engine mesh.
struct AppMeshObject {
    streaming::PartIdentifier PartIdentifier;
    std::shared_ptr<streaming::MeshStorage::Mesh> Mesh;
};

}  // namespace qzr::model
