#pragma once

// Small meshes of the view aids, built once in code: a square in the xy plane and a sphere, both in one
// vertex colour, for the unlit colour shader.

#include <cstdint>
#include <memory>

#include "math/types/Color32.h"

namespace qzr::engine {
class Mesh;
}

namespace qzr::interaction::views {

// A square of edge `size` centred on the origin in the xy plane.
std::shared_ptr<engine::Mesh> QuadMesh(float size, const math::types::Color32& color);
// A sphere of radius 1 from `segments` meridians and `rings` parallels.
std::shared_ptr<engine::Mesh> SphereMesh(std::int32_t segments, std::int32_t rings,
                                         const math::types::Color32& color);

}  // namespace qzr::interaction::views
