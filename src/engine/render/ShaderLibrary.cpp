/*
 * Keeps one process-wide map from shader name to shader, guarded by a mutex and filled with the
 * built-in GLSL programs before a caller first sees it. The programs are string constants; Make
 * joins a vertex, an optional geometry and a fragment program with a render state and a queue, and
 * AddBuiltIns gives the results their defaults and tags. Register, Find and names reach the map
 * through TheLibrary, so the built-ins are already there when a caller's own shader arrives, and
 * that shader replaces a built-in of the same name. TheLibrary lets go of the lock before it
 * returns, so its callers lock again around their own access.
 */
#include "engine/render/ShaderLibrary.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "base/Errors.h"
#include "engine/render/CombinedDraws.h"

namespace qzr::engine {

// The header's extern declaration gives this const pointer and the next one external linkage;
// without that include they would be private to this file. The output name vertexColor is a
// contract: both VertexColorFragmentProgram and the line geometry program read it by that name.
const char* const VertexColorVertexProgram = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec4 inColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec4 vertexColor;
void main() {
    vertexColor = inColor;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
}
)";

// Make gives its shaders a white _Color, which leaves the vertex colour as it is.
// ShaderLibrary::Register sets no such default, so a shader registered with this program has to
// get _Color from its own defaults, its material or a global.
const char* const VertexColorFragmentProgram = R"(
in vec4 vertexColor;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = vertexColor * _Color; }
)";

namespace {

// Shared by the model programs: position, normal, colour and texture coordinate in world space.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 3) in vec2 inUv;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec3 worldPosition;
out vec3 worldNormal;
out vec4 vertexColor;
out vec2 uv;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(_ObjectToWorld) * inNormal;
    vertexColor = inColor;
    uv = inUv;
    gl_Position = _MatrixVP * world;
}
)";

