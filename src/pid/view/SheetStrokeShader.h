#pragma once

// The program that draws sheet strokes: each vertex carries, as its texture coordinate, the offset from
// the line's centre to itself; a stroke that the view would show thinner than one pixel is widened to one
// pixel around its centre, so thin lines stay visible at every zoom. Vertices with a zero offset (fills)
// are drawn where they are.

#include <memory>
#include <string_view>

namespace qzr::engine {
class Shader;
}

namespace qzr::pid {

inline constexpr std::string_view SheetStrokeShaderName = "Sheet/Stroke";

// The shader, registered in the shader library on first use.
std::shared_ptr<engine::Shader> SheetStrokeShader();

inline constexpr std::string_view SheetOverlayShaderName = "Sheet/Overlay";

// Translucent areas over a sheet (the backgrounds of search hits): the vertex colour, blended over what
// lies below.
std::shared_ptr<engine::Shader> SheetOverlayShader();

}  // namespace qzr::pid
