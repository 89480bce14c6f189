// The program's start to a written screenshot (`qzrviewer --offscreen --screenshot`) of a plant of 10^4
// and of 10^5 objects written by the sample writer, against Debian's general mesh viewer `f3d` writing a
// picture of the same size of the same objects given as one binary PLY file: the procedural shapes meshed at
// a fixed quality and the triangle meshes of the finest level, all in one mesh. Wall time and processor time
// (user and system, of the program and its threads) of each, every run and their median, and the ratio of
// the wall times beside its goal (at most 1 at 10^4 objects: no slower than the general viewer; at most
// 0.5 at 10^5). `f3d` comes from
// scripts/setup and draws on a virtual X server the benchmark starts; without them the comparison is
// skipped. QZRVIEWER, when set, names the viewer program to start instead of the one built beside the
// benchmark (a copy of the programs kept elsewhere).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "math/mesh/PseudoMesh.h"
#include "model/elements/IElementStorage.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/files/ProceduralNodeUnzipAsyncJob.h"
#include "model/files/ZipUtils.h"
#include "model/streaming/MeshStorage.h"
#include "shared/io/Stream.h"
#include "testing/model/GuidElements.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

#ifndef QZR_VIEWER_PROGRAM
#error "QZR_VIEWER_PROGRAM names the viewer program"
#endif

namespace {

using namespace qzr;
namespace SM = model::SerializationModel;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kRuns = 5;
// The tessellation of the procedural shapes in the PLY file: the finest the viewer draws near the camera.
constexpr int kShapeQuality = 16;

struct Triangles {
    std::vector<float> Vertices;  // x, y, z
    std::vector<std::int32_t> Indices;

    void Add(const std::vector<SM::Vector3D>& vertices, const std::vector<std::int32_t>& indices) {
        const auto base = static_cast<std::int32_t>(Vertices.size() / 3);
        for (const auto& v : vertices) {
            Vertices.insert(Vertices.end(),
                            {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)});
        }
        for (const std::int32_t i : indices) {
            Indices.push_back(base + i);
        }
    }
};

// The plant's objects as the viewer's finest level shows them, in one mesh.
Triangles PlantTriangles(const testing::SamplePlant& plant) {
    Triangles all;
    // Every object of the plant as an element of its own, for the procedural node reader.
    auto elements = std::make_shared<qzr::testing::GuidElements>();
    std::int32_t id = 0;
    for (const auto& object : plant.Objects) {
        elements->Add(object.Uid, id++);
    }
    auto cache =
        std::make_shared<model::ProceduralMeshCache>(std::make_shared<model::streaming::MeshStorage>());
    for (const auto& [node, collection] : plant.ProceduralNodes) {
        auto job = std::make_shared<model::ProceduralNodeUnzipAsyncJob>(
            std::make_shared<shared::MemoryStream>(
                model::ZipUtils::Zip(model::ZipUtils::Serialize(collection))),
            elements, cache, [](const model::streaming::PartIdentifier&) { return true; });
        job->Start();
        job->WaitUntilDone();
        for (const auto& part : job->Result()) {
            for (const auto& shape : *part.ShapeDefinitions) {
                const math::PseudoMesh mesh = shape.Definition->GetMesh(kShapeQuality);
                std::vector<SM::Vector3D> vertices;
                for (const auto& v : mesh.GetVertices(false)) {
                    vertices.push_back({v.X, v.Y, v.Z});
                }
                all.Add(vertices, mesh.Triangles);
            }
        }
    }
    for (const auto& [node, collection] : plant.MeshNodes[0]) {
        for (const auto& mesh : collection.MeshObjects) {
            all.Add(mesh.Vertices, mesh.TriangleIndexes);
        }
    }
    return all;
}

void WritePly(const Triangles& mesh, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    const std::size_t faces = mesh.Indices.size() / 3;
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << mesh.Vertices.size() / 3
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << faces
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    out.write(reinterpret_cast<const char*>(mesh.Vertices.data()),
              static_cast<std::streamsize>(mesh.Vertices.size() * sizeof(float)));
    for (std::size_t f = 0; f < faces; ++f) {
        const char three = 3;
        out.write(&three, 1);
        out.write(reinterpret_cast<const char*>(&mesh.Indices[f * 3]), 3 * sizeof(std::int32_t));
    }
}

struct Timing {
    double wallSeconds = -1;
    double cpuSeconds = -1;
};

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a program to its end, its output dropped, with DISPLAY set when `display` is given; the figures stay
// negative when it fails.
Timing Run(const std::vector<std::string>& arguments, const std::string& display = {}) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {};
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds(usage)};
}

