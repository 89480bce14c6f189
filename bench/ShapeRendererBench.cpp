// Procedural parts on the headless OpenGL device (llvmpipe here): instances per second through the shape
// renderer's cull passes and indirect draws, against the same cubes merged by the combiner's wrappers and
// drawn as plain meshes, for 10^4, 10^5 and 10^6 instances; and what the read-back of the draw counts costs
// a frame when it is made in every frame's passes instead of only when someone asks for the counts.
//
// Every frame renders the main camera into a small target and reads one pixel back, so that the GPU's
// work (compute and drawing) is inside the measured time on both paths. Software rendering says nothing
// about a real GPU's speed; the ratio and the read-back's share are what carry over.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/MeshWrapper.h"
#include "model/render/RenderController.h"
#include "model/render/ShapeRenderer.h"
#include "model/streaming/MeshStorage.h"
#include "testing/model/ShapeTestScene.h"

namespace {

using namespace qzr;
using math::types::Color32;
using math::types::Vector3;
using model::streaming::MeshTransform;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 32;

engine::gl::EglHeadlessContext* Context() {
    static std::unique_ptr<engine::gl::EglHeadlessContext> context = [] {
        try {
            return std::make_unique<engine::gl::EglHeadlessContext>();
        } catch (const std::exception&) {
            return std::unique_ptr<engine::gl::EglHeadlessContext>();
        }
    }();
    return context.get();
}

// Instance i on a grid that the camera sees whole: kSide x kSide per layer, layers one behind the other.
MeshTransform Placement(int i) {
    const int x = i % kSide;
    const int y = (i / kSide) % kSide;
    const int z = i / (kSide * kSide);
    return {{static_cast<float>(x - kSide / 2), static_cast<float>(y - kSide / 2), static_cast<float>(z)},
            math::types::Quaternion::identity,
            {1, 1, 1}};
}

Color32 ColorOf(int i) {
    return {static_cast<std::uint8_t>(64 + i % 128), 128, static_cast<std::uint8_t>(200 - i % 100), 255};
}

// One scene with a camera in front of the grid, rendering into a small target.
struct View {
    View() {
        engine::SceneObject* eye = engine::SceneObject::Create("Camera");
        eye->transform().setPosition({0, 0, -40});
        camera = eye->AddComponent<engine::Camera>();
        camera->setEnabled(false);
        camera->setFarClipPlane(100000.0F);
        camera->setTargetTexture(target);
        main.camera = camera;
        preCull = engine::Camera::onPreCull().Subscribe(
            [](engine::Camera& c) { model::render::RenderController::OnCameraPreCull().Invoke(c); });
    }
    ~View() { engine::Camera::onPreCull().Unsubscribe(preCull); }
    // One frame, waited for: rendered and a pixel read back.
    void Frame() {
        camera->Render();
        std::uint8_t pixel[4];
        target->Read(*engine::GraphicsDevice::current(), engine::IntRect{0, 0, 1, 1}, pixel);
    }

