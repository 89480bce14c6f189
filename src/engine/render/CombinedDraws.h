#pragma once

// What a camera collects from the renderers, with neighbouring 2D drawables combined: renderers that come
// one after the other in the renderer list, lie in one plane parallel to the xy plane, share a layer and a
// material (the same one, or materials of one shader with no values of their own) and have no overrides
// are drawn as one mesh in world space instead of one draw each. The combined meshes are kept from frame
// to frame and built again only when a member's vertices, placement, material's shader or layer changes
// or a renderer joins or leaves; they are cut at points that depend on the members themselves, so one
// change rebuilds only the piece around it.
//
// Only a camera that looks straight along z without perspective (a 2D view) draws combined meshes, and
// only while it draws without a replacement shader: it orders the things of one depth as they were
// collected, so a combined mesh draws its members in the same order, and over the same pixels, as their
// own draws would. A shader takes part through its tag "Combine": "Plain" (texture coordinates are copied)
// or "Offsets" (texture coordinates are offsets in the object's plane and are placed as the vertices
// are); shaders without it are always drawn object by object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/Renderer.h"

namespace qzr::engine {

class CombinedDraws {
public:
    static constexpr const char* TagName = "Combine";
    static constexpr const char* PlainTag = "Plain";
    static constexpr const char* OffsetsTag = "Offsets";

    // Whether a renderer in `layer` with these world bounds is seen by the camera.
    using Sees = std::function<bool(std::int32_t layer, const math::types::Bounds& bounds)>;

    // Adds the items of every active renderer the camera sees, in the renderer list's order; with
    // `combine`, neighbouring 2D drawables come as their combined meshes.
    static void Collect(const Camera& camera, const Sees& sees, bool combine, std::vector<RenderItem>& items);

    // Whether a piece ends after this renderer (about one renderer in 256, by its address).
    static bool EndsPiece(const Renderer* renderer);

    // On unless switched off (to compare pictures with and without combining).
    static bool enabled();
    static void setEnabled(bool value);
    // The combined meshes kept now, and how many were built since the process started.
    static std::size_t keptCount();
    static std::uint64_t builtCount();
};

}  // namespace qzr::engine
