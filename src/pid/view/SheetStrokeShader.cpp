/*
 * Registers two shader programs with the engine's shader library and hands them out by name. Both
 * end in the library's vertex colour fragment program; strokes get a vertex stage that widens
 * them, overlays get blending and the transparent queue. Each getter registers its program once,
 * at its first call, then looks it up in the library each time.
 */
#include "pid/view/SheetStrokeShader.h"

#include <mutex>
#include <string>

#include "engine/render/CombinedDraws.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "math/types/Color.h"

namespace qzr::pid {

namespace {

// Offsets are measured in pixels; clip space is 2 units across the screen, hence the factor 0.5. A
// reach of 0.2 pixels is multiplied by 0.5 / 0.2 = 2.5, which puts the edge half a pixel from the
// centre. A reach of 0 is left alone, as it would divide by zero.
constexpr const char* kStrokeVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec4 inColor;
layout(location = 3) in vec2 inUv;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform vec4 _ScreenParams;
out vec4 vertexColor;
void main() {
    vertexColor = inColor;
    vec4 edge = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
    if (dot(inUv, inUv) > 0.0) {
        // The centre lies the offset back from the edge: the offset placed as a direction.
        vec4 centre = edge - _MatrixVP * (_ObjectToWorld * vec4(inUv, 0.0, 0.0));
        vec2 pixelsPerUnit = max(_ScreenParams.xy, vec2(1.0)) * 0.5;
        vec2 reach = (edge.xy / edge.w - centre.xy / centre.w) * pixelsPerUnit;
        float pixels = length(reach);
        if (pixels > 0.0 && pixels < 0.5) {
            vec2 widened = centre.xy / centre.w + reach * (0.5 / pixels) / pixelsPerUnit;
            edge = vec4(widened * edge.w, edge.z, edge.w);
        }
    }
    gl_Position = edge;
}
)";

}  // namespace

std::shared_ptr<engine::Shader> SheetOverlayShader() {
    static std::once_flag registered;
    // Threads that arrive together wait here until the registration is complete, so the lookup
    // below comes after it.
    std::call_once(registered, [] {
        engine::RenderState state;
        state.cull = engine::CullMode::Off;
        state.blend = true;
        state.depthWrite = false;
        auto shader = engine::ShaderLibrary::Register(
            std::string(SheetOverlayShaderName), engine::VertexColorVertexProgram,
            engine::VertexColorFragmentProgram, state, engine::Shader::kTransparentQueue);
        shader->defaults().SetColor("_Color", math::types::Color::white);
        shader->SetTag(engine::CombinedDraws::TagName, engine::CombinedDraws::PlainTag);
    });
    return engine::ShaderLibrary::Get(SheetOverlayShaderName);
}

std::shared_ptr<engine::Shader> SheetStrokeShader() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        engine::RenderState state;
        state.cull = engine::CullMode::Off;
        auto shader = engine::ShaderLibrary::Register(std::string(SheetStrokeShaderName), kStrokeVertex,
                                                      engine::VertexColorFragmentProgram, state);
        shader->defaults().SetColor("_Color", math::types::Color::white);
        // The texture coordinates are the offsets from each stroke's centre line.
        shader->SetTag(engine::CombinedDraws::TagName, engine::CombinedDraws::OffsetsTag);
    });
    return engine::ShaderLibrary::Get(SheetStrokeShaderName);
}

}  // namespace qzr::pid
