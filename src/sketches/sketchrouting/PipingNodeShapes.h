/*
 * Builds the cylinder and cone definitions for piping fittings and hands them out as shared
 * pointers to const, so the holders of a shape cannot change it through them.
 */
#pragma once

// The shape definitions the piping fittings' renderings build, and the tolerance they compare with.

#include <memory>

#include "math/algebra/Vector3D.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"

namespace qzr::sketches::sketchrouting::pipingshapes {

inline constexpr float kTolerance = 0.0001F;

// Position comes before rotation here, but the definition's constructor takes rotation first; the
// two are swapped on the way through.
inline std::shared_ptr<const math::ShapeDefinition> CylinderShape(
    int aspect, double diameter, double length, const math::Vector3D& at = math::Vector3D::Zero,
    const math::Vector3D& rotation = math::Vector3D::Zero) {
    return std::make_shared<math::CylinderShapeDefinition>(aspect, diameter, length, rotation, at);
}

inline std::shared_ptr<const math::ShapeDefinition> ConeShape(
    int aspect, double d1, double d2, double length, const math::Vector3D& at = math::Vector3D::Zero) {
    // Cones get a fixed zero rotation.
    return std::make_shared<math::ConeShapeDefinition>(aspect, d1, d2, length, math::Vector3D::Zero, at);
}

}  // namespace qzr::sketches::sketchrouting::pipingshapes
