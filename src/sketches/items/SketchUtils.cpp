/*
 * Supplies fixed lists of handle directions and converts a render object's local transform into
 * shape values. The lists are static arrays built on the first call and shared by later ones,
 * while the conversions read the transform afresh each time.
 */
#include "sketches/items/SketchUtils.h"

#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/items/RenderInformation.h"

namespace qzr::sketches::items {

using math::types::Vector3;

namespace {

constexpr double kDegToRad = 0.017453292;

}  // namespace

const std::array<Vector3, 6>& SketchUtils::DefaultDirections() {
    static const std::array<Vector3, 6> directions{Vector3::left, Vector3::right,   Vector3::up,
                                                   Vector3::down, Vector3::forward, Vector3::back};
    return directions;
}

std::span<const Vector3> SketchUtils::XDirections() {
    // Must be static: the returned span only points at the array and would dangle if the array
    // ended with the call. The other span lists rely on the same.
    static const std::array<Vector3, 2> directions{Vector3::left, Vector3::right};
    return directions;
}

std::span<const Vector3> SketchUtils::YDirections() {
    static const std::array<Vector3, 2> directions{Vector3::up, Vector3::down};
    return directions;
}

std::span<const Vector3> SketchUtils::ZDirections() {
    static const std::array<Vector3, 2> directions{Vector3::forward, Vector3::back};
    return directions;
}

std::span<const Vector3> SketchUtils::RotationYAxis() {
    static const std::array<Vector3, 1> directions{Vector3::down};
    return directions;
}

std::span<const Vector3> SketchUtils::RotationXAxis() {
    static const std::array<Vector3, 1> directions{Vector3::left};
    return directions;
}

math::Vector3D SketchUtils::ToShapeRotation(const items::RenderInformation& ri) {
    // The axes are converted while still in degrees, then scaled, so an angle of 90 comes out as
    // about 1.5708.
    return math::Extensions::ToEngineeringRotation(ri.transform().localEulerAngles()) * kDegToRad;
}

math::Vector3D SketchUtils::ToShapeTranslation(const items::RenderInformation& ri) {
    return math::Extensions::ToEngineeringCoordinates(ri.transform().localPosition());
}

}  // namespace qzr::sketches::items
