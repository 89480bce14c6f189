#include "model/render/SkyAssets.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Color.h"
#include "math/types/Matrix4x4.h"

namespace qzr::model::render {

namespace {

using math::types::Color;
using math::types::Color32;

// One triangle over the viewport; each pixel's view ray comes from the camera's matrices. Points on the
// near and on the far plane are affine in the viewport position, so their difference interpolates exactly.
constexpr const char* kSkyCorner = R"(
uniform mat4 _MatrixVP;
out vec3 skyRay;
void SkyCorner() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vec2 ndc = corner * 2.0 - 1.0;
    mat4 inverseViewProjection = inverse(_MatrixVP);
    vec4 nearPoint = inverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    skyRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

constexpr const char* kSkyVertex = R"(
void main() {
    SkyCorner();
}
)";

// Light that crosses more air (near the horizon, in a thick atmosphere) has lost more of its blue, so the
// horizon and a low sun turn warm; the exposure scales it all and goes to zero at night. What depends only
// on the sun and the material (the sun's colour, the zenith and the horizon) is worked out once a corner
// and handed on unchanged to every pixel, which then does only what depends on its own direction.
constexpr const char* kGpsSkyVertex = R"(
uniform vec4 _MainLightDirection;
uniform vec4 _SkyTint;
uniform float _AtmosphereThickness;
flat out vec3 sun;
flat out vec3 sunColour;
flat out vec3 zenith;
flat out vec3 horizon;
void main() {
    SkyCorner();
    sun = normalize(_MainLightDirection.xyz);
    float thickness = max(_AtmosphereThickness, 0.0);
    sunColour = exp(-thickness * vec3(0.1, 0.3, 0.8) / (max(sun.y, 0.0) + 0.05));
    zenith = _SkyTint.rgb * vec3(0.3, 0.5, 0.95);
    horizon = vec3(0.7, 0.8, 1.0) * sunColour;
}
)";

constexpr const char* kGpsSkyFragment = R"(
in vec3 skyRay;
flat in vec3 sun;
flat in vec3 sunColour;
flat in vec3 zenith;
flat in vec3 horizon;
uniform vec4 _GroundColor;
uniform float _Exposure;
out vec4 fragColor;
void main() {
    vec3 direction = normalize(skyRay);
    float up = max(direction.y, 0.0);
    vec3 sky = mix(horizon, zenith, pow(up, 0.4));
    float towardsSun = max(dot(direction, sun), 0.0);
    sky += sunColour * (0.6 * pow(towardsSun, 12.0) + 6.0 * smoothstep(0.9996, 0.9999, towardsSun));
    vec3 ground = mix(horizon, _GroundColor.rgb, clamp(-direction.y * 20.0, 0.0, 1.0));
    vec3 colour = direction.y >= 0.0 ? sky : ground;
    fragColor = vec4(clamp(colour * _Exposure, 0.0, 1.0), 1.0);
}
)";

constexpr const char* kSolidSkyFragment = R"(
in vec3 skyRay;
uniform vec4 _SkyTint;
uniform vec4 _GroundColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(skyRay.y >= 0.0 ? _SkyTint.rgb : _GroundColor.rgb, 1.0);
}
)";

// The dome's corners are directions: drawn round the camera, turned with its view only, on the far plane.
constexpr const char* kDomeVertex = R"(
layout(location = 0) in vec3 inPosition;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
uniform mat4 _ProjectionMatrix;
out vec3 worldDirection;
out vec3 domeDirection;
void main() {
    worldDirection = inPosition;
    domeDirection = transpose(mat3(_ProjectionMatrix)) * inPosition;
    vec4 clip = _MatrixP * vec4(mat3(_MatrixV) * inPosition, 1.0);
    gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);
}
)";

constexpr const char* kNoise = R"(
float hash(vec3 p) {
    p = fract(p * vec3(443.897, 441.423, 437.195));
    p += dot(p, p.yzx + 19.19);
    return fract((p.x + p.y) * p.z);
}
)";

// A star where the dome's direction passes close to the random point of one of a few cells of a grid.
constexpr const char* kNightSkyFragment = R"(
in vec3 worldDirection;
in vec3 domeDirection;
uniform float _Alpha;
out vec4 fragColor;
void main() {
    // By day the dome costs one comparison a pixel.
    if (_Alpha <= 0.0 || worldDirection.y < -0.02) {
        discard;
    }
    vec3 p = normalize(domeDirection) * 90.0;
    vec3 cell = floor(p);
    float star = 0.0;
    if (hash(cell) > 0.9) {
        vec3 centre = cell + vec3(hash(cell + 1.7), hash(cell + 5.3), hash(cell + 9.1));
        star = smoothstep(0.12, 0.0, distance(p, centre)) * (0.5 + 0.5 * hash(cell + 3.3));
    }
    float aboveHorizon = smoothstep(-0.02, 0.02, normalize(worldDirection).y);
    vec3 colour = vec3(0.01, 0.015, 0.04) + vec3(star);
    fragColor = vec4(colour, clamp(_Alpha, 0.0, 1.0) * aboveHorizon);
}
)";

