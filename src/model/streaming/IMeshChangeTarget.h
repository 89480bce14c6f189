#pragma once

#include "model/ids/MeshIdentifier.h"
#include "model/streaming/MeshRequestResult.h"

namespace qzr::model::streaming {

// Where an update run of the geometry streaming applies its changes as it makes them, on the main
// thread: the mesh controller, which keeps the loaded levels and draws them.
class IMeshChangeTarget {
public:
    virtual ~IMeshChangeTarget() = default;
    // A level to load from its record.
    virtual void CreateMesh(const MeshRequestResult& level) = 0;
    // A loaded level to unload.
    virtual void DeleteMesh(const MeshIdentifier& meshIdentifier) = 0;
};

}  // namespace qzr::model::streaming
