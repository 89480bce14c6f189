/*
 * Stores a colour as bytes and writes it back as a command line with channels from 0 to 1.
 */
#include "math/shapes/ColorShapeDefinition.h"

#include "base/Errors.h"

namespace qzr::math {

ColorShapeDefinition::ColorShapeDefinition(std::int32_t aspect, const types::Color& color) {
    Aspect = aspect;
    Color = types::Color32(color);
}

namespace {

// The division is done in float before widening; byte 128 gives about 0.50196, which the command
// line shows as 0.502.
double Channel(std::uint8_t byte) {
    return static_cast<double>(static_cast<float>(byte) / 255.0F);
}

std::string ColorLine(std::int32_t aspect, const types::Color32& c) {
    return ShapeDefinition::CommandString(aspect, "SetDiffuseColor",
                                          {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)});
}

}  // namespace

Sequence<std::string> ColorShapeDefinition::CommandString() const {
    co_yield ColorLine(Aspect, Color);
}

}  // namespace qzr::math
