// The peak memory of the OBJ export of every object of the sample writer's plant of 100,000 objects, as the
// Tools menu's "Export objects" runs it (`ObjectImporterAndExporter::ExportObjects`: the meshes requested
// from the view and the mesh repository, the text written beside the old file and renamed), against
// `assimp export` writing the same triangles to OBJ. Goal: the export's peak below assimp's.
//
// Each side runs in a process of its own. Ours: this program run again with --export, which starts the
// program on the package headless, lets it load and settle, starts a new peak and exports; it reports the
// resident memory before the export and the peak during it (the loaded program included). Baseline:
// `assimp export` to OBJ of the same triangles, normals and vertex colours, read from a binary PLY file
// made from our OBJ file (vertex for vertex, face for face), its peak resident memory as the kernel
// accounts the child (ru_maxrss). Binary PLY is the most compact form assimp reads, so its peak is what
// holding the mesh and writing OBJ costs it, not what parsing text costs; the peak of assimp converting our
// OBJ file itself is printed beside it. QZR_BENCH_OBJECTS=<n> takes another plant size (0: the demo plant);
// `--export <package folder> <obj file>` runs one export by hand (to compare files byte for byte);
// QZR_BENCH_KEEP=1 keeps the files.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CachedSamplePackage.h"
#include "ProcessMemory.h"
#include "StartSceneBench.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/ExportSettings.h"
#include "output/export/ObjectImporterAndExporter.h"