    engine::Scene scene;
    std::shared_ptr<engine::RenderTexture> target = std::make_shared<engine::RenderTexture>(128, 128, 24);
    engine::Camera* camera = nullptr;
    testing::FixedMainCamera main;
    core::Event<engine::Camera&>::Token preCull = 0;
};

std::map<int, double> gShapesPerSecond;
std::map<int, double> gCombinedPerSecond;
std::map<int, double> gEveryFrameMs;
std::map<int, double> gOnRequestMs;
std::map<int, double> gReadBackMs;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Seconds per frame over the benchmark's iterations, also reported as instances per second.
double TimeFrames(benchmark::State& state, View& view, int instances) {
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        view.Frame();
        total += Seconds(Clock::now() - start);
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["instances_per_s"] = instances / perFrame;
    return perFrame;
}

void BM_ShapeRendererCullAndDraw(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no EGL device");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const bool everyFrame = state.range(1) == 1;
    View view;
    const model::render::GraphicsClipping clipping;
    auto* renderer = engine::SceneObject::Create("Shapes")->AddComponent<model::render::ShapeRenderer>(
        &view.main, clipping);
    if (!renderer->IsSupported()) {
        state.SkipWithError("the device failed the shape renderer's test");
        return;
    }
    renderer->setDrawCountsReadBack(everyFrame ? model::render::ShapeRenderer::DrawCountsReadBack::EveryFrame
                                               : model::render::ShapeRenderer::DrawCountsReadBack::OnRequest);
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    auto cube = testing::Cube(*storage, 0.8F);
    for (int i = 0; i < n; ++i) {
        renderer->AddMesh(cube, Placement(i), ColorOf(i), 0.0F, 1.0e9F);
    }
    renderer->UpdateBuffers();
    view.Frame();  // compiles the programs
    const double perFrame = TimeFrames(state, view, n);
    (everyFrame ? gEveryFrameMs : gOnRequestMs)[n] = perFrame * 1000.0;
    if (!everyFrame) {
        gShapesPerSecond[n] = n / perFrame;
        // The read-back alone, right after the passes: the wait for the GPU it forces.
        double readBack = 0.0;
        for (int k = 0; k < 3; ++k) {
            renderer->ExecuteComputeShaders(false, view.camera->transform().position());
            const auto start = Clock::now();
            benchmark::DoNotOptimize(renderer->IndirectArgumentsReadback().data());
            readBack += Seconds(Clock::now() - start);
        }
        gReadBackMs[n] = readBack / 3.0 * 1000.0;
    }
}

void BM_CombinerDraw(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no EGL device");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    View view;
    auto resources = std::make_shared<model::render::CombinerResources>();
    resources->Container = engine::SceneObject::Create("MeshWrapperContainer");
    resources->OpaqueMaterial = std::make_shared<engine::Material>("Custom/SpecularWithoutCulling");
    resources->TransparentMaterial =
        std::make_shared<engine::Material>("Custom/SpecularTransparentWithoutCulling");
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    auto cube = testing::Cube(*storage, 0.8F);
    // As many cubes per wrapper as its 65,000 vertices hold.
    const int perWrapper = model::render::MeshWrapper::MaxVertices / 24;
    std::vector<std::unique_ptr<model::render::MeshWrapper>> wrappers;
    for (int first = 0; first < n; first += perWrapper) {
        auto wrapper = std::make_unique<model::render::MeshWrapper>(resources, std::nullopt);
        for (int i = first; i < std::min(n, first + perWrapper); ++i) {
            model::render::ChangeRequest request;
            request.Type = model::render::ChangeRequest::RequestType::SetMeshData;
            request.MeshIdentifier = model::render::CombinedMeshIdentifier::Generate();
            request.MeshData = model::streaming::MeshWithTransform(cube, Placement(i));
            request.Color = ColorOf(i);
            wrapper->AddMesh(request);
        }
        core::RunToCompletion(wrapper->PrepareCommitChanges());
        wrapper->CommitChanges();
        wrappers.push_back(std::move(wrapper));
    }
    view.Frame();
    const double perFrame = TimeFrames(state, view, n);
    gCombinedPerSecond[n] = n / perFrame;
}

BENCHMARK(BM_ShapeRendererCullAndDraw)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CombinerDraw)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [n, shapes] : gShapesPerSecond) {
        const auto combined = gCombinedPerSecond.find(n);
        std::printf("%7d cubes: shape renderer %.3g instances/s", n, shapes);
        if (combined != gCombinedPerSecond.end()) {
            std::printf(", combiner %.3g instances/s, ratio %.2f", combined->second,
                        shapes / combined->second);
        }
        std::printf("\n");
    }
    for (const auto& [n, onRequest] : gOnRequestMs) {
        const auto everyFrame = gEveryFrameMs.find(n);
        if (everyFrame == gEveryFrameMs.end()) {
            continue;
        }
        std::printf(
            "%7d cubes: frame %.2f ms with the draw counts read back every frame, %.2f ms without "
            "(%+.2f ms); the read-back alone waits %.3f ms for the passes\n",
            n, everyFrame->second, onRequest, everyFrame->second - onRequest, gReadBackMs[n]);
    }
    return 0;
}
