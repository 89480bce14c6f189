#pragma once

// One fixed camera whose picture is placed in the scene: its number, lens, image size and where it stood
// and looked, in engineering coordinates and angles.

#include <cstdint>

#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::tools {

struct CameraDefinition {
    struct CameraParameters {
        // Vertical, degrees.
        float FieldOfView = 0.0F;
    };
    struct Dimensions {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
    };
    struct Position {
        double X = 0.0;
        double Y = 0.0;
        double Z = 0.0;
        // The scene point of the engineering point (y and z swapped, the model's offset applied).
        math::types::Vector3 ToVector3() const;
    };
    struct Rotation {
        float Pitch = 0.0F;
        float Yaw = 0.0F;
        float Roll = 0.0F;
        // The scene rotation of Euler angles (Pitch, 90 - Yaw, -Roll).
        math::types::Quaternion ToQuaternion() const;
    };

    std::int32_t Id = 0;
    CameraParameters Camera;
    tools::CameraDefinition::Dimensions Dimensions;
    tools::CameraDefinition::Position Position;
    tools::CameraDefinition::Rotation Rotation;
};

}  // namespace qzr::tools
