#pragma once

// The GLSL programs of the program, under the names the rest of the code asks for. The built-in ones are
// there from the first lookup: "Custom/SpecularWithoutCulling", "Custom/SpecularTransparentWithoutCulling",
// "Lines/Color Multi", "Lines/Color Blended", "Lines/Color Blended Overlay", "Lines/Color Overlay" (opaque
// lines over everything), "Unlit/Color", "Unlit/Texture",
// "UI/Text", "UI/Overlay Picture" (a premultiplied picture over everything), "Hidden/BlitCopy" and
// "Hidden/AlphaCalculate" (colour and opacity from a picture over black, "_BlackTex", and one over white,
// "_WhiteTex").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"

namespace qzr::engine {

// The programs of "Unlit/Color": each vertex drawn in its colour times "_Color". Shaders that draw the same
// way under a render state of their own register these.
extern const char* const VertexColorVertexProgram;
extern const char* const VertexColorFragmentProgram;

class ShaderLibrary {
public:
    // Adds or replaces a shader under its name.
    static void Register(std::shared_ptr<Shader> shader);
    // A one-pass shader from a vertex and a fragment program.
    static std::shared_ptr<Shader> Register(std::string name, std::string vertex, std::string fragment,
                                            RenderState state = {},
                                            std::int32_t renderQueue = Shader::kGeometryQueue);
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Like Find, but a missing name is a base::KeyNotFoundError.
    static std::shared_ptr<Shader> Get(std::string_view name);
    static std::vector<std::string> names();
};

}  // namespace qzr::engine
