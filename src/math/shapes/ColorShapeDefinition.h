#pragma once

#include "math/types/Color.h"

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// Not a shape: a colour switch in a sequence of shapes, which exports write as a colour line.
class ColorShapeDefinition : public PlacedShapeDefinition<ColorShapeDefinition, ShapeFeatures::None> {
public:
    static constexpr std::string_view kHasNo = "A colour has no";

    // The channels are clamped to 0 … 1 and rounded to bytes, halves to even.
    ColorShapeDefinition(std::int32_t aspect, const types::Color& color);

    math::ShapeType ShapeType() const override { return math::ShapeType::Color; }

    Sequence<std::string> CommandString() const override;
};

}  // namespace qzr::math
