#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/ids/MeshIdentifier.h"
#include "model/ids/NodeIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ShapeList.h"

namespace qzr::model::streaming {

// One level of one part, the one record a mesh travels in from the mesh repository to the combiner: the
// repository makes it from the node file and keeps it in its result cache, the update run hands it to the
// mesh controller, which keeps it in its book of loaded levels and gives its meshes to the combiner or the
// shape renderer. A mesh-node part has its one decoded mesh in the group from the start and no shapes. A
// procedural part carries its shapes, and its group (one mesh per shape, parallel to them; an entry may be
// null) once they are meshed. The shapes are shared, so that the copies the cache and the book keep, and
// the other levels of the part, cost nothing. Equal by the mesh identifier alone.
struct MeshRequestResult {
    using Shapes = std::shared_ptr<const ShapeList>;

    streaming::MeshIdentifier MeshIdentifier;
    streaming::NodeType NodeType = streaming::NodeType::Unknown;
    std::shared_ptr<streaming::MeshGroup> MeshGroup;
    Shapes ShapeDefinitions;

    MeshRequestResult() = default;
    // A finished level: procedural when it has shapes.
    MeshRequestResult(const streaming::MeshIdentifier& meshIdentifier,
                      std::shared_ptr<streaming::MeshGroup> meshGroup, Shapes shapeDefinitions)
        : MeshIdentifier(meshIdentifier),
          NodeType(shapeDefinitions ? streaming::NodeType::Procedural : streaming::NodeType::Mesh),
          MeshGroup(std::move(meshGroup)),
          ShapeDefinitions(std::move(shapeDefinitions)) {}
    // A decoded mesh-node level: a group of its one mesh.
    MeshRequestResult(const streaming::MeshIdentifier& meshIdentifier,
                      std::shared_ptr<MeshStorage::Mesh> mesh)
        : MeshIdentifier(meshIdentifier),
          NodeType(streaming::NodeType::Mesh),
          MeshGroup(std::make_shared<streaming::MeshGroup>(
              std::vector<std::shared_ptr<MeshStorage::Mesh>>{std::move(mesh)})) {}
    // A procedural level read from its node or the shape storage, not meshed yet.
    MeshRequestResult(const streaming::MeshIdentifier& meshIdentifier, Shapes shapeDefinitions)
        : MeshIdentifier(meshIdentifier),
          NodeType(streaming::NodeType::Procedural),
          ShapeDefinitions(std::move(shapeDefinitions)) {}

    // The transform of the group's mesh `index`: its shape's, or none for a mesh-node part.
    MeshTransform TransformOf(std::size_t index) const {
        return ShapeDefinitions && index < ShapeDefinitions->size() ? (*ShapeDefinitions)[index].Transform
                                                                    : MeshTransform::Identity;
    }

    std::int32_t GetHashCode() const { return MeshIdentifier.GetHashCode(); }
    friend bool operator==(const MeshRequestResult& a, const MeshRequestResult& b) {
        return a.MeshIdentifier == b.MeshIdentifier;
    }
};

// The same record under the names its stages give it: what the node stage of the repository yields, and
// the mesh controller's entry of a loaded level.
using MeshInputDataRequestResult = MeshRequestResult;
using MeshData = MeshRequestResult;

}  // namespace qzr::model::streaming