namespace {

using namespace qzr;
namespace fs = std::filesystem;
using bench::Clock;

constexpr auto kTimeout = std::chrono::minutes(10);

std::size_t PlantObjects() {
    const char* objects = std::getenv("QZR_BENCH_OBJECTS");
    return objects != nullptr ? static_cast<std::size_t>(std::stoul(objects)) : std::size_t{100'000};
}

// One export in this process; prints "export <seconds> <resident before, kB> <peak, kB> <bytes>".
int RunExport(const std::string& folder, const std::string& objPath) {
    const auto context = bench::HeadlessContext();
    if (!context) {
        return 2;
    }
    long frames = 0;
    if (!bench::StartProgram(folder, kTimeout, frames)) {
        return 3;
    }
    auto* exporter = core::InstanceLocator::Resolve<output::exporting::ObjectImporterAndExporter>();
    auto* registry = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (exporter == nullptr || registry == nullptr) {
        return 4;
    }
    output::exporting::ElementSet all;
    for (const auto& id : registry->GetThreeDElementStorage().Ids()) {
        all.insert(id);
    }
    output::exporting::ObjExportSetting setting;
    setting.SetSelectedElements(std::move(all));
    bool succeeded = false;
    exporter->OnExportEnded = [&succeeded](const std::string&, bool ok) { succeeded = ok; };
    const bool peakReset = benchsupport::ResetPeak();
    const long before = benchsupport::StatusKilobytes("VmRSS");
    const auto start = Clock::now();
    if (!exporter->ExportObjects(objPath, setting) ||
        !bench::RunFrames([exporter] { return !exporter->IsBusy(); }, kTimeout, frames) || !succeeded) {
        return 5;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long peak = peakReset ? benchsupport::StatusKilobytes("VmHWM") : -1;
    std::printf("export %f %ld %ld %ju\n", seconds, before, peak,
                static_cast<std::uintmax_t>(fs::file_size(objPath)));
    std::fflush(stdout);
    // The program's scene goes with the process.
    qzr::bench::RemoveFolders();
    std::_Exit(0);
}

struct Child {
    int Status = -1;
    long PeakKilobytes = -1;
    double Seconds = 0;
};

// Runs `arguments` as a child with its output into `output` (none: thrown away) and waits for it.
Child RunChild(const std::vector<std::string>& arguments, const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0) {
            ::_exit(126);
        }
        ::dup2(out, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Child child;
    rusage usage{};
    int status = 0;
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        child.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        child.PeakKilobytes = usage.ru_maxrss;
    }
    child.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return child;
}

// Our OBJ file as binary little-endian PLY: each position with its colour and its normal (an OBJ group
// lists its positions, then as many normals), each face's three position indices. Read line by line; what
// is held at once is one group's positions. False when the file cannot be read or written.
bool ObjToPly(const fs::path& objPath, const fs::path& plyPath, std::uintmax_t& triangles) {
    struct Vertex {
        float Position[3];
        float Normal[3];
        std::uint8_t Colour[3];
    };
    std::ifstream obj(objPath, std::ios::binary);
    const fs::path vertexPath = plyPath.string() + ".vertices";
    const fs::path facePath = plyPath.string() + ".faces";
    std::ofstream vertices(vertexPath, std::ios::binary);
    std::ofstream faces(facePath, std::ios::binary);
    std::vector<Vertex> group;
    std::size_t normals = 0;
    std::uintmax_t vertexCount = 0;
    std::uintmax_t faceCount = 0;
    const auto flush = [&] {
        for (const Vertex& v : group) {
            vertices.write(reinterpret_cast<const char*>(v.Position), sizeof v.Position);
            vertices.write(reinterpret_cast<const char*>(v.Normal), sizeof v.Normal);
            vertices.write(reinterpret_cast<const char*>(v.Colour), sizeof v.Colour);
        }
        vertexCount += group.size();
        group.clear();
        normals = 0;
    };
    std::string line;
    while (std::getline(obj, line)) {
        if (line.rfind("v ", 0) == 0) {
            if (normals > 0) {
                flush();
            }
            Vertex v{};
            float colour[3] = {0, 0, 0};
            std::sscanf(line.c_str() + 2, "%f %f %f %f %f %f", &v.Position[0], &v.Position[1], &v.Position[2],
                        &colour[0], &colour[1], &colour[2]);
            for (int c = 0; c < 3; ++c) {
                v.Colour[c] = static_cast<std::uint8_t>(std::lround(colour[c] * 255.0F));
            }
            group.push_back(v);
        } else if (line.rfind("vn ", 0) == 0 && normals < group.size()) {
            Vertex& v = group[normals++];
            std::sscanf(line.c_str() + 3, "%f %f %f", &v.Normal[0], &v.Normal[1], &v.Normal[2]);
        } else if (line.rfind("f ", 0) == 0) {
            std::int32_t corners[3] = {0, 0, 0};
            const char* at = line.c_str() + 2;
            for (std::int32_t& corner : corners) {
                char* end = nullptr;
                corner = static_cast<std::int32_t>(std::strtol(at, &end, 10) - 1);
                at = std::strchr(end, ' ');
                if (at == nullptr) {
                    break;
                }
                ++at;
            }
            const std::uint8_t three = 3;
            faces.write(reinterpret_cast<const char*>(&three), 1);
            faces.write(reinterpret_cast<const char*>(corners), sizeof corners);
            ++faceCount;
        }
    }
    flush();
    vertices.close();
    faces.close();
    std::ofstream ply(plyPath, std::ios::binary);
    ply << "ply\nformat binary_little_endian 1.0\nelement vertex " << vertexCount
        << "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\n"
           "property float nz\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nelement face "
        << faceCount << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const fs::path& part : {vertexPath, facePath}) {
        std::ifstream in(part, std::ios::binary);
        ply << in.rdbuf();
        fs::remove(part);
    }
    triangles = faceCount;
    return static_cast<bool>(ply) && faceCount > 0;
}

struct Figures {
    std::size_t Objects = 0;
    double OurSeconds = -1;
    double OurBeforeMegabytes = -1;
    double OurPeakMegabytes = -1;
    double FileMegabytes = -1;
    std::uintmax_t Triangles = 0;
    double AssimpSeconds = -1;
    double AssimpPeakMegabytes = -1;
    double AssimpFromObjSeconds = -1;
    double AssimpFromObjPeakMegabytes = -1;
};
Figures gFigures;

fs::path PackageFolder(std::size_t objects) {
    if (objects > 0) {
        return bench::CachedSamplePackage(objects);
    }
    const fs::path folder = fs::temp_directory_path() / ("qzr-obj-plant-demo-" + std::to_string(::getpid()));
    testing::SamplePackage::Write(testing::SamplePlant::Build(), folder);
    return folder;
}

void BM_ObjExportOfPlant(benchmark::State& state) {
    const std::size_t objects = PlantObjects();
    gFigures.Objects = objects;
    const fs::path package = PackageFolder(objects);
    const fs::path work = fs::temp_directory_path() / ("qzr-obj-plant-export-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path ours = work / "plant.obj";
    const fs::path again = work / "assimp.obj";
    const std::string program = fs::canonical("/proc/self/exe").string();
    for (auto _ : state) {
        const fs::path report = work / "report.txt";
        const Child child = RunChild({program, "--export", package.string() + "/", ours.string()}, report);
        std::ifstream in(report);
        std::string word;
        double seconds = -1;
        long before = -1;
        long peak = -1;
        std::uintmax_t bytes = 0;
        if (child.Status != 0 || !(in >> word >> seconds >> before >> peak >> bytes) || word != "export") {
            const std::string why = "the export did not run (status " + std::to_string(child.Status) + ")";
            state.SkipWithError(why.c_str());
            break;
        }
        gFigures.OurSeconds = seconds;
        gFigures.OurBeforeMegabytes = static_cast<double>(before) / 1024.0;
        gFigures.OurPeakMegabytes = static_cast<double>(peak) / 1024.0;
        gFigures.FileMegabytes = static_cast<double>(bytes) / 1048576.0;
        state.SetIterationTime(seconds);
        const fs::path ply = work / "plant.ply";
        std::uintmax_t triangles = 0;
        if (!ObjToPly(ours, ply, triangles)) {
            state.SkipWithError("the OBJ file could not be written as PLY");
            break;
        }
        const Child assimp = RunChild({"assimp", "export", ply.string(), again.string(), "-fobj"});
        fs::remove(again);
        const Child fromObj = RunChild({"assimp", "export", ours.string(), again.string(), "-fobj"});
        if (assimp.Status != 0 || fromObj.Status != 0) {
            state.SkipWithError("assimp export failed");
            break;
        }
        gFigures.Triangles = triangles;
        gFigures.AssimpSeconds = assimp.Seconds;
        gFigures.AssimpPeakMegabytes = static_cast<double>(assimp.PeakKilobytes) / 1024.0;
        gFigures.AssimpFromObjSeconds = fromObj.Seconds;
        gFigures.AssimpFromObjPeakMegabytes = static_cast<double>(fromObj.PeakKilobytes) / 1024.0;
    }
    state.counters["peak_mb"] = gFigures.OurPeakMegabytes;
    state.counters["assimp_peak_mb"] = gFigures.AssimpPeakMegabytes;
    if (const char* keep = std::getenv("QZR_BENCH_KEEP"); keep != nullptr && std::string(keep) == "1") {
        std::printf("the files are kept in %s\n", work.c_str());
    } else {
        fs::remove_all(work);
    }
    if (objects == 0) {
        fs::remove_all(package);
    }
}
BENCHMARK(BM_ObjExportOfPlant)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--export") {
        return RunExport(argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = gFigures;
    std::printf(
        "OBJ export of every object of a plant of %zu objects (%ju triangles, %.0f MB of text): %.2f s, "
        "resident %.0f MB before it, peak %.0f MB during it (%.0f MB more); assimp export of the same mesh "
        "from binary PLY to "
        "OBJ: %.2f s, peak %.0f MB (from our OBJ file: %.2f s, peak %.0f MB); ratio of the peaks ours / "
        "assimp from PLY %.2f (goal < 1)\n",
        f.Objects, f.Triangles, f.FileMegabytes, f.OurSeconds, f.OurBeforeMegabytes, f.OurPeakMegabytes,
        f.OurPeakMegabytes - f.OurBeforeMegabytes, f.AssimpSeconds, f.AssimpPeakMegabytes,
        f.AssimpFromObjSeconds, f.AssimpFromObjPeakMegabytes,
        f.AssimpPeakMegabytes > 0 ? f.OurPeakMegabytes / f.AssimpPeakMegabytes : -1.0);
    return f.OurPeakMegabytes > 0 ? 0 : 1;
}
