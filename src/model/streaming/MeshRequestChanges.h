#pragma once

// One change of the loaded meshes that an update run of the geometry streaming makes: a level to create
// from its record, or a loaded level to delete.

#include <cstdint>

#include "model/ids/MeshIdentifier.h"
#include "model/streaming/IMeshChangeTarget.h"
#include "model/streaming/MeshRequestResult.h"

namespace qzr::model::streaming {

enum class ChangeType : std::int32_t { Create = 0, Delete = 1 };

struct MeshRequestChanges {
    ChangeType Type = ChangeType::Create;
    // The level to create; default for a delete.
    MeshRequestResult CreateParameters;
    // The level to delete; default for a create.
    streaming::MeshIdentifier DeleteParameters;

    static MeshRequestChanges GenerateCreateChange(MeshRequestResult result) {
        return {ChangeType::Create, std::move(result), {}};
    }
    static MeshRequestChanges GenerateDeleteChange(const streaming::MeshIdentifier& meshIdentifier) {
        return {ChangeType::Delete, {}, meshIdentifier};
    }

    // Hands the change to the target that keeps the loaded levels.
    void ApplyTo(IMeshChangeTarget& target) const {
        if (Type == ChangeType::Create) {
            target.CreateMesh(CreateParameters);
        } else {
            target.DeleteMesh(DeleteParameters);
        }
    }
};

}  // namespace qzr::model::streaming
