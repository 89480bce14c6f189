#include "output/drawings/ObjectRendering.h"

#include "base/Errors.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "output/drawings/EdgeDetector.h"

namespace qzr::output::drawings {

namespace {

using math::types::Color;
using math::types::Color32;

// The layer the drawing camera draws alone.
constexpr std::int32_t kDrawingLayer = 30;

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixVP;
out vec3 viewPosition;
out vec3 viewNormal;
void main() {
    vec4 world = _ObjectToWorld * vec4(inPosition, 1.0);
    viewPosition = (_MatrixV * world).xyz;
    viewNormal = mat3(_MatrixV) * mat3(_ObjectToWorld) * inNormal;
    gl_Position = _MatrixVP * world;
}
)";

constexpr const char* kObjectIdFragment = R"(
in vec3 viewPosition;
in vec3 viewNormal;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
)";

// v in [0, 1] from the near to the far clip distance, as r + g / 255 + b / 255² + a / 255³.
constexpr const char* kDepthFragment = R"(
in vec3 viewPosition;
in vec3 viewNormal;
uniform float _DrawingNear;
uniform float _DrawingFar;
out vec4 fragColor;
void main() {
    float v = clamp((-viewPosition.z - _DrawingNear) / (_DrawingFar - _DrawingNear), 0.0, 1.0);
    vec4 digits = vec4(0.0);
    float rest = v;
    for (int i = 0; i < 4; ++i) {
        float digit = i < 3 ? floor(rest * 255.0) : floor(rest * 255.0 + 0.5);
        digit = clamp(digit, 0.0, 255.0);
        digits[i] = digit / 255.0;
        rest = rest * 255.0 - digit;
    }
    fragColor = digits;
}
)";

// The view-space normal, turned towards the camera, in stereographic packing.
constexpr const char* kNormalFragment = R"(
in vec3 viewPosition;
in vec3 viewNormal;
out vec4 fragColor;
void main() {
    vec3 n = normalize(viewNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    if (n.z < 0.0) {
        n = -n;
    }
    const float scale = 1.7777;
    vec2 encoded = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
    fragColor = vec4(encoded, 0.0, 1.0);
}
)";

Color ToColor(const Color32& c) {
    return {c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F};
}

}  // namespace

const ObjectRendering::Shaders& ObjectRendering::DrawingShaders() {
    static const Shaders shaders = [] {
        engine::RenderState state;
        state.cull = engine::CullMode::Off;
        return Shaders{
            engine::ShaderLibrary::Register("Hidden/DrawingObjectId", kVertex, kObjectIdFragment, state),
            engine::ShaderLibrary::Register("Hidden/DrawingDepth", kVertex, kDepthFragment, state),
            engine::ShaderLibrary::Register("Hidden/DrawingNormal", kVertex, kNormalFragment, state)};
    }();
    return shaders;
}

ObjectRendering::ObjectRendering(std::vector<std::vector<ObjectMesh>> objects)
    : _objects(std::move(objects)) {
    if (_objects.empty()) {
        throw base::ArgumentError("objects must not be empty");
    }
    _colors.reserve(_objects.size());
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        _colors.push_back(
            PixelInfo::ConvertIdToColor(static_cast<std::uint32_t>(std::min<std::size_t>(i, 0xFFFFFFFFu))));
    }
}

Grid<Color32> ObjectRendering::RenderPass(const std::shared_ptr<engine::Shader>& shader,
                                          const DrawingCamera& view) const {
    auto target = std::make_shared<engine::RenderTexture>(view.Width, view.Height, 24);
    engine::SceneObject* holder = engine::SceneObject::Create("Drawing Camera");
    struct Destroy {
        engine::SceneObject* object;
        ~Destroy() { engine::DestroyImmediate(object); }
    } destroy{holder};
    holder->transform().setPosition(view.Position);
    holder->transform().setRotation(view.Rotation);
    auto* camera = holder->AddComponent<engine::Camera>();
    camera->setEnabled(false);
    camera->setOrthographic(true);
    camera->setOrthographicSize(view.OrthographicHeight * 0.5F);
    camera->setNearClipPlane(view.NearClipPlane);
    camera->setFarClipPlane(view.FarClipPlane);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    // Black is "no object"; in the depth picture the empty background lies on the far plane.
    camera->setBackgroundColor(shader == DrawingShaders().Depth ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0));
    camera->setCullingMask(1 << kDrawingLayer);
    camera->setTargetTexture(target);

    auto material = std::make_shared<engine::Material>(shader);
    material->SetFloat("_DrawingNear", view.NearClipPlane);
    material->SetFloat("_DrawingFar", view.FarClipPlane);
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        auto properties = std::make_shared<engine::MaterialPropertyBlock>();
        properties->SetColor("_Color", ToColor(_colors[i]));
        for (const ObjectMesh& mesh : _objects[i]) {
            if (mesh.Mesh != nullptr) {
                engine::Graphics::DrawMesh(mesh.Mesh, mesh.Matrix, material, kDrawingLayer, camera, 0,
                                           properties);
            }
        }
    }
    camera->Render();

    std::vector<Color32> pixels(static_cast<std::size_t>(view.Width) * view.Height);
    target->Read(*engine::GraphicsDevice::current(), engine::IntRect{0, 0, view.Width, view.Height},
                 reinterpret_cast<std::uint8_t*>(pixels.data()));
    Grid<Color32> picture(view.Width, view.Height);
    for (int y = 0; y < view.Height; ++y) {
        const Color32* row = pixels.data() + static_cast<std::size_t>(view.Height - 1 - y) * view.Width;
        std::copy(row, row + view.Width,
                  picture.Values().begin() + static_cast<std::ptrdiff_t>(y) * view.Width);
    }
    return picture;
}

Grid<std::uint32_t> ObjectRendering::RenderEdges(const DrawingCamera& camera) const {
    const Shaders& shaders = DrawingShaders();
    const Grid<std::uint32_t> ids = CreateIdMap(RenderPass(shaders.ObjectId, camera));
    const Grid<float> depths =
        CreateDepthMap(RenderPass(shaders.Depth, camera), camera.NearClipPlane, camera.FarClipPlane, false);
    const Grid<math::types::Vector3> normals = CreateNormalMap(RenderPass(shaders.Normal, camera));
    return EdgeDetector(ids, depths, normals, camera.FarClipPlane, camera.DistancePerPixel).Detect();
}

core::Routine ObjectRendering::Render(std::function<void(Grid<std::uint32_t>)> resultAction,
                                      DrawingCamera camera,
                                      std::shared_ptr<core::CancellationToken> cancellationToken) const {
    const Shaders& shaders = DrawingShaders();
    const auto cancelled = [&] { return cancellationToken != nullptr && cancellationToken->Cancel.load(); };
    if (cancelled()) {
        co_return;
    }
    const Grid<std::uint32_t> ids = CreateIdMap(RenderPass(shaders.ObjectId, camera));
    co_yield nullptr;
    if (cancelled()) {
        co_return;
    }
    const Grid<float> depths =
        CreateDepthMap(RenderPass(shaders.Depth, camera), camera.NearClipPlane, camera.FarClipPlane, false);
    co_yield nullptr;
    if (cancelled()) {
        co_return;
    }
    const Grid<math::types::Vector3> normals = CreateNormalMap(RenderPass(shaders.Normal, camera));
    co_yield nullptr;
    if (cancelled()) {
        co_return;
    }
    resultAction(EdgeDetector(ids, depths, normals, camera.FarClipPlane, camera.DistancePerPixel).Detect());
}

}  // namespace qzr::output::drawings
