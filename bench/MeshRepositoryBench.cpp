// The mesh repository streaming every part of a plant of 100,000 objects at level 0 into an update run,
// from the package folder and from the same files served by a loopback nginx, with nothing cached: parts
// per second from node files to meshes for each, their ratio, and the longest main-thread frame of each
// run (goal: at most 16 ms). Frames run back to back; a frame is one step of the job executor, in which
// the run hands its changes to a target that counts them: the main thread's share of streaming. Printed
// after the benchmarks.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/meshes/GetVisibleMeshes.h"
#include "model/meshes/MeshCache.h"
#include "model/meshes/MeshRepository.h"
#include "model/streaming/IMeshChangeTarget.h"
#include "model/streaming/MeshStorage.h"
#include "shared/io/ChunkedStream.h"
#include "testing/core/NginxServer.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

using namespace qzr;
using model::streaming::MeshIdentifier;

constexpr std::size_t ObjectCount = 100'000;

// Counts the levels a run creates; the run applies them as they arrive.
class CountingTarget final : public model::streaming::IMeshChangeTarget {
public:
    void CreateMesh(const model::streaming::MeshRequestResult&) override { ++created; }
    void DeleteMesh(const model::streaming::MeshIdentifier&) override {}
    std::size_t created = 0;
};

class FixedLoadOrder final : public model::streaming::IMeshLoadOrderCalculator {
public:
    explicit FixedLoadOrder(std::vector<MeshIdentifier> ids) : _ids(std::move(ids)) {}
    base::Generator<MeshIdentifier> GetMeshesToLoad(math::types::Vector3,
                                                    model::streaming::FrustumPlanes) override {
        for (const auto& id : _ids) {
            co_yield id;
        }
    }

private:
    std::vector<MeshIdentifier> _ids;
};

std::shared_ptr<shared::ChunkedStream::Data> Chunked(const std::filesystem::path& file) {
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    data->Chunks.push_back(testing::PackageWriter::ReadFile(file));
    data->Length = static_cast<std::int64_t>(data->Chunks.back().size());
    return data;
}

testing::NginxServer& Server() {
    static testing::NginxServer server;
    static const bool written = [] {
        testing::SamplePackage::Write(testing::SamplePlant::Build(ObjectCount), server.Root());
        return true;
    }();
    (void)written;
    return server;
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Run {
    std::size_t parts = 0;
    double seconds = 0;
    double longestFrameMs = 0;
    // The main thread's own processor time in its longest frame: on a busy machine the wall-clock figure
    // also holds time the thread waited for a processor.
    double longestFrameCpuMs = 0;
    int slowFrames = 0;
    int frames = 0;
};

// One update run over every part at level 0 of the package at `prefix`, read from the server's folder.
Run Stream(const std::string& prefix) {
    const auto root = Server().Root();
    testing::RequestTestEnvironment env;
    auto paths = std::make_shared<model::ModelFilePathProvider>(prefix);
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    auto project = std::make_shared<model::ProjectInfoRepository>();
    project->Init(std::make_shared<shared::ChunkedStream>(Chunked(root / "Data/projectInfo.bytes")));
    auto octree = std::make_shared<model::OctreeRepository>();
    auto elements = octree->Init(Chunked(root / "Data/octree.bytes"), &*project->ProjectInfo());
    std::vector<MeshIdentifier> wanted;
    for (const auto& part : octree->Octree()->Items()) {
        wanted.emplace_back(part, 0);
    }
    Run run;
    {
        auto repository = std::make_shared<model::meshes::MeshRepository>(
            octree, elements, std::make_shared<model::meshes::MeshCache>(storage), nullptr,
            model::meshes::MeshRepositorySources{paths, storage, project, nullptr, &env.Executor});
        CountingTarget target;
        auto update = std::make_shared<model::meshes::GetVisibleMeshes>(
            std::make_shared<FixedLoadOrder>(wanted), std::make_shared<model::streaming::LoadedMeshParts>(),
            repository, target, std::make_shared<core::CancellationToken>(), math::types::Vector3(),
            model::streaming::FrustumPlanes{});
        const auto start = std::chrono::steady_clock::now();
        const auto handle = core::ExecutionController::StartRoutine(update->LoadVisibleMeshes());
        while (env.Executor.IsRunning(handle)) {
            const auto frame = std::chrono::steady_clock::now();
            const double cpu = ThreadCpuMs();
            env.Frames.RunFrame();
            const double wall =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame).count();
            run.longestFrameMs = std::max(run.longestFrameMs, wall);
            run.longestFrameCpuMs = std::max(run.longestFrameCpuMs, ThreadCpuMs() - cpu);
            run.slowFrames += wall > 16.0 ? 1 : 0;
            ++run.frames;
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.parts = target.created;
    }
    return run;
}

Run gFolder;
Run gServer;

void Measure(benchmark::State& state, bool fromServer) {
    if (!Server().Running()) {
        state.SkipWithError(("nginx: " + Server().Error()).c_str());
        return;
    }
    Run run;
    for (auto _ : state) {
        run =
            Stream(fromServer ? Server().BaseUrl() + "/" : testing::PackageWriter(Server().Root()).Prefix());
        state.SetIterationTime(run.seconds);
    }
    (fromServer ? gServer : gFolder) = run;
    state.counters["parts_per_s"] = static_cast<double>(run.parts) / run.seconds;
    state.counters["longest_frame_ms"] = run.longestFrameMs;
    state.counters["longest_frame_cpu_ms"] = run.longestFrameCpuMs;
}

void BM_RepositoryFromFolder(benchmark::State& state) {
    Measure(state, false);
}
void BM_RepositoryFromNginx(benchmark::State& state) {
    Measure(state, true);
}

BENCHMARK(BM_RepositoryFromFolder)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryFromNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Print(const char* name, const Run& run) {
    std::printf(
        "Mesh repository from %s: %zu parts in %.2f s, %.0f parts per second; longest main-thread "
        "frame %.1f ms (%.1f ms of its own processor time), %d of %d frames above 16 ms (goal: "
        "none)\n",
        name, run.parts, run.seconds, static_cast<double>(run.parts) / run.seconds, run.longestFrameMs,
        run.longestFrameCpuMs, run.slowFrames, run.frames);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFolder.parts > 0 && gServer.parts > 0) {
        Print("a folder", gFolder);
        Print("nginx", gServer);
        std::printf("Repository throughput ratio (nginx / folder): %.2f\n",
                    (static_cast<double>(gServer.parts) / gServer.seconds) /
                        (static_cast<double>(gFolder.parts) / gFolder.seconds));
    }
    return 0;
}
