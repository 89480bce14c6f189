#pragma once

// Camera definitions as the site-camera configuration and the camera services write them: members named
// "id", "camera" ("fieldOfView"), "dimensions" ("width", "height"), "position" ("x", "y", "z") and
// "rotation" ("pitch", "yaw", "roll").

#include "core/json/OrderedJsonFwd.h"
#include "tools/projection/CameraDefinition.h"

namespace qzr::tools::textures {

core::OrderedJson ToJson(const CameraDefinition& definition);
// Members that are missing keep their defaults; a member of the wrong kind is a base::FormatError
// naming it.
CameraDefinition CameraDefinitionFromJson(const core::OrderedJson& json);

}  // namespace qzr::tools::textures