// Blinn-Phong lighting from the main directional light, lit on both faces since the model's faces are
// drawn without culling. The texture switches follow what the mesh combiner sets on its materials.
constexpr const char* kSpecularFragment = R"(
in vec3 worldPosition;
in vec3 worldNormal;
in vec4 vertexColor;
in vec2 uv;
uniform vec4 _Color;
uniform vec4 _MainLightDirection;
uniform vec4 _MainLightColor;
uniform vec4 _AmbientColor;
uniform vec4 _WorldSpaceCameraPos;
uniform float _Shininess;
uniform float _SpecularStrength;
uniform int UseUvTexture;
uniform sampler2D _UvTexture;
uniform int UseCubeProjectionTexture;
uniform samplerCube _CubeProjectionTexture;
uniform int UseSphericalProjectionTexture;
uniform sampler2D _SphericalProjectionTexture;
uniform mat4 _ProjectionMatrix;
uniform int RenderHeightMap;
uniform float _HeightMapMinimumPosition;
uniform float _HeightMapMaximumPosition;
uniform sampler2D _HeightMapColorTexture;
uniform int VolumeClipping;
uniform float _VolumeClippingMinX;
uniform float _VolumeClippingMinY;
uniform float _VolumeClippingMinZ;
uniform float _VolumeClippingMaxX;
uniform float _VolumeClippingMaxY;
uniform float _VolumeClippingMaxZ;
uniform int InvertedVolumeClipping;
uniform float _InvertedVolumeClippingMinX;
uniform float _InvertedVolumeClippingMinY;
uniform float _InvertedVolumeClippingMinZ;
uniform float _InvertedVolumeClippingMaxX;
uniform float _InvertedVolumeClippingMaxY;
uniform float _InvertedVolumeClippingMaxZ;
out vec4 fragColor;
void main() {
    // The clipping boxes of the view, in world space: nothing outside the volume box and nothing inside
    // the inverted box is drawn. A surface on a face of a box counts as inside it.
    if (VolumeClipping != 0) {
        vec3 low = vec3(_VolumeClippingMinX, _VolumeClippingMinY, _VolumeClippingMinZ);
        vec3 high = vec3(_VolumeClippingMaxX, _VolumeClippingMaxY, _VolumeClippingMaxZ);
        if (any(lessThan(worldPosition, low)) || any(greaterThan(worldPosition, high))) {
            discard;
        }
    }
    if (InvertedVolumeClipping != 0) {
        vec3 low = vec3(_InvertedVolumeClippingMinX, _InvertedVolumeClippingMinY, _InvertedVolumeClippingMinZ);
        vec3 high = vec3(_InvertedVolumeClippingMaxX, _InvertedVolumeClippingMaxY, _InvertedVolumeClippingMaxZ);
        if (all(greaterThanEqual(worldPosition, low)) && all(lessThanEqual(worldPosition, high))) {
            discard;
        }
    }
    vec4 base = vertexColor * _Color;
    if (UseUvTexture == 1) {
        base *= texture(_UvTexture, uv);
    }
    if (UseCubeProjectionTexture == 1) {
        vec4 projected = _ProjectionMatrix * vec4(worldPosition, 1.0);
        base *= texture(_CubeProjectionTexture, projected.xyz);
    }
    // An equirectangular panorama seen from its position: the matrix mirrors the direction, which is
    // turned back here. The centre column looks along +Z, the right quarter along +X, the top row up.
    // The mipmap level follows the smaller of two measures of u, so the seam at u = 0 takes no blur.
    if (UseSphericalProjectionTexture == 1) {
        vec3 d = -(_ProjectionMatrix * vec4(worldPosition, 1.0)).xyz;
        float len = length(d);
        d = len > 1e-6 ? d / len : vec3(0.0, 0.0, 1.0);
        vec2 along = vec2(0.5 + atan(d.x, d.z) / 6.28318531, 0.5 + asin(clamp(d.y, -1.0, 1.0)) / 3.14159265);
        vec2 across = vec2(fract(along.x + 0.5) - 0.5, along.y);
        vec2 dxA = dFdx(along);
        vec2 dyA = dFdy(along);
        vec2 dxB = dFdx(across);
        vec2 dyB = dFdy(across);
        bool seam = abs(dxB.x) + abs(dyB.x) < abs(dxA.x) + abs(dyA.x);
        base *= textureGrad(_SphericalProjectionTexture, along, seam ? dxB : dxA, seam ? dyB : dyA);
    }
    // The height map: the surface takes the ramp's colour at its world height between the two limits.
    if (RenderHeightMap == 1) {
        float range = _HeightMapMaximumPosition - _HeightMapMinimumPosition;
        float t = range > 1e-6 ? clamp((worldPosition.y - _HeightMapMinimumPosition) / range, 0.0, 1.0) : 0.0;
        base.rgb = texture(_HeightMapColorTexture, vec2(t, 0.5)).rgb;
    }
    vec3 n = length(worldNormal) > 1e-6 ? normalize(worldNormal) : vec3(0.0, 1.0, 0.0);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 l = normalize(_MainLightDirection.xyz);
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - worldPosition);
    float diffuse = max(dot(n, l), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), _Shininess) * _SpecularStrength : 0.0;
    vec3 rgb = base.rgb * (_AmbientColor.rgb + _MainLightColor.rgb * diffuse) + _MainLightColor.rgb * specular;
    fragColor = vec4(rgb, base.a);
}
)";

// Feeds the textured programs. "UI/Overlay Picture" pairs it with a fragment program that reads
// only uv, which GLSL allows: an output that the next stage does not declare is simply dropped.
constexpr const char* kUnlitVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec4 inColor;
layout(location = 3) in vec2 inUv;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec4 vertexColor;
out vec2 uv;
void main() {
    vertexColor = inColor;
    uv = inUv;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
}
)";

