#pragma once

#include <memory>
#include <utility>

#include "model/ids/PartIdentifier.h"
#include "model/streaming/ShapeList.h"

namespace qzr::model::streaming {

// All shapes of one procedural part as read from its procedural node.
struct ShapeDefinitionObject {
    streaming::PartIdentifier PartIdentifier;
    std::shared_ptr<const ShapeList> ShapeDefinitions;

    ShapeDefinitionObject() = default;
    ShapeDefinitionObject(const streaming::PartIdentifier& partIdentifier,
                          std::shared_ptr<const ShapeList> shapeDefinitions)
        : PartIdentifier(partIdentifier), ShapeDefinitions(std::move(shapeDefinitions)) {}
};

}  // namespace qzr::model::streaming
