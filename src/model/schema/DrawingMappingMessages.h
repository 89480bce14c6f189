#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "core/collections/OrderedMap.h"
#include "model/schema/DrawingElement.h"
#include "model/schema/DocumentFields.h"
#include "model/schema/FieldTable.h"

namespace qzr::model::SerializationModel {

// The PDF drawings (or documents) of a package and the drawings that show each plant object.
struct DrawingObjectMapping {
    std::vector<std::shared_ptr<DrawingElement>> Drawings;
    // Plant object -> positions in Drawings.
    core::OrderedMap<core::Guid, std::vector<std::int32_t>> Mapping;
};

// The P&ID sheets of a package.
struct SorviPidDrawingObjectMapping {
    std::vector<std::shared_ptr<DrawingElement>> Drawings;
    // P&ID element -> positions in Drawings of the sheets holding it.
    core::OrderedMap<core::Guid, std::vector<std::int32_t>> PidElementToDrawingIndex;
    // Plant object -> the P&ID elements standing for it; an empty list reads back as no elements.
    core::OrderedMap<core::Guid, std::vector<core::Guid>> ThreeDElementToPidElement;
};

// Schema of a file that is only copied with offline packages.
struct PidGraphicObjectMapping {
    core::OrderedMap<core::Guid, std::vector<core::Guid>> PidObjectMappings;
    core::OrderedMap<core::Guid, std::optional<std::string>> PidNameMappings;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::DrawingObjectMapping> {
    using T = SerializationModel::DrawingObjectMapping;
    static inline const auto Fields =
        std::tuple{RepeatedShared<SerializationModel::DrawingElement>(1, &T::Drawings),
                   PairMap<Guid, Int32>(2, &T::Mapping)};
};

template <>
struct MessageTable<SerializationModel::SorviPidDrawingObjectMapping> {
    using T = SerializationModel::SorviPidDrawingObjectMapping;
    static inline const auto Fields =
        std::tuple{RepeatedShared<SerializationModel::DrawingElement>(1, &T::Drawings),
                   PairMap<Guid, Int32>(2, &T::PidElementToDrawingIndex),
                   PairMap<Guid, Guid>(3, &T::ThreeDElementToPidElement)};
};

template <>
struct MessageTable<SerializationModel::PidGraphicObjectMapping> {
    using T = SerializationModel::PidGraphicObjectMapping;
    static inline const auto Fields = std::tuple{PairMap<Guid, Guid>(1, &T::PidObjectMappings),
                                                 PairMap<Guid, String>(2, &T::PidNameMappings)};
};

}  // namespace qzr::model::wire