// The general viewer draws through X only: a virtual X server of the picture's size for its runs, started
// once before them so that its start costs neither program anything.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const int number = 200 + static_cast<int>(::getpid() % 700);
        const std::string name = ":" + std::to_string(number);
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        _server = ::fork();
        if (_server == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        for (int i = 0; i < 100 && _server > 0; ++i) {
            if (std::filesystem::exists(socket)) {
                _name = name;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~VirtualDisplay() {
        if (_server > 0) {
            ::kill(_server, SIGTERM);
            ::waitpid(_server, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Empty when the server did not come up.
    const std::string& Name() const { return _name; }

private:
    pid_t _server = -1;
    std::string _name;
};

Timing Median(std::vector<Timing> runs) {
    const auto middle = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Timing& t : runs) {
        if (t.wallSeconds < 0) {
            return {};
        }
        wall.push_back(t.wallSeconds);
        cpu.push_back(t.cpuSeconds);
    }
    return {middle(wall), middle(cpu)};
}

// The viewer program to start: QZRVIEWER when it is set, else the one built beside the benchmark.
std::string ViewerProgram() {
    const char* named = std::getenv("QZRVIEWER");
    return named != nullptr && *named != '\0' ? std::string(named) : std::string(QZR_VIEWER_PROGRAM);
}

bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_ScreenshotAgainstMeshViewer(benchmark::State& state) {
    if (!HasProgram("f3d") || !HasProgram("Xvfb")) {
        state.SkipWithError("f3d or Xvfb is not installed (scripts/setup installs them)");
        return;
    }
    const VirtualDisplay display;
    if (display.Name().empty()) {
        state.SkipWithError("the virtual X server did not start");
        return;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qzr-meshviewer-bench-" + std::to_string(::getpid()));
    const auto objects = static_cast<std::size_t>(state.range(0));
    const double goal = objects >= 100'000 ? 0.5 : 1.0;
    const testing::SamplePlant plant = testing::SamplePlant::Build(objects);
    testing::SamplePackage::Write(plant, folder / "package");
    const Triangles triangles = PlantTriangles(plant);
    WritePly(triangles, folder / "plant.ply");
    const std::string size = std::to_string(kWidth) + "," + std::to_string(kHeight);
    Timing viewer;
    Timing meshViewer;
    std::vector<Timing> ours;
    std::vector<Timing> theirs;
    for (auto _ : state) {
        ours.clear();
        theirs.clear();
        for (int r = 0; r < kRuns; ++r) {
            ours.push_back(
                Run({ViewerProgram(), "--offscreen", "--screenshot", (folder / "ours.png").string(),
                     "--width=" + std::to_string(kWidth), "--height=" + std::to_string(kHeight),
                     "--model=" + (folder / "package").string() + "/"}));
            theirs.push_back(Run({"f3d", "--resolution", size, "--output", (folder / "theirs.png").string(),
                                  (folder / "plant.ply").string()},
                                 display.Name()));
        }
        viewer = Median(ours);
        meshViewer = Median(theirs);
        if (viewer.wallSeconds < 0 || meshViewer.wallSeconds < 0 ||
            !std::filesystem::exists(folder / "ours.png") ||
            !std::filesystem::exists(folder / "theirs.png")) {
            state.SkipWithError(viewer.wallSeconds < 0 ? "the viewer wrote no screenshot"
                                                       : "f3d wrote no picture (no display or OpenGL?)");
            break;
        }
        state.SetIterationTime(viewer.wallSeconds);
    }
    std::filesystem::remove_all(folder);
    if (viewer.wallSeconds < 0 || meshViewer.wallSeconds < 0) {
        return;
    }
    state.counters["objects"] = static_cast<double>(plant.Objects.size());
    state.counters["triangles"] = static_cast<double>(triangles.Indices.size() / 3);
    state.counters["viewer_s"] = viewer.wallSeconds;
    state.counters["viewer_cpu_s"] = viewer.cpuSeconds;
    state.counters["f3d_s"] = meshViewer.wallSeconds;
    state.counters["f3d_cpu_s"] = meshViewer.cpuSeconds;
    state.counters["ratio"] = viewer.wallSeconds / meshViewer.wallSeconds;
    for (int r = 0; r < kRuns; ++r) {
        std::printf("run %d: viewer %.2f s (%.2f s of processor time), f3d %.2f s (%.2f s)\n", r + 1,
                    ours[r].wallSeconds, ours[r].cpuSeconds, theirs[r].wallSeconds, theirs[r].cpuSeconds);
    }
    std::printf(
        "start to a written screenshot of %zu objects (%zu triangles in the PLY file), median of %d runs: "
        "viewer %.2f s (%.2f s of processor time), f3d %.2f s (%.2f s), ratio %.2f (goal <= %.1f)\n",
        plant.Objects.size(), triangles.Indices.size() / 3, kRuns, viewer.wallSeconds, viewer.cpuSeconds,
        meshViewer.wallSeconds, meshViewer.cpuSeconds, viewer.wallSeconds / meshViewer.wallSeconds, goal);
}
BENCHMARK(BM_ScreenshotAgainstMeshViewer)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
