#pragma once

#include <memory>
#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// Circles for picking and snapping, with nothing to draw.
class DetectionCirclesShapeDefinition
    : public PlacedShapeDefinition<DetectionCirclesShapeDefinition, ShapeFeatures::Circles> {
public:
    static constexpr std::string_view kHasNo = "Detection circles have no";

    DetectionCirclesShapeDefinition(std::int32_t aspect, std::shared_ptr<std::vector<Circle3D>> circles);

    // Shared with the caller: circles added to the list later are picked too.
    std::shared_ptr<std::vector<Circle3D>> DetectionCircles;

    math::ShapeType ShapeType() const override { return math::ShapeType::DetectionCircles; }

    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
};

}  // namespace qzr::math