// The three factors multiply per channel, alpha included: a texel of 0.5 under a vertex colour of
// 0.5 and a white _Color gives 0.25.
constexpr const char* kUnlitTextureFragment = R"(
in vec4 vertexColor;
in vec2 uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * vertexColor * _Color; }
)";

// A page laid into the model: the texture with its opacity scaled by _AlphaModifier.
constexpr const char* kPdfProjectionFragment = R"(
in vec4 vertexColor;
in vec2 uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _AlphaModifier;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, uv) * vertexColor * _Color;
    fragColor.a *= _AlphaModifier;
}
)";

// Text: the vertex colour with the glyph atlas's coverage as its alpha.
constexpr const char* kTextFragment = R"(
in vec4 vertexColor;
in vec2 uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    vec4 color = vertexColor * _Color;
    fragColor = vec4(color.rgb, color.a * texture(_MainTex, uv).a);
}
)";

// Lines become screen-aligned quads "_Thickness" pixels wide, from the vertex-colour vertex program.
constexpr const char* kLineGeometry = R"(
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
in vec4 vertexColor[];
out vec4 color;
uniform float _Thickness;
uniform vec4 _ScreenParams;
void main() {
    vec4 a = gl_in[0].gl_Position;
    vec4 b = gl_in[1].gl_Position;
    vec2 size = max(_ScreenParams.xy, vec2(1.0));
    vec2 direction = (b.xy / b.w - a.xy / a.w) * size;
    direction = length(direction) > 1e-6 ? normalize(direction) : vec2(1.0, 0.0);
    vec2 offset = vec2(-direction.y, direction.x) * max(_Thickness, 1.0) / size;
    color = vertexColor[0];
    gl_Position = a + vec4(offset * a.w, 0.0, 0.0);
    EmitVertex();
    gl_Position = a - vec4(offset * a.w, 0.0, 0.0);
    EmitVertex();
    color = vertexColor[1];
    gl_Position = b + vec4(offset * b.w, 0.0, 0.0);
    EmitVertex();
    gl_Position = b - vec4(offset * b.w, 0.0, 0.0);
    EmitVertex();
    EndPrimitive();
}
)";

// Reads color, the geometry program's output, and not vertexColor, so it links only behind a stage
// that writes that name. Lines drawn without kLineGeometry use VertexColorFragmentProgram instead.
constexpr const char* kLineFragment = R"(
in vec4 color;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = color * _Color; }
)";

// A triangle that covers the viewport; no vertex data needed.
constexpr const char* kBlitVertex = R"(
out vec2 uv;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Passes the texel through unchanged, so neither the vertex colour nor the _Color default that
// Make sets has an effect on shaders using it.
constexpr const char* kBlitFragment = R"(
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

// Over black a pixel shows c·a, over white c·a + (1 − a): the difference gives the opacity, and the
// black picture divided by it the colour (printing with a transparent background).
constexpr const char* kAlphaCalculateFragment = R"(
in vec2 uv;
uniform sampler2D _BlackTex;
uniform sampler2D _WhiteTex;
out vec4 fragColor;
void main() {
    vec3 black = texture(_BlackTex, uv).rgb;
    vec3 white = texture(_WhiteTex, uv).rgb;
    float alpha = clamp(1.0 - dot(white - black, vec3(1.0 / 3.0)), 0.0, 1.0);
    fragColor = alpha > 0.0 ? vec4(black / alpha, alpha) : vec4(0.0);
}
)";

// The lock guards both other members. It is not recursive, so code that holds it must not call
// TheLibrary or a ShaderLibrary method.
struct Library {
    std::mutex lock;
    // std::less<> lets Find search with a string_view without building a std::string. The map's
    // ordering is also what makes names() come out sorted.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    bool builtInsAdded = false;
};

