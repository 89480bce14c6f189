#pragma once

#include <memory>

#include "math/shapes/ShapeDefinition.h"
#include "model/streaming/MeshTransform.h"

namespace qzr::model::streaming {

struct ShapeWithTransform {
    std::shared_ptr<const math::ShapeDefinition> ShapeDefinition;
    MeshTransform Transform;

    ShapeWithTransform() = default;
    ShapeWithTransform(std::shared_ptr<const math::ShapeDefinition> shapeDefinition,
                       const MeshTransform& transform)
        : ShapeDefinition(std::move(shapeDefinition)), Transform(transform) {}
};

}  // namespace qzr::model::streaming
