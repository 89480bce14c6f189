// One walk step of a worker on a plant of 1,000,000 objects in the running program (headless OpenGL, the
// start-up of `qzrviewer --offscreen`, streaming at rest): the step the forward key takes in a frame of walk
// mode with collision mode on, from the call until the figure stands on the ground again. It sphere-casts
// the figure's upper body down through the loaded triangles, then casts the ground ray below it. The worker
// stands on a loaded model part that a ray cast down onto it meets (a level surface where there is one),
// where its step is free of the model, and walks a tenth of a unit forward and back; the figure is the
// median over the steps after the first hundred (which build the colliders they meet), printed beside the
// same step without the collision test.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "StartSceneBench.h"
#include "engine/scene/Transform.h"
#include "interaction/picking/RaycastManager.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarInputController.h"
#include "tools/walking/AvatarSelection.h"

namespace {

using namespace qzr;
using bench::Clock;
using bench::Ms;

constexpr auto kTimeout = std::chrono::seconds(900);
constexpr int kWarmUp = 100;
constexpr int kSteps = 400;

struct Figures {
    double collisionMs = -1;
    double plainMs = -1;
    long frames = 0;
    // The figure stands on a surface of the plant, this far above the surface the ray met.
    bool grounded = false;
    float height = 0.0F;
    // A place was found where the step forward and back is free of the model.
    bool freeSpot = false;
    // The timed steps with collision that moved the figure (a refused step only runs the test).
    int movedSteps = 0;
};
Figures& Result() {
    static Figures figures;
    return figures;
}

double MedianStep(tools::AvatarInputController& input, const tools::AvatarSelection& figure, bool collision) {
    input.CollisionModeActive = collision;
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kSteps; ++i) {
        const auto start = Clock::now();
        const math::types::Vector3 before = figure.transform().position();
        input.MoveAvatar({0.0F, i % 2 == 0 ? 0.1F : -0.1F}, true);
        if (i >= kWarmUp) {
            times.push_back(Ms(Clock::now() - start));
            if (collision && figure.transform().position() != before) {
                ++Result().movedSteps;
            }
        }
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void BM_WalkStepWithCollisionOnAMillionObjects(benchmark::State& state) {
    // The package is removed at the end unless QZR_BENCH_KEEP=1 keeps it for later runs.
    const testing::SamplePlant plant = testing::SamplePlant::Build(bench::PlantSize());
    const std::filesystem::path folder = bench::PackageOf(plant, "qzr-walk-bench");
    const auto context = bench::HeadlessContext();
    if (!context) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    if (!bench::StartProgram(folder.string(), kTimeout, Result().frames)) {
        state.SkipWithError("the plant did not load");
        return;
    }
    auto* avatars = core::InstanceLocator::Resolve<tools::AvatarController>();
    auto* input = dynamic_cast<tools::AvatarInputController*>(
        core::InstanceLocator::Resolve<interaction::IAvatarInput>());
    if (avatars == nullptr || input == nullptr) {
        state.SkipWithError("no avatars");
        return;
    }
    avatars->ActivatePickup(tools::CharacterType::Worker);
    engine::SceneObject* figure = avatars->TemporaryAvatarObject();
    avatars->OnPointerDown({-1.0F, -1.0F});
    // Where rays cast straight down onto the parts whose meshes are loaded meet them, level surfaces first;
    // hits on the floor, the figure or other scene objects above them are passed over. A ray through the
    // home view of a plant this size meets hardly any loaded part: from there the view loads the biggest
    // few parts, and most rays pass through one or two small ones that are not loaded.
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (meshes == nullptr || elements == nullptr) {
        state.SkipWithError("no meshes");
        return;
    }
    model::elements::ElementStorage& storage = elements->GetThreeDElementStorage();
    std::vector<math::types::Vector3> candidates;
    const auto isPart = [](const interaction::RayHitInfo& hit) {
        return hit.ObjectInfo.ObjectType == interaction::ObjectType::Element ||
               hit.ObjectInfo.ObjectType == interaction::ObjectType::MeshPart;
    };
    // The parts arrive as they stream in: the rays are cast again frame by frame until some meet.
    std::vector<math::types::Vector3> steep;
    const auto castOnLoadedParts = [&] {
        candidates.clear();
        steep.clear();
        constexpr std::size_t kProbes = 200;
        std::size_t probes = 0;
        for (const auto& [part, levels] : meshes->LoadedMeshParts().Drawn()) {
            if (probes == kProbes) {
                break;
            }
            if (levels.empty()) {
                continue;
            }
            ++probes;
            const math::types::Bounds box =
                storage.GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId).Bounds();
            const math::types::Ray ray(box.center + math::types::Vector3::up * (box.extents.y + 1.0F),
                                       math::types::Vector3::down);
            for (const auto& hit : avatars->Raycasts()->Raycast(ray)) {
                if (!isPart(hit)) {
                    continue;
                }
                if (!hit.SurfaceNormal || std::abs(hit.SurfaceNormal->y) > 0.7F) {
                    candidates.push_back(hit.Location);
                } else {
                    steep.push_back(hit.Location);
                }
                break;
            }
        }
        // Level places first; the figure is set on the ground below a steep one.
        candidates.insert(candidates.end(), steep.begin(), steep.end());
        return !candidates.empty();
    };
    if (!bench::RunFrames(castOnLoadedParts, kTimeout, Result().frames)) {
        state.SkipWithError("no loaded part of the plant has a surface to stand on");
        return;
    }
    figure->transform().setPosition(candidates.front() + math::types::Vector3::up * 0.2F);
    avatars->OnPointerUp({-1.0F, -1.0F});
    auto* walker = figure->GetComponent<tools::AvatarSelection>();
    // The first of those places where the figure stands on the part and its step forward and back is free,
    // so that the timed step is a whole step (the collision test, the move and the ground ray), not a
    // refusal.
    std::optional<math::types::Vector3> target;
    for (const math::types::Vector3& candidate : candidates) {
        figure->transform().setPosition(candidate + math::types::Vector3::up * 0.2F);
        avatars->MoveAvatarToGround();
        const math::types::Vector3 forward = figure->transform().forward() * 0.1F;
        if (input->IsValidMovePillarMode(*walker, math::types::Vector3::zero) &&
            input->IsValidMovePillarMode(*walker, forward)) {
            target = candidate;
            break;
        }
    }
    Result().freeSpot = target.has_value();
    if (!target) {
        target = candidates.front();
        figure->transform().setPosition(*target + math::types::Vector3::up * 0.2F);
        avatars->MoveAvatarToGround();
    }
    const math::types::Vector3 at = figure->transform().position();
    Result().grounded =
        avatars
            ->FirstGroundHit(math::types::Ray(at + math::types::Vector3::up, math::types::Vector3::down),
                             *figure)
            .has_value();
    Result().height = at.y - target->y;
    for (auto _ : state) {
        Result().collisionMs = MedianStep(*input, *walker, true);
        Result().plainMs = MedianStep(*input, *walker, false);
    }
    bench::RemoveUnlessKept(folder);
}

BENCHMARK(BM_WalkStepWithCollisionOnAMillionObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = Result();
    std::printf(
        "walk step with collision on %zu objects: %.3f ms (goal <= 2 ms); without collision: %.3f ms\n",
        bench::PlantSize(), f.collisionMs, f.plainMs);
    std::printf(
        "the figure stands on the plant: %s, %.3f above the surface the ray met; free to step: %s; "
        "timed steps that moved: %d of %d\n",
        f.grounded ? "yes" : "no", f.height, f.freeSpot ? "yes" : "no", f.movedSteps, kSteps);
    return 0;
}
