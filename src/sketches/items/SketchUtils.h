#pragma once

// The sketch utilities the item classes share with the workspace: the handle direction lists and the shape
// values of a render object's transform. The workspace's own utilities (total bounds, the handle directions
// of an edit mode, number reading) are in sketches/edit/SketchUtils.h.

#include <array>
#include <span>

#include "math/algebra/Vector3D.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::items {

class RenderInformation;

// The lists and conversions the item classes share with the workspace.
struct SketchUtils {
    // Handle directions in scene axes (left is (-1, 0, 0), up (0, 1, 0), forward (0, 0, 1)): which
    // handles an item offers.
    static std::span<const math::types::Vector3> EmptyDirections() { return {}; }
    // Left, right, up, down, forward, back.
    static const std::array<math::types::Vector3, 6>& DefaultDirections();
    // Left, right.
    static std::span<const math::types::Vector3> XDirections();
    // Up, down.
    static std::span<const math::types::Vector3> YDirections();
    // Forward, back.
    static std::span<const math::types::Vector3> ZDirections();
    // Down: the rotate handle of ordinary items turns them about the up axis from below.
    static std::span<const math::types::Vector3> RotationYAxis();
    // Left.
    static std::span<const math::types::Vector3> RotationXAxis();

    // The render object's local Euler angles as an engineering rotation, in radians.
    static math::Vector3D ToShapeRotation(const RenderInformation& ri);
    // The render object's local position in engineering coordinates (scene y and z swapped).
    static math::Vector3D ToShapeTranslation(const RenderInformation& ri);
};

}  // namespace qzr::sketches::items
