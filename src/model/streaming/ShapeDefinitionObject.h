#pragma once

#include <vector>

#include "model/ids/PartIdentifier.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::model::streaming {

// All shapes of one procedural part as read from its procedural node.
struct ShapeDefinitionObject {
    streaming::PartIdentifier PartIdentifier;
    std::vector<ShapeWithTransform> ShapeDefinitions;

    ShapeDefinitionObject() = default;
    ShapeDefinitionObject(const streaming::PartIdentifier& partIdentifier,
                          std::vector<ShapeWithTransform> shapeDefinitions)
        : PartIdentifier(partIdentifier), ShapeDefinitions(std::move(shapeDefinitions)) {}
};

}  // namespace qzr::model::streaming
