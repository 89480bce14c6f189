#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"
#include "model/schema/ProceduralShapes.h"

namespace qzr::model::SerializationModel {

// The shapes of one procedural part.
struct ProceduralObject {
    // The plant object, as the octree file names it.
    core::Guid Uid;
    // The part within its object.
    std::int32_t PartId = 0;
    // In drawing order.
    std::vector<std::shared_ptr<ProceduralGeometryShapes::ProceduralBase>> ProceduralCommands;
};

// The root message of a procedural node file: every procedural part the octree assigns to the node,
// for all levels of detail at once.
struct ProceduralCollection {
    std::vector<ProceduralObject> ProceduralObjects;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::ProceduralObject> {
    using T = SerializationModel::ProceduralObject;
    static inline const auto Fields =
        std::tuple{NonDefault<Guid>(1, &T::Uid), NonDefault<Int32>(2, &T::PartId),
                   Repeated<Message<SerializationModel::ProceduralGeometryShapes::ProceduralBase>>(
                       3, &T::ProceduralCommands)};
};

template <>
struct MessageTable<SerializationModel::ProceduralCollection> {
    using T = SerializationModel::ProceduralCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::ProceduralObject>>(1, &T::ProceduralObjects)};
};

}  // namespace qzr::model::wire