// The cloud pattern comes from a small tiling noise picture, looked up along the three axes and blended
// by the direction (so it has no seams or poles): a few lookups a pixel, as the layer covers the sky. The
// picture has no smaller levels: neighbouring pixels of a view look up points less than a texel apart
// unless the view is tiny (a view 60° high would have to be fewer than about 200 pixels high: the lookups
// move 192 texels per unit of direction), so a view reads the full-size picture anyway, and the software
// rasteriser no longer works out a level for every lookup.
constexpr const char* kCloudsFragment = R"(
in vec3 worldDirection;
in vec3 domeDirection;
uniform sampler2D _CloudTex;
uniform float _AmbientIntensity;
out vec4 fragColor;
void main() {
    if (worldDirection.y < 0.02) {
        discard;
    }
    vec3 d = normalize(domeDirection);
    vec3 squares = d * d;
    vec3 weights = squares * squares;  // |d| to the fourth
    weights /= weights.x + weights.y + weights.z;
    float n = texture(_CloudTex, d.yz * 1.5).r * weights.x + texture(_CloudTex, d.xz * 1.5).r * weights.y +
              texture(_CloudTex, d.xy * 1.5).r * weights.z;
    float cover = smoothstep(0.5, 0.75, n);
    float aboveHorizon = smoothstep(0.02, 0.2, normalize(worldDirection).y);
    float light = clamp(_AmbientIntensity, 0.0, 1.0);
    fragColor = vec4(vec3(0.95) * light, 0.7 * cover * aboveHorizon);
}
)";

// Value noise that tiles: octaves of 4, 8 and 16 cells across, each cell corner a fixed random value.
std::shared_ptr<engine::Texture2D> CloudTexture() {
    constexpr std::int32_t kSize = 128;
    auto corner = [](std::uint32_t x, std::uint32_t y, std::uint32_t octave) {
        std::uint32_t h = x * 374761393U + y * 668265263U + octave * 2246822519U;
        h = (h ^ (h >> 13U)) * 1274126177U;
        return static_cast<float>((h ^ (h >> 16U)) & 0xFFFFU) / 65535.0F;
    };
    std::vector<Color32> pixels(static_cast<std::size_t>(kSize) * kSize);
    for (std::int32_t y = 0; y < kSize; ++y) {
        for (std::int32_t x = 0; x < kSize; ++x) {
            float value = 0.0F;
            float amplitude = 0.57F;
            for (std::uint32_t octave = 0, cells = 4; octave < 3; ++octave, cells *= 2, amplitude *= 0.5F) {
                const float fx = static_cast<float>(x) * static_cast<float>(cells) / kSize;
                const float fy = static_cast<float>(y) * static_cast<float>(cells) / kSize;
                const auto x0 = static_cast<std::uint32_t>(fx);
                const auto y0 = static_cast<std::uint32_t>(fy);
                const std::uint32_t x1 = (x0 + 1) % cells;
                const std::uint32_t y1 = (y0 + 1) % cells;
                float tx = fx - static_cast<float>(x0);
                float ty = fy - static_cast<float>(y0);
                tx = tx * tx * (3.0F - 2.0F * tx);
                ty = ty * ty * (3.0F - 2.0F * ty);
                const float top =
                    corner(x0, y0, octave) + (corner(x1, y0, octave) - corner(x0, y0, octave)) * tx;
                const float bottom =
                    corner(x0, y1, octave) + (corner(x1, y1, octave) - corner(x0, y1, octave)) * tx;
                value += amplitude * (top + (bottom - top) * ty);
            }
            const auto level = static_cast<std::uint8_t>(std::clamp(value, 0.0F, 1.0F) * 255.0F);
            pixels[static_cast<std::size_t>(y) * kSize + x] = Color32(level, level, level, 255);
        }
    }
    auto texture = std::make_shared<engine::Texture2D>(kSize, kSize, false);
    texture->setWrapMode(engine::TextureWrapMode::Repeat);
    texture->SetPixels32(pixels);
    texture->Apply();
    return texture;
}

constexpr std::int32_t kNightSkyQueue = 2600;
constexpr std::int32_t kCloudsQueue = 2700;
// The dome's own box must never be culled: it stands round every camera there can be.
constexpr float kDomeScale = 1.0e6F;

void RegisterShaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RenderState sky;
        sky.cull = engine::CullMode::Off;
        sky.depthWrite = false;
        sky.depthTest = engine::CompareFunction::Always;
        const std::string corner = kSkyCorner;
        auto gps =
            engine::ShaderLibrary::Register("Skybox/GPS", corner + kGpsSkyVertex, kGpsSkyFragment, sky, 1000);
        gps->defaults().SetColor("_SkyTint", Color(1.0F, 1.0F, 1.0F, 1.0F));
        gps->defaults().SetColor("_GroundColor", Color(0.37F, 0.35F, 0.34F, 1.0F));
        gps->defaults().SetFloat("_Exposure", 1.2F);
        gps->defaults().SetFloat("_AtmosphereThickness", 0.5F);
        auto solid = engine::ShaderLibrary::Register("Skybox/SolidColors", corner + kSkyVertex,
                                                     kSolidSkyFragment, sky, 1000);
        solid->defaults().SetColor("_SkyTint", Color(0.192F, 0.302F, 0.475F, 1.0F));
        solid->defaults().SetColor("_GroundColor", Color(0.192F, 0.302F, 0.475F, 1.0F));

        engine::RenderState dome = sky;
        dome.blend = true;
        dome.depthTest = engine::CompareFunction::LessEqual;
        const std::string noise = kNoise;
        auto night = engine::ShaderLibrary::Register("Skybox/NightSky", kDomeVertex,
                                                     noise + kNightSkyFragment, dome, kNightSkyQueue);
        night->defaults().SetFloat("_Alpha", 0.0F);
        night->defaults().SetMatrix("_ProjectionMatrix", math::types::Matrix4x4::identity);
        auto clouds = engine::ShaderLibrary::Register("Skybox/Clouds", kDomeVertex, kCloudsFragment, dome,
                                                      kCloudsQueue);
        clouds->defaults().SetMatrix("_ProjectionMatrix", math::types::Matrix4x4::identity);
    });
}

std::shared_ptr<engine::Mesh> DomeMesh() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        auto cube = std::make_shared<engine::Mesh>("Sky dome");
        cube->SetVertices({{-1, -1, -1},
                           {1, -1, -1},
                           {1, 1, -1},
                           {-1, 1, -1},
                           {-1, -1, 1},
                           {1, -1, 1},
                           {1, 1, 1},
                           {-1, 1, 1}});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                        3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
        cube->SetTriangles(indices);
        return cube;
    }();
    return mesh;
}

engine::SceneObject* CreateDome(const char* name, const char* shader) {
    RegisterShaders();
    engine::SceneObject* object = engine::SceneObject::Create(name);
    object->setLayer(engine::LayerMask::Skybox);
    object->transform().setLocalScale({kDomeScale, kDomeScale, kDomeScale});
    object->AddComponent<engine::MeshFilter>()->setSharedMesh(DomeMesh());
    object->AddComponent<engine::MeshRenderer>()->setSharedMaterial(
        std::make_shared<engine::Material>(shader));
    return object;
}

}  // namespace

std::shared_ptr<engine::Material> SkyAssets::CreateGpsSkyMaterial() {
    RegisterShaders();
    auto material = std::make_shared<engine::Material>("Skybox/GPS");
    // Read back by the GUI colours when they return to the daylight sky.
    material->SetColor("_SkyTint", Color(1.0F, 1.0F, 1.0F, 1.0F));
    material->SetColor("_GroundColor", Color(0.37F, 0.35F, 0.34F, 1.0F));
    return material;
}

std::shared_ptr<engine::Material> SkyAssets::CreateSolidColorsSkyMaterial() {
    RegisterShaders();
    return std::make_shared<engine::Material>("Skybox/SolidColors");
}

engine::SceneObject* SkyAssets::CreateNightSky() {
    return CreateDome("NightSky", "Skybox/NightSky");
}

engine::SceneObject* SkyAssets::CreateClouds() {
    engine::SceneObject* clouds = CreateDome("Clouds", "Skybox/Clouds");
    static const std::shared_ptr<engine::Texture2D> pattern = CloudTexture();
    clouds->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetTexture("_CloudTex", pattern);
    return clouds;
}

void SkyAssets::Install() {
    auto& skybox = engine::ResourceLocator::Instance().Skybox;
    if (!skybox.SkyboxGPSMaterial) {
        skybox.SkyboxGPSMaterial = CreateGpsSkyMaterial();
    }
    if (!skybox.SkyboxSolidColorsInstance) {
        skybox.SkyboxSolidColorsInstance = CreateSolidColorsSkyMaterial();
    }
    if (engine::SceneObject::Find("NightSky") == nullptr) {
        CreateNightSky();
    }
    if (engine::SceneObject::Find("Clouds") == nullptr) {
        CreateClouds();
    }
}

}  // namespace qzr::model::render
