#include "math/shapes/ColorShapeDefinition.h"

#include "base/Errors.h"

namespace qzr::math {

ColorShapeDefinition::ColorShapeDefinition(std::int32_t aspect, const types::Color& color) {
    Aspect = aspect;
    Color = types::Color32(color);
}

std::unique_ptr<ShapeDefinition> ColorShapeDefinition::MemberwiseClone() const {
    return std::make_unique<ColorShapeDefinition>(*this);
}

namespace {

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

Sequence<Circle3D> ColorShapeDefinition::GetCircles() const {
    throw base::NotSupportedError("A colour has no circles");
    co_return;
}

Sequence<Polygon3D> ColorShapeDefinition::GetEdges() const {
    throw base::NotSupportedError("A colour has no edges");
    co_return;
}

Sequence<Vector3D> ColorShapeDefinition::GetCornerPoints() const {
    throw base::NotSupportedError("A colour has no corner points");
    co_return;
}

PseudoMesh ColorShapeDefinition::GetMesh(int /*quality*/) const {
    throw base::NotSupportedError("A colour has no mesh");
}

}  // namespace qzr::math