// Builds a one-pass shader but does not add it to the library; AddBuiltIns does that at its end.
// Only geometry may be null, meaning no geometry stage.
std::shared_ptr<Shader> Make(std::string name, const char* vertex, const char* geometry, const char* fragment,
                             RenderState state, std::int32_t queue) {
    ShaderPass pass;
    // Copied here because the name is moved into the shader below.
    pass.source.name = name;
    pass.source.vertex = vertex;
    // A std::string cannot be made from a null pointer, hence the substitution.
    pass.source.geometry = geometry == nullptr ? "" : geometry;
    pass.source.fragment = fragment;
    pass.state = state;
    auto shader = std::make_shared<Shader>(std::move(name), std::vector<ShaderPass>{pass}, queue);
    // White is the neutral factor: a material that never sets _Color shows its vertex colours and
    // textures unaltered.
    shader->defaults().SetColor("_Color", math::types::Color::white);
    return shader;
}

// Runs once, called by TheLibrary with the lock held, so it writes to the map directly; calling
// Register or Find from here would lock the same mutex twice.
void AddBuiltIns(Library& library) {
    // The render states below are copied from one another: solid to transparent, transparent to
    // overlay, overlay to its opaque and premultiplied forms. A change to one carries over to
    // those copied from it afterwards.
    RenderState solidTwoSided;
    solidTwoSided.cull = CullMode::Off;
    RenderState transparentTwoSided = solidTwoSided;
    transparentTwoSided.blend = true;
    // A transparent surface that wrote depth would hide whatever is drawn after it and lies behind
    // it.
    transparentTwoSided.depthWrite = false;

    // The opaque and the transparent form run the same GLSL and differ only in render state, queue
    // and RenderType tag, so a change to kSpecularFragment reaches both.
    auto specular = Make("Custom/SpecularWithoutCulling", kLitVertex, nullptr, kSpecularFragment,
                         solidTwoSided, Shader::kGeometryQueue);
    auto transparent = Make("Custom/SpecularTransparentWithoutCulling", kLitVertex, nullptr,
                            kSpecularFragment, transparentTwoSided, Shader::kTransparentQueue);
    // The loop copies shared pointers, not shaders, so the defaults land on the two shaders made
    // above.
    for (const auto& shader : {specular, transparent}) {
        // The exponent sets how tight the highlight is: where the cosine between normal and half
        // vector is 0.9, 0.9 to the power 32 is about 0.034, and the strength of 0.25 brings it to
        // about 0.009. At a cosine of 1 the highlight adds a quarter of the light colour.
        shader->defaults().SetFloat("_Shininess", 32.0F);
        shader->defaults().SetFloat("_SpecularStrength", 0.25F);
        // The program tests these four switches for exactly 1, so any other value leaves the
        // feature off.
        shader->defaults().SetInt("UseUvTexture", 0);
        shader->defaults().SetInt("UseCubeProjectionTexture", 0);
        shader->defaults().SetInt("UseSphericalProjectionTexture", 0);
        shader->defaults().SetInt("RenderHeightMap", 0);
        // Identity leaves the world position as it is, so the projections are centred on the world
        // origin until a material supplies its own matrix.
        shader->defaults().SetMatrix("_ProjectionMatrix", math::types::Matrix4x4::identity);
    }
    // Of the built-ins only the two specular and the two opaque unlit shaders carry a RenderType;
    // the others offer replacement rendering no such value to match.
    specular->SetTag("RenderType", "Opaque");
    transparent->SetTag("RenderType", "Transparent");

    // Copied from the solid state, so unlike transparentTwoSided it blends without turning depth
    // writes off.
    RenderState lines = solidTwoSided;
    lines.blend = true;
    auto thickLines = Make("Lines/Color Multi", VertexColorVertexProgram, kLineGeometry, kLineFragment, lines,
                           Shader::kTransparentQueue);
    // The width in pixels. The geometry program moves each end by thickness / size to both sides
    // in a space 2 units wide: 2 / 800 = 0.0025 on an 800 pixel wide target is 1 pixel per side, 2
    // in all. Multiplying by w cancels the later perspective division. Values below 1 draw as 1.
    thickLines->defaults().SetFloat("_Thickness", 2.0F);

    // Helper lines: vertex colours blended over the picture, in the scene's depth or over everything.
    auto blendedLines = Make("Lines/Color Blended", VertexColorVertexProgram, nullptr,
                             VertexColorFragmentProgram, transparentTwoSided, Shader::kTransparentQueue);
    RenderState overlay = transparentTwoSided;
    // The scene's depth no longer rejects these pixels, and depth writes stay off from the
    // transparent state.
    overlay.depthTest = CompareFunction::Always;
    auto overlayLines = Make("Lines/Color Blended Overlay", VertexColorVertexProgram, nullptr,
                             VertexColorFragmentProgram, overlay, Shader::kOverlayQueue);
    // Opaque lines over everything: the same pixels as blended ones of full opacity, without reading the
    // picture under them.
    RenderState overlayOpaque = overlay;
    // Alpha stops mattering for the colour drawn: a line of alpha 0.5 replaces the picture just as
    // one of alpha 1 does.
    overlayOpaque.blend = false;
    auto opaqueOverlayLines = Make("Lines/Color Overlay", VertexColorVertexProgram, nullptr,
                                   VertexColorFragmentProgram, overlayOpaque, Shader::kOverlayQueue);
    // A picture whose colours are already multiplied by their opacity (what Qt paints), over everything.
    RenderState overlayPremultiplied = overlay;
    // Half-opaque white is stored as 0.5 in all four channels; scaling it by its alpha again would
    // darken it to 0.25. Blending itself stays on from overlay.
    overlayPremultiplied.premultiplied = true;
    // The mesh is placed by the usual matrices, while the blit fragment program keeps the
    // premultiplied texels untouched.
    auto overlayPicture = Make("UI/Overlay Picture", kUnlitVertex, nullptr, kBlitFragment,
                               overlayPremultiplied, Shader::kOverlayQueue);

    // The same two programs as the blended lines, but solid and in the geometry queue.
    auto unlitColor = Make("Unlit/Color", VertexColorVertexProgram, nullptr, VertexColorFragmentProgram,
                           solidTwoSided, Shader::kGeometryQueue);
    unlitColor->SetTag("RenderType", "Opaque");
    auto unlitTexture = Make("Unlit/Texture", kUnlitVertex, nullptr, kUnlitTextureFragment, solidTwoSided,
                             Shader::kGeometryQueue);
    unlitTexture->SetTag("RenderType", "Opaque");

    auto pdfProjection = Make("Unlit/PdfProjection", kUnlitVertex, nullptr, kPdfProjectionFragment,
                              transparentTwoSided, Shader::kTransparentQueue);
    // 1 keeps the page's own opacity; 0.25 turns a pixel of alpha 0.8 into 0.2.
    pdfProjection->defaults().SetFloat("_AlphaModifier", 1.0F);

    // Only the atlas's alpha is read: a coverage of 0.5 under a vertex alpha of 0.8 gives 0.4.
    auto text =
        Make("UI/Text", kUnlitVertex, nullptr, kTextFragment, transparentTwoSided, Shader::kTransparentQueue);

    // Starts from a fresh state, not from one of those above, so it inherits no blending from
    // them.
    RenderState blit;
    blit.cull = CullMode::Off;
    blit.depthWrite = false;
    // With depth writes off as well, the full-screen triangle is never rejected by the depth
    // buffer and leaves it unchanged.
    blit.depthTest = CompareFunction::Always;
    // Needs a draw of three vertices: ids 0, 1 and 2 give the corners (0,0), (2,0) and (0,2),
    // which land at (-1,-1), (3,-1) and (-1,3). The part inside the viewport has uv from 0 to 1.
    auto blitCopy =
        Make("Hidden/BlitCopy", kBlitVertex, nullptr, kBlitFragment, blit, Shader::kGeometryQueue);
    // Half-opaque red shows (0.5, 0, 0) over black and (1, 0.5, 0.5) over white. The mean
    // difference of 0.5 gives alpha 0.5, and black / alpha gives back (1, 0, 0). Alpha 0 is
    // handled apart to avoid dividing by zero.
    auto alphaCalculate = Make("Hidden/AlphaCalculate", kBlitVertex, nullptr, kAlphaCalculateFragment, blit,
                               Shader::kGeometryQueue);

    // Vertex-coloured and textured flat things draw the same in a combined mesh.
    for (const auto& shader : {blendedLines, overlayLines, unlitColor, unlitTexture, text}) {
        // A built-in left out of this list carries no such tag, so a new flat shader has to be
        // added here to get it.
        shader->SetTag(CombinedDraws::TagName, CombinedDraws::PlainTag);
    }

    // A shader made above but missing from this list cannot be found by name.
    for (const auto& shader :
         {specular, transparent, thickLines, blendedLines, overlayLines, opaqueOverlayLines, overlayPicture,
          unlitColor, unlitTexture, pdfProjection, text, blitCopy, alphaCalculate}) {
        // emplace keeps an existing entry, so of two built-ins with the same name the first in the
        // list would stay.
        library.shaders.emplace(shader->name(), shader);
    }
}

