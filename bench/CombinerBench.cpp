// The mesh combiner under the load of a large plant, on the null device: adding and removing 100,000 small
// meshes (frames until everything is uploaded or gone, and the longest main-thread frame), and a colour
// change of 100,000 meshes (time until uploaded, longest frame, and the bytes uploaded again). The longest
// frame is printed beside its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/MeshCombiner.h"
#include "model/streaming/MeshStorage.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;

// Both benchmarks and the Plant constructor take their count from here, while the benchmark names
// spell out 100k and stay the same if it changes.
constexpr int kMeshes = 100000;

// A box of 24 vertices and 12 triangles at `offset`.
std::shared_ptr<model::streaming::MeshStorage::Mesh> Box(model::streaming::MeshStorage& storage,
                                                         float offset) {
    auto mesh = model::streaming::MeshStorage::Mesh::Create(storage);
    std::vector<math::types::Vector3> vertices;
    std::vector<std::int32_t> indices;
    // Each face is a unit square in the x-z plane at height y = face, so the six lie stacked at y
    // = 0 to 5. Faces share no vertices, which gives 6 * 4 = 24 vertices and 6 * 6 = 36 indices
    // per mesh.
    for (int face = 0; face < 6; ++face) {
        const int base = static_cast<int>(vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 of the corner moves along x and bit 1 along z: corners 0 to 3 sit at (0,0),
            // (1,0), (0,1) and (1,1) from the offset.
            vertices.push_back({offset + static_cast<float>(corner & 1), static_cast<float>(face),
                                static_cast<float>((corner >> 1) & 1)});
        }
        // The two triangles share the diagonal between corners 1 and 2. For face 1, base is 4 and
        // the indices are 4, 5, 6, 6, 5, 7.
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    return mesh;
}

struct Run {
    int frames = 0;
    double seconds = 0.0;
    double longestFrameMs = 0.0;
};

// Frames at 60 per second until the combiner has nothing queued, applied or waiting for upload (the
// workers run meanwhile, as in the viewer).
Run Settle(core::ExecutionController& executor, const model::render::MeshCombiner& combiner) {
    // The clock starts here, so work done inside the caller's preceding AddMesh, RemoveMesh or
    // SetMeshColor calls is in neither the seconds nor the longest frame.
    Run run;
    const auto start = Clock::now();
    int idle = 0;
    // Two idle frames in a row are needed, since a frame that finds the combiner working sets the
    // count back to 0. The figures therefore include those two closing frames, about 33 ms. After
    // 300 s the loop ends as well, and the run returns what was measured up to then.
    while (idle < 2 && Clock::now() - start < std::chrono::seconds(300)) {
        const auto frameStart = Clock::now();
        engine::Application::Frame(executor);
        const auto frameEnd = Clock::now();
        run.longestFrameMs = std::max(
            run.longestFrameMs, std::chrono::duration<double, std::milli>(frameEnd - frameStart).count());
        ++run.frames;
        idle = combiner.IsWorking() ? 0 : idle + 1;
        // The wait is counted in the seconds but not in the frame time, which was taken before it.
        // A frame longer than 16.667 ms is followed by no wait, because the moment has already
        // passed.
        std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

struct Plant {
    Plant() {
        // The device is made current before the combiner exists and before any frame runs. The
        // member initialisers have already run by then, so device, scene and storage are there.
        engine::GraphicsDevice::setCurrent(device);
        combiner =
            engine::SceneObject::Create("Combiner")->AddComponent<model::render::MeshCombiner>(nullptr);
        engine::Application::Frame(executor);
        for (int i = 0; i < kMeshes; ++i) {
            // Mesh i spans x = i to i + 1, so neighbours touch without overlapping. Whole numbers
            // of this size are exact in a float.
            meshes.push_back(Box(*storage, static_cast<float>(i)));
        }
    }
    // This body runs before the members are destroyed, so the meshes, the storage and the scene go
    // while no device is current.
    ~Plant() { engine::GraphicsDevice::setCurrent(nullptr); }

    // Bytes sent to the device again after every mesh was recoloured: whole buffers of the wrappers that
    // got a new mesh, the vertex records of those rewritten in place (every part of them was recoloured).
    std::int64_t UploadedBytes(
        const std::unordered_map<const model::render::MeshWrapper*, engine::Mesh*>& before) const {
        std::int64_t bytes = 0;
        for (const auto* wrapper : combiner->Wrappers()) {
            if (!wrapper->EngineMesh()) {
                continue;
            }
            // The count is widened to 64 bits before the multiplication. One box of 24 vertices
            // comes to 24 * 20 = 480 bytes.
            const auto vertexBytes = static_cast<std::int64_t>(wrapper->UsedVertices()) * 20;
            auto found = before.find(wrapper);
            // A wrapper missing from the snapshot, or one whose engine mesh is now another object,
            // counts as sent whole. The old pointers are only compared, never followed, so they
            // may outlive what they pointed to.
            if (found == before.end() || found->second != wrapper->EngineMesh().get()) {
                // Boxes have 36 indices to 24 vertices, hence / 2 * 3, at 2 bytes each: 72 bytes
                // more per box, 552 in all. Another mesh shape in Box needs another ratio here.
                bytes += vertexBytes +
                         static_cast<std::int64_t>(wrapper->UsedVertices()) / 2 * 3 * 2;  // + indices
            } else {
                bytes += vertexBytes;
            }
        }
        return bytes;
    }
    std::unordered_map<const model::render::MeshWrapper*, engine::Mesh*> Snapshot() const {
        std::unordered_map<const model::render::MeshWrapper*, engine::Mesh*> meshesNow;
        for (const auto* wrapper : combiner->Wrappers()) {
            meshesNow[wrapper] = wrapper->EngineMesh().get();
        }
        return meshesNow;
    }

    // Members are destroyed in reverse order: the meshes go before the storage they were created
    // from, and the executor goes last.
    core::ExecutionController executor;
    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::render::MeshCombiner* combiner = nullptr;
    std::vector<std::shared_ptr<model::streaming::MeshStorage::Mesh>> meshes;
};

void BM_AddAndRemove100kMeshes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        state.ResumeTiming();
        std::vector<model::render::CombinedMeshIdentifier> ids;
        for (const auto& mesh : plant.meshes) {
            ids.push_back(plant.combiner->AddMesh({mesh, model::streaming::MeshTransform::Identity},
                                                  math::types::Color32(200, 200, 200, 255), nullptr));
        }
        const Run added = Settle(plant.executor, *plant.combiner);
        state.counters["wrappers"] = static_cast<double>(plant.combiner->Wrappers().size());
        // Removal starts only after the additions have settled, so the two runs do not mix.
        for (const auto id : ids) {
            plant.combiner->RemoveMesh(id);
        }
        const Run removed = Settle(plant.executor, *plant.combiner);
        state.counters["wrappers_after_removal"] = static_cast<double>(plant.combiner->Wrappers().size());
        state.counters["add_frames"] = added.frames;
        state.counters["add_s"] = added.seconds;
        state.counters["add_longest_frame_ms"] = added.longestFrameMs;
        state.counters["remove_frames"] = removed.frames;
        state.counters["remove_s"] = removed.seconds;
        state.counters["remove_longest_frame_ms"] = removed.longestFrameMs;
        std::printf(
            "adding %d meshes: %.2f s over %d frames, the longest %.1f ms (goal <= 16 ms); removing them: "
            "%.2f s, the longest frame %.1f ms (goal <= 16 ms)\n",
            kMeshes, added.seconds, added.frames, added.longestFrameMs, removed.seconds,
            removed.longestFrameMs);
    }
}
// Real time is used because Settle sleeps between frames and work runs on other threads, which the
// main thread's CPU time would not show.
BENCHMARK(BM_AddAndRemove100kMeshes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ColourChangeOf100kMeshes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        std::vector<model::render::CombinedMeshIdentifier> ids;
        for (const auto& mesh : plant.meshes) {
            ids.push_back(plant.combiner->AddMesh({mesh, model::streaming::MeshTransform::Identity},
                                                  math::types::Color32(200, 200, 200, 255), nullptr));
        }
        // The additions must be uploaded before the snapshot is taken, otherwise their new engine
        // meshes would be counted as caused by the colour change.
        Settle(plant.executor, *plant.combiner);
        const auto before = plant.Snapshot();
        state.ResumeTiming();
        for (const auto id : ids) {
            plant.combiner->SetMeshColor(id, math::types::Color32(255, 0, 0, 255));
        }
        const Run changed = Settle(plant.executor, *plant.combiner);
        state.counters["frames"] = changed.frames;
        state.counters["until_uploaded_s"] = changed.seconds;
        state.counters["longest_frame_ms"] = changed.longestFrameMs;
        state.counters["reuploaded_MB"] = static_cast<double>(plant.UploadedBytes(before)) / 1e6;
        // The least a recolouring could send, 4 bytes per vertex: 100,000 * 24 * 4 = 9,600,000
        // bytes, or 9.6 MB, to set beside reuploaded_MB. The product is formed in int before the
        // division.
        state.counters["colour_bytes_MB"] = kMeshes * 24 * 4 / 1e6;
        std::printf("colour change of %d meshes: %.2f s, the longest frame %.1f ms (goal <= 16 ms)\n",
                    kMeshes, changed.seconds, changed.longestFrameMs);
    }
}
BENCHMARK(BM_ColourChangeOf100kMeshes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
