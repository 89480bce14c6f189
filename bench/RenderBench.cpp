// Speed of the render path on the headless OpenGL context: frames per second of a scene of 1,000,000
// triangles in 100 meshes drawn by one camera into a 1280 × 720 render texture, and the cost of a frame
// that renders nothing and of one whose camera only clears; draws per second of 10,000 small meshes that
// each override a few material values, and the binding of one such draw's values by name and by id.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "HeadlessContext.h"
#include "engine/Application.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "testing/core/TestClock.h"

namespace {

using namespace qzr::engine;
using qzr::math::types::Color32;
using qzr::math::types::Vector3;

// A wavy grid of columns × rows quads: 2 × columns × rows triangles with normals and colours.
std::shared_ptr<Mesh> Grid(int columns, int rows) {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Color32> colors;
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            const float u = static_cast<float>(x) / columns;
            const float v = static_cast<float>(y) / rows;
            positions.emplace_back(u, v, 0.05F * ((x + y) % 2));
            normals.emplace_back(0.0F, 0.0F, -1.0F);
            colors.emplace_back(static_cast<std::uint8_t>(255 * u), static_cast<std::uint8_t>(255 * v), 128,
                                255);
        }
    }
    std::vector<std::int32_t> indices;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x;
            const int b = a + columns + 1;
            indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    auto mesh = std::make_shared<Mesh>("Grid");
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors32(std::move(colors));
    mesh->SetTriangles(indices);
    return mesh;
}

Camera* MakeCamera(std::shared_ptr<RenderTexture> target) {
    SceneObject* eye = SceneObject::Create("Camera");
    eye->transform().setPosition({5.0F, 5.0F, -12.0F});
    auto* camera = eye->AddComponent<Camera>();
    camera->setTargetTexture(std::move(target));
    camera->setClearFlags(CameraClearFlags::SolidColor);
    return camera;
}

bool HasContext(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return false;
    }
    return true;
}

// The material of the scenes, and the light it is lit by.
std::shared_ptr<Material> LitMaterial() {
    SceneObject::Create("Sun")->AddComponent<Light>();
    return std::make_shared<Material>("Custom/SpecularWithoutCulling");
}

void BM_MillionTrianglesIn100Meshes(benchmark::State& state) {
    if (!HasContext(state)) {
        return;
    }
    Scene scene;
    auto material = LitMaterial();
    for (int i = 0; i < 100; ++i) {
        SceneObject* object = SceneObject::Create("Grid");
        object->transform().setPosition({static_cast<float>(i % 10), static_cast<float>(i / 10), 0.0F});
        object->AddComponent<MeshFilter>()->setSharedMesh(Grid(100, 50));  // 10,000 triangles
        object->AddComponent<MeshRenderer>()->setSharedMaterial(material);
    }
    Camera* camera = MakeCamera(std::make_shared<RenderTexture>(1280, 720, 24));
    camera->setEnabled(false);
    camera->Render();  // uploads the meshes
    for (auto _ : state) {
        camera->Render();
        qzr::benchsupport::HeadlessContext()->device()->Finish();
    }
    state.counters["triangles"] = 1'000'000;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MillionTrianglesIn100Meshes)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 quads of one material, each renderer overriding its colour and two more values: the cost is the
// per-draw path (binding values, the object matrices, the draw call), not the pixels.
void BM_TenThousandSmallMeshes(benchmark::State& state) {
    if (!HasContext(state)) {
        return;
    }
    Scene scene;
    auto material = LitMaterial();
    constexpr int kMeshes = 10'000;
    auto quad = Grid(1, 1);
    for (int i = 0; i < kMeshes; ++i) {
        SceneObject* object = SceneObject::Create("Quad");
        object->transform().setPosition(
            {static_cast<float>(i % 100) * 0.1F, static_cast<float>(i / 100) * 0.1F, 0.0F});
        object->AddComponent<MeshFilter>()->setSharedMesh(quad);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->setSharedMaterial(material);
        MaterialPropertyBlock values;
        values.SetColor("_Color", {static_cast<float>(i % 7) / 7.0F, 0.5F, 0.5F, 1.0F});
        values.SetFloat("_Shininess", 0.1F * static_cast<float>(i % 5));
        values.SetFloat("_SpecularStrength", 0.2F);
        renderer->SetPropertyBlock(values);
    }
    Camera* camera = MakeCamera(std::make_shared<RenderTexture>(256, 256, 24));
    camera->setEnabled(false);
    camera->Render();  // uploads the mesh
    for (auto _ : state) {
        camera->Render();
        qzr::benchsupport::HeadlessContext()->device()->Finish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMeshes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TenThousandSmallMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The binding of one small draw's values on the OpenGL device (the camera's eight, the object matrix and
// three material values), without drawing: by name, looked up on each call, against by the ids the
// renderer resolves once. Argument 0 binds by name, 1 by id.
void BM_BindValuesOfADraw(benchmark::State& state) {
    if (!HasContext(state)) {
        return;
    }
    const bool byId = state.range(0) != 0;
    GraphicsDevice& device = *qzr::benchsupport::HeadlessContext()->device();
    auto material = std::make_shared<Material>("Custom/SpecularWithoutCulling");
    device.UseProgram(material->shader()->Program(device, 0));
    const char* names[] = {"_MatrixV",        "_MatrixP",
                           "_MatrixVP",       "_WorldSpaceCameraPos",
                           "_ScreenParams",   "_MainLightDirection",
                           "_MainLightColor", "_AmbientColor",
                           "_ObjectToWorld",  "_Color",
                           "_Shininess",      "_SpecularStrength"};
    std::vector<PropertyId> ids;
    for (const char* name : names) {
        ids.push_back(ShaderPropertyId(name));
    }
    const auto matrix = qzr::math::types::Matrix4x4::identity;
    const qzr::math::types::Vector4 vector(0.5F, 0.5F, 0.5F, 1.0F);
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const ShaderValue value = i < 3 || i == 8 ? ShaderValue(matrix)
                                      : i < 10        ? ShaderValue(vector)
                                                      : ShaderValue(0.5F);
            if (byId) {
                device.BindValue(ids[i], value);
            } else {
                device.BindValue(names[i], value);
            }
        }
    }
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BindValuesOfADraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameWithoutRendering(benchmark::State& state) {
    qzr::testing::TestClock clock;
    Scene scene;
    SceneRenderer::Install();
    for (auto _ : state) {
        Application::Frame(nullptr);
    }
    Application::setRenderer(nullptr);
}
BENCHMARK(BM_FrameWithoutRendering);

void BM_FrameWithAClearingCamera(benchmark::State& state) {
    if (!HasContext(state)) {
        return;
    }
    qzr::testing::TestClock clock;
    Scene scene;
    SceneRenderer::Install();
    MakeCamera(std::make_shared<RenderTexture>(1280, 720, 24));
    for (auto _ : state) {
        Application::Frame(nullptr);
        qzr::benchsupport::HeadlessContext()->device()->Finish();
    }
    Application::setRenderer(nullptr);
}
BENCHMARK(BM_FrameWithAClearingCamera)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
