// The camera of a mapped photo and the projection spheres in the 3D view. One pose estimate from 20 point
// pairs of a synthetic camera (pixels turned into the picture's viewing angles), against OpenCV's solvePnP
// finding the camera from the same 20 pixels; microseconds per estimate. And the frame time with 50
// projection spheres shown around the camera in a 1280 x 720 picture on the headless renderer, against the
// same frame without spheres; milliseconds per frame.

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "FixedGeometryTranslation.h"
#include "HeadlessContext.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/algebra/Matrix4D.h"
#include "tools/ToolsInstaller.h"
#include "tools/projection/CameraPoseGuesser.h"
#include "tools/projection/ProjectionSphereController.h"

namespace {

using qzr::math::Vector2D;
using qzr::math::Vector3D;
using qzr::tools::MappedCoordinates;

constexpr double Degree = std::numbers::pi / 180.0;
constexpr double Focal = 800.0;
constexpr double Cx = 640.0;
constexpr double Cy = 480.0;
const Vector3D Camera{12, -7, 3};
const Vector3D Turn{0.2, -0.1, 1.2};

// 20 model points in front of the camera, their pixels with half a pixel of noise, and the pairs of
// viewing angles the mapping hands to the search.
struct Shot {
    std::vector<cv::Point3d> Model;
    std::vector<cv::Point2d> Pixels;
    std::vector<MappedCoordinates> Pairs;
};

Shot Photograph() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(-0.7, 0.7);
    std::uniform_real_distribution<double> up(-0.5, 0.5);
    std::uniform_real_distribution<double> depth(4.0, 20.0);
    std::normal_distribution<double> jitter(0.0, 0.5);
    const qzr::math::Matrix4D back = qzr::math::Matrix4D{Turn.X, Turn.Y, Turn.Z, 0, 0, 0}.Inverse();
    Shot shot;
    for (int i = 0; i < 20; ++i) {
        const double x = across(random);
        const double y = up(random);
        // Our picture frame looks along X with Z up; OpenCV's along Z with Y down.
        const Vector3D point = Camera + back.Rotate(Vector3D{1.0, -x, -y} * depth(random));
        const double u = Focal * x + Cx + jitter(random);
        const double v = Focal * y + Cy + jitter(random);
        shot.Model.emplace_back(point.X, point.Y, point.Z);
        shot.Pixels.emplace_back(u, v);
        const Vector3D d = Vector3D{1.0, -(u - Cx) / Focal, -(v - Cy) / Focal}.Normalized();
        shot.Pairs.push_back(
            {Vector2D{std::atan2(d.Y, d.X) / Degree, std::acos(d.Z) / Degree - 90.0}, point, point});
    }
    return shot;
}

void BM_PoseEstimateFrom20Pairs(benchmark::State& state) {
    const Shot shot = Photograph();
    // The mapping starts the search where the user stands, a few units from the camera.
    const Vector3D seed = Camera + Vector3D{3, -2, 1};
    Vector3D found;
    for (auto _ : state) {
        qzr::tools::CameraPoseGuesser guesser(shot.Pairs);
        found = guesser.Guess(seed).Translation();
        benchmark::DoNotOptimize(found);
    }
    state.counters["us_per_estimate"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("camera found " + std::to_string((found - Camera).Magnitude()) + " units off");
}

void BM_SolvePnPFrom20Pairs(benchmark::State& state) {
    const Shot shot = Photograph();
    const cv::Matx33d k(Focal, 0, Cx, 0, Focal, Cy, 0, 0, 1);
    cv::Mat rvec;
    cv::Mat tvec;
    for (auto _ : state) {
        cv::solvePnP(shot.Model, shot.Pixels, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_ITERATIVE);
        benchmark::DoNotOptimize(tvec.data);
    }
    state.counters["us_per_estimate"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Finish(qzr::engine::RenderTexture& target) {
    std::uint8_t pixel[4];
    target.Read(*qzr::engine::GraphicsDevice::current(), qzr::engine::IntRect{0, 0, 1, 1}, pixel);
}

// One frame's median in milliseconds over the benchmark's runs, with `spheres` projection spheres shown.
void FrameWithSpheres(benchmark::State& state, int spheres) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    using namespace qzr;
    // The spheres place themselves through the model's coordinates, as they would in a loaded plant.
    const bench::ScopedGeometryTranslation translation;
    engine::Scene scene;
    auto picture = std::make_shared<engine::RenderTexture>(1280, 720, 24, 4);
    auto* camera = engine::SceneObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->setTargetTexture(picture);
    camera->setEnabled(false);
    camera->setNearClipPlane(0.1F);
    engine::SceneObject* management = engine::SceneObject::Create("ManagementObject");
    auto* controller = management->AddComponent<tools::ProjectionSphereController>(
        nullptr, nullptr, nullptr, tools::ProgramProjectionSphereServices());
    controller->EnableSpheres(true);
    // A ring of panorama spheres 2 to 12 units around the camera, every one in view.
    for (int i = 0; i < spheres; ++i) {
        model::SerializationModel::Panorama panorama;
        panorama.ViewType = model::SerializationModel::ViewType::Three60Degree;
        panorama.Name = "P" + std::to_string(i);
        auto* sphere = controller->AddProjectionSphere(panorama);
        const float angle = static_cast<float>(i) * 0.11F - 2.7F;
        const float distance = 2.0F + static_cast<float>(i % 10);
        sphere->transform().setPosition({distance * std::sin(angle * 0.3F), 0.2F * static_cast<float>(i % 5),
                                         distance * std::cos(angle * 0.3F)});
    }
    double total = 0;
    std::int64_t frames = 0;
    camera->Render();
    Finish(*picture);
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        camera->Render();
        Finish(*picture);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        ++frames;
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(frames);
    state.counters["spheres"] = spheres;
}

void BM_FrameWith50ProjectionSpheres(benchmark::State& state) {
    FrameWithSpheres(state, 50);
}

void BM_FrameWithoutSpheres(benchmark::State& state) {
    FrameWithSpheres(state, 0);
}

}  // namespace

BENCHMARK(BM_PoseEstimateFrom20Pairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolvePnPFrom20Pairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWith50ProjectionSpheres)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FrameWithoutSpheres)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
