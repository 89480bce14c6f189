#pragma once

#include <cstdint>

#include "model/ids/MeshIdentifier.h"
#include "model/streaming/MeshRequestResult.h"

namespace qzr::model::streaming {

enum class ChangeType : std::int32_t {
    Create = 0,
    Delete = 1,
};

// One change to the loaded meshes: a level to create from a finished result, or a loaded level to
// delete. The unused half keeps its default.
struct MeshRequestChanges {
    ChangeType Type = ChangeType::Create;
    MeshRequestResult CreateParameters;
    MeshIdentifier DeleteParameters;

    static MeshRequestChanges Create(MeshRequestResult result) {
        MeshRequestChanges change;
        change.Type = ChangeType::Create;
        change.CreateParameters = std::move(result);
        return change;
    }
    static MeshRequestChanges Delete(const MeshIdentifier& identifier) {
        MeshRequestChanges change;
        change.Type = ChangeType::Delete;
        change.DeleteParameters = identifier;
        return change;
    }
};

}  // namespace qzr::model::streaming