Library& TheLibrary() {
    static Library library;
    std::lock_guard guard(library.lock);
    if (!library.builtInsAdded) {
        library.builtInsAdded = true;
        AddBuiltIns(library);
    }
    // The guard ends here, which is why each caller takes the lock itself before touching the map.
    return library;
}

}  // namespace

// Code that already holds a replaced shader keeps the old one alive; only later lookups see the
// new one.
void ShaderLibrary::Register(std::shared_ptr<Shader> shader) {
    if (!shader) {
        throw base::ArgumentNullError("shader");
    }
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    // std::move is only a cast here: the pointer is emptied inside the assignment, after
    // operator[] has used the name. If the map held the last reference to a replaced shader, its
    // destructor runs under the lock.
    library.shaders[shader->name()] = std::move(shader);
}

// Sets no defaults and no geometry program, unlike Make. The returned pointer is the stored
// shader, so defaults and tags set through it apply to later lookups too.
std::shared_ptr<Shader> ShaderLibrary::Register(std::string name, std::string vertex, std::string fragment,
                                                RenderState state, std::int32_t renderQueue) {
    ShaderPass pass;
    pass.source.name = name;
    pass.source.vertex = std::move(vertex);
    pass.source.fragment = std::move(fragment);
    pass.state = state;
    auto shader =
        std::make_shared<Shader>(std::move(name), std::vector<ShaderPass>{std::move(pass)}, renderQueue);
    // Passes a copy of the pointer so that one remains to return.
    Register(shader);
    return shader;
}

// The pointer is copied under the lock, so the result stays valid even if another thread replaces
// the entry right after.
std::shared_ptr<Shader> ShaderLibrary::Find(std::string_view name) {
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    const auto found = library.shaders.find(name);
    return found == library.shaders.end() ? nullptr : found->second;
}

// Takes no lock itself; Find has released it by the time the error is built.
std::shared_ptr<Shader> ShaderLibrary::Get(std::string_view name) {
    auto shader = Find(name);
    if (!shader) {
        throw base::KeyNotFoundError("Shader '" + std::string(name) + "' is not in the shader library.");
    }
    return shader;
}

// Returns a snapshot in sorted order, "Custom/..." before "Hidden/..." before "Lines/...". Copying
// under the lock keeps a concurrent Register from changing the map during the walk.
std::vector<std::string> ShaderLibrary::names() {
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    std::vector<std::string> names;
    for (const auto& [name, shader] : library.shaders) {
        names.push_back(name);
    }
    return names;
}

}  // namespace qzr::engine
