#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ids/MeshIdentifier.h"
#include "model/ids/NodeIdentifier.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::model::streaming {

// One finished level of one part, as the mesh repository hands it out and keeps it in its result
// cache. For a procedural part the group holds one entry per shape (an entry may be null) and the shape
// list runs parallel to it; a mesh-node part has no shapes. Equal by the mesh identifier alone.
struct MeshRequestResult {
    streaming::MeshIdentifier MeshIdentifier;
    std::shared_ptr<streaming::MeshGroup> MeshGroup;
    std::optional<std::vector<ShapeWithTransform>> ShapeDefinitions;

    MeshRequestResult() = default;
    MeshRequestResult(const streaming::MeshIdentifier& meshIdentifier,
                      std::shared_ptr<streaming::MeshGroup> meshGroup,
                      std::optional<std::vector<ShapeWithTransform>> shapeDefinitions)
        : MeshIdentifier(meshIdentifier),
          MeshGroup(std::move(meshGroup)),
          ShapeDefinitions(std::move(shapeDefinitions)) {}

    std::int32_t GetHashCode() const { return MeshIdentifier.GetHashCode(); }
    friend bool operator==(const MeshRequestResult& a, const MeshRequestResult& b) {
        return a.MeshIdentifier == b.MeshIdentifier;
    }
};

// The raw outcome of reading a node file for one wanted level: the decoded mesh of a mesh-node part or
// the shapes of a procedural part, before the shapes are meshed. Equal by the mesh identifier alone.
struct MeshInputDataRequestResult {
    streaming::MeshIdentifier MeshIdentifier;
    streaming::NodeType NodeType = streaming::NodeType::Unknown;
    std::shared_ptr<MeshStorage::Mesh> MeshObject;
    std::vector<ShapeWithTransform> ShapeDefinitions;

    MeshInputDataRequestResult() = default;
    MeshInputDataRequestResult(const streaming::MeshIdentifier& meshIdentifier,
                               std::shared_ptr<MeshStorage::Mesh> mesh)
        : MeshIdentifier(meshIdentifier), NodeType(streaming::NodeType::Mesh), MeshObject(std::move(mesh)) {}
    MeshInputDataRequestResult(const streaming::MeshIdentifier& meshIdentifier,
                               std::vector<ShapeWithTransform> shapes)
        : MeshIdentifier(meshIdentifier),
          NodeType(streaming::NodeType::Procedural),
          ShapeDefinitions(std::move(shapes)) {}

    std::int32_t GetHashCode() const { return MeshIdentifier.GetHashCode(); }
    friend bool operator==(const MeshInputDataRequestResult& a, const MeshInputDataRequestResult& b) {
        return a.MeshIdentifier == b.MeshIdentifier;
    }
};

}  // namespace qzr::model::streaming
