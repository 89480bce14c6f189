// The DGN export of a mesh of 10^6 triangles: the facade packs the triangles into cells and writes the
// design file parts while the elements arrive (as the export of model objects does). Baseline: `assimp
// export` of the same mesh (read from a binary PLY file, written as binary STL), a program that also
// turns every triangle into a record of a binary file; its time includes reading the PLY file.
// The figures are printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "math/mesh/PseudoMesh.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "output/export/DGNExtended.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kColumns = 1000;
constexpr int kRows = 500;
// Two triangles per square: 2 * 1000 * 500 = 1,000,000. The LL makes the product 64 bits wide.
constexpr std::int64_t kTriangles = 2LL * kColumns * kRows;

// Seconds and Bytes are sums over the runs and are divided by Runs when printed. Parts is not a
// sum; it holds the count of the latest run.
struct Figures {
    double Seconds = 0;
    double Bytes = 0;
    int Runs = 0;
    std::size_t Parts = 0;
};
Figures gDgn;
Figures gAssimp;

// The process id keeps two benchmarks running at the same time apart. The folder is created again
// on each call if it is missing, so callers need no set-up of their own.
fs::path Folder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("qzr_bench_dgn_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// A grid of 1000 × 500 squares, two triangles each, 1 cm apart, with a gentle wave in height.
std::shared_ptr<const math::PseudoMesh> Grid() {
    std::vector<math::Vector3D> vertices;
    vertices.reserve(static_cast<std::size_t>((kColumns + 1) * (kRows + 1)));
    // Both loops include their upper bound, because n squares in a row need n + 1 vertices: 1001 *
    // 501 = 501,501 in all.
    for (int y = 0; y <= kRows; ++y) {
        for (int x = 0; x <= kColumns; ++x) {
            // The height depends on (x + y) % 7 and so runs from 0 to 0.30 in steps of 0.05.
            vertices.emplace_back(x * 0.01, y * 0.01, 0.05 * ((x + y) % 7));
        }
    }
    std::vector<std::int32_t> triangles;
    triangles.reserve(static_cast<std::size_t>(kTriangles * 3));
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            // Vertices lie row by row, kColumns + 1 to a row. For x = 2, y = 1 this gives a =
            // 1003, b = 1004, c = 2004 and d = 2005.
            const std::int32_t a = y * (kColumns + 1) + x;
            const std::int32_t b = a + 1;
            const std::int32_t c = a + kColumns + 1;
            const std::int32_t d = c + 1;
            // Both triangles share the diagonal from a to d and turn the same way,
            // counter-clockwise seen from above, so their normals agree.
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    }
    return std::make_shared<const math::PseudoMesh>(std::move(vertices), std::move(triangles));
}

// Built once and shared, so both exporters get the same triangles.
const std::shared_ptr<const math::PseudoMesh>& Mesh() {
    static const auto mesh = Grid();
    return mesh;
}

// Writes the baseline's input by hand: a text header, then 12 bytes per vertex and 13 per
// triangle. The values go out in the machine's own byte order, which has to be little-endian to
// match the header.
void WritePly(const fs::path& path) {
    const math::PseudoMesh& mesh = *Mesh();
    const auto vertices = mesh.GetVertices(false);
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << vertices.Count()
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << kTriangles
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < vertices.Count(); ++i) {
        const math::Vector3D v = vertices[i];
        // The header declares float, so the double coordinates are narrowed before they are
        // written.
        const float xyz[] = {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
        out.write(reinterpret_cast<const char*>(xyz), sizeof xyz);
    }
    for (std::size_t i = 0; i < mesh.Triangles.size(); i += 3) {
        const std::uint8_t three = 3;
        // A face in a PLY list starts with its number of corners as one byte, here 3, followed by
        // the three indices.
        out.write(reinterpret_cast<const char*>(&three), 1);
        out.write(reinterpret_cast<const char*>(&mesh.Triangles[i]), 3 * sizeof(std::int32_t));
    }
}

void BM_DgnExport(benchmark::State& state) {
    // The shape and its mesh are prepared outside the loop, so generating the grid is not part of
    // the export time.
    const std::vector<output::exporting::DgnObject> objects = {
        {{std::make_shared<math::PlyShapeDefinition>(0, Mesh()), {}}}};
    for (auto _ : state) {
        const fs::path path = Folder() / "plant.dgn";
        const auto start = Clock::now();
        output::exporting::DGNExtended writer("", path.string());
        writer.AddShapes(objects);
        // The clock stops before the file sizes are collected, so the bookkeeping below does not
        // add to the export time.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        double bytes = 0;
        for (const std::string& name : writer.OutputFiles()) {
            bytes += static_cast<double>(fs::file_size(name));
        }
        gDgn.Seconds += seconds;
        gDgn.Bytes += bytes;
        gDgn.Parts = writer.OutputFiles().size();
        ++gDgn.Runs;
    }
}

void BM_AssimpExport(benchmark::State& state) {
    const fs::path ply = Folder() / "plant.ply";
    // Written before the loop, so the baseline pays for reading the PLY file but not for creating
    // it.
    WritePly(ply);
    const fs::path stl = Folder() / "plant.stl";
    // The output is thrown away so that it does not mix with the benchmark's table; a failure
    // still shows in the exit status.
    const std::string command =
        "assimp export '" + ply.string() + "' '" + stl.string() + "' -fstlb > /dev/null 2>&1";
    for (auto _ : state) {
        // The measured time also contains starting the shell and the assimp process.
        const auto start = Clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (status != 0 || !fs::exists(stl)) {
            state.SkipWithError("assimp export failed");
            return;
        }
        state.SetIterationTime(seconds);
        gAssimp.Seconds += seconds;
        gAssimp.Bytes += static_cast<double>(fs::file_size(stl));
        ++gAssimp.Runs;
    }
}

BENCHMARK(BM_DgnExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter can leave either side without runs. The counts are checked before they
    // are divided by, and the ratio needs both.
    if (gDgn.Runs > 0) {
        const double s = gDgn.Seconds / gDgn.Runs;
        const double mb = gDgn.Bytes / gDgn.Runs / 1e6;
        std::printf("DGN export of %lld triangles: %.2f s, %.1f MB in %zu parts, %.1f MB/s\n",
                    static_cast<long long>(kTriangles), s, mb, gDgn.Parts, mb / s);
    }
    if (gAssimp.Runs > 0) {
        const double s = gAssimp.Seconds / gAssimp.Runs;
        const double mb = gAssimp.Bytes / gAssimp.Runs / 1e6;
        std::printf(
            "assimp export of the same mesh (binary PLY to binary STL, reading included): %.2f s, %.1f MB, "
            "%.1f MB/s\n",
            s, mb, mb / s);
        if (gDgn.Runs > 0) {
            // The two ratios read in opposite directions: a time ratio below 1 means the DGN
            // export is faster, while for MB/s that is a value above 1. The second also depends on
            // how many bytes each format needs for the same mesh.
            std::printf("ratio DGN / assimp: %.2f (time), %.2f (MB/s)\n", (gDgn.Seconds / gDgn.Runs) / s,
                        (gDgn.Bytes / gDgn.Seconds) / (gAssimp.Bytes / gAssimp.Seconds));
        }
    }
    fs::remove_all(Folder());
    return 0;
}
