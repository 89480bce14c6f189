/*
 * Converts a fixed camera's engineering position and angles into a scene point and rotation.
 */
#include "tools/projection/CameraDefinition.h"

#include "math/conversions/CoordinateConversions.h"

namespace qzr::tools {

math::types::Vector3 CameraDefinition::Position::ToVector3() const {
    return math::Extensions::ToSmallSceneCoordinates(math::Vector3D(X, Y, Z));
}

math::types::Quaternion CameraDefinition::Rotation::ToQuaternion() const {
    // Yaw 0 gives 90 and yaw 120 gives -30: a growing yaw lowers the scene angle.
    return math::types::Quaternion::Euler(Pitch, 90.0F - Yaw, -Roll);
}

}  // namespace qzr::tools
