#include "model/render/SkyAssets.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Color.h"

namespace qzr::model::render {

namespace {

using math::types::Color;

// One triangle over the viewport; each pixel's view ray comes from the camera's matrices. Points on the
// near and on the far plane are affine in the viewport position, so their difference interpolates exactly.
constexpr const char* kSkyVertex = R"(
uniform mat4 _MatrixVP;
out vec3 skyRay;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vec2 ndc = corner * 2.0 - 1.0;
    mat4 inverseViewProjection = inverse(_MatrixVP);
    vec4 nearPoint = inverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    skyRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// Light that crosses more air (near the horizon, in a thick atmosphere) has lost more of its blue, so the
// horizon and a low sun turn warm; the exposure scales it all and goes to zero at night.
constexpr const char* kGpsSkyFragment = R"(
in vec3 skyRay;
uniform vec4 _MainLightDirection;
uniform vec4 _SkyTint;
uniform vec4 _GroundColor;
uniform float _Exposure;
uniform float _AtmosphereThickness;
out vec4 fragColor;
void main() {
    vec3 direction = normalize(skyRay);
    vec3 sun = normalize(_MainLightDirection.xyz);
    float thickness = max(_AtmosphereThickness, 0.0);
    float up = max(direction.y, 0.0);
    vec3 sunColour = exp(-thickness * vec3(0.1, 0.3, 0.8) / (max(sun.y, 0.0) + 0.05));
    vec3 zenith = _SkyTint.rgb * vec3(0.3, 0.5, 0.95);
    vec3 horizon = vec3(0.7, 0.8, 1.0) * sunColour;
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

constexpr const char* kCloudsFragment = R"(
in vec3 worldDirection;
in vec3 domeDirection;
uniform float _AmbientIntensity;
out vec4 fragColor;
float noise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
void main() {
    vec3 p = normalize(domeDirection) * 4.0;
    float n = 0.5 * noise(p) + 0.25 * noise(p * 2.03) + 0.125 * noise(p * 4.01) + 0.0625 * noise(p * 8.05);
    float cover = smoothstep(0.5, 0.75, n);
    float aboveHorizon = smoothstep(0.02, 0.2, normalize(worldDirection).y);
    float light = clamp(_AmbientIntensity, 0.0, 1.0);
    fragColor = vec4(vec3(0.95) * light, 0.7 * cover * aboveHorizon);
}
)";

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
        auto gps = engine::ShaderLibrary::Register("Skybox/GPS", kSkyVertex, kGpsSkyFragment, sky, 1000);
        gps->defaults().SetColor("_SkyTint", Color(1.0F, 1.0F, 1.0F, 1.0F));
        gps->defaults().SetColor("_GroundColor", Color(0.37F, 0.35F, 0.34F, 1.0F));
        gps->defaults().SetFloat("_Exposure", 1.2F);
        gps->defaults().SetFloat("_AtmosphereThickness", 0.5F);
        auto solid =
            engine::ShaderLibrary::Register("Skybox/SolidColors", kSkyVertex, kSolidSkyFragment, sky, 1000);
        solid->defaults().SetColor("_SkyTint", Color(0.192F, 0.302F, 0.475F, 1.0F));
        solid->defaults().SetColor("_GroundColor", Color(0.192F, 0.302F, 0.475F, 1.0F));

        engine::RenderState dome = sky;
        dome.blend = true;
        dome.depthTest = engine::CompareFunction::LessEqual;
        const std::string noise = kNoise;
        auto night = engine::ShaderLibrary::Register("Skybox/NightSky", kDomeVertex,
                                                     noise + kNightSkyFragment, dome, kNightSkyQueue);
        night->defaults().SetFloat("_Alpha", 0.0F);
        engine::ShaderLibrary::Register("Skybox/Clouds", kDomeVertex, noise + kCloudsFragment, dome,
                                        kCloudsQueue);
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
    return CreateDome("Clouds", "Skybox/Clouds");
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
