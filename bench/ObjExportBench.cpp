// The OBJ export of a mesh of 10^6 triangles: the OBJ writer turns a group's positions (with their
// vertex colours), normals and faces into text, as the export of model objects does for each part.
// Baseline: `assimp export` of the same mesh to OBJ (read from a binary PLY file); its time includes
// reading the PLY file. The figures are printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "output/obj/ObjExporter.h"

namespace {

using namespace qzr;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using math::types::Color32;
using math::types::Vector3;

// A terrain of 1000 by 500 cells of two triangles each.
constexpr int kWidth = 1000;
constexpr int kDepth = 500;
// Works out to 2 * 1000 * 500 = 1,000,000. The label in main spells this count out as text, so it
// has to change together with the grid size.
constexpr std::int64_t kTriangleCount = std::int64_t{2} * kWidth * kDepth;

// The first three arrays run in parallel: entry i of each belongs to vertex i. Indices holds three
// zero-based vertex numbers per triangle.
struct Terrain {
    std::vector<Vector3> Vertices;
    std::vector<Vector3> Normals;
    std::vector<Color32> Colors;
    std::vector<std::int32_t> Indices;
};

// Built on the first call and shared from then on. Both benchmarks reach it before their clocks
// start, so building the mesh is not part of any figure.
const Terrain& TheTerrain() {
    static const Terrain terrain = [] {
        Terrain made;
        // Neighbouring cells share their corners, so each direction has one more corner than
        // cells: 1001 * 501 = 501,501 vertices.
        const std::size_t corners = static_cast<std::size_t>(kWidth + 1) * (kDepth + 1);
        made.Vertices.reserve(corners);
        for (int row = 0; row <= kDepth; ++row) {
            for (int column = 0; column <= kWidth; ++column) {
                // The height repeats in five steps from 0 to 0.4. Row 1, column 4 gives (3 + 4) %
                // 5 = 2, so 0.2.
                made.Vertices.emplace_back(0.02F * static_cast<float>(column),
                                           0.1F * static_cast<float>((row * 3 + column) % 5),
                                           0.02F * static_cast<float>(row));
            }
        }
        made.Normals.assign(corners, Vector3(0.0F, 1.0F, 0.0F));
        made.Colors.assign(corners, Color32(200, 120, 40, 255));
        made.Indices.reserve(static_cast<std::size_t>(kTriangleCount) * 3);
        // Must follow the row by row order in which the vertices were added above: corner(1, 0) is
        // 1001, the first vertex of the second row.
        const auto corner = [](int row, int column) { return row * (kWidth + 1) + column; };
        for (int row = 0; row < kDepth; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                // Cell (0, 0) gives the triangles 0, 1001, 1002 and 0, 1002, 1, which share the
                // diagonal. Both wind so that their right-handed normal points up, in line with
                // the normals set above.
                made.Indices.insert(
                    made.Indices.end(),
                    {corner(row, column), corner(row + 1, column), corner(row + 1, column + 1),
                     corner(row, column), corner(row + 1, column + 1), corner(row, column + 1)});
            }
        }
        return made;
    }();
    return terrain;
}

// The process id keeps runs at the same time in folders of their own. Creating a folder that
// exists is no error, so each caller can simply ask for it.
fs::path WorkFolder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("qzr_bench_obj_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// Sums over the timed runs of one exporter; main divides them by Runs to get the means.
struct Totals {
    double Seconds = 0;
    double Bytes = 0;
    int Runs = 0;
};
Totals gOurs;
Totals gAssimp;

void BM_ObjExport(benchmark::State& state) {
    const Terrain& terrain = TheTerrain();
    const fs::path path = WorkFolder() / "terrain.obj";
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            // The inner block closes the stream before the clock is read again. The time thus
            // includes flushing the buffer, and file_size below sees the whole file.
            std::ofstream obj(path, std::ios::binary | std::ios::trunc);
            output::obj::ObjExporter::WriteObjHeader("terrain", obj);
            const output::obj::ObjExporter::Group group{
                "terrain",      "material0", terrain.Vertices, terrain.Indices, terrain.Normals,
                terrain.Colors, {}};
            output::obj::ObjExporter::MeshToString(group, 0, 0, obj, {});
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // With UseManualTime this value is what the benchmark reports, so the bookkeeping after it
        // costs nothing in the figures.
        state.SetIterationTime(seconds);
        gOurs.Seconds += seconds;
        gOurs.Bytes += static_cast<double>(fs::file_size(path));
        ++gOurs.Runs;
    }
}

// The same terrain as binary PLY, with the vertex colours.
void WriteTerrainPly(const fs::path& path) {
    // The header's properties and the writes below must agree in order and size: 12 + 12 + 3 = 27
    // bytes a vertex and 1 + 12 = 13 bytes a face. Values go out in the machine's own byte order,
    // which must be little-endian to match the header.
    const Terrain& terrain = TheTerrain();
    std::ofstream ply(path, std::ios::binary);
    ply << "ply\nformat binary_little_endian 1.0\nelement vertex " << terrain.Vertices.size()
        << "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\n"
           "property float nz\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nelement face "
        << kTriangleCount << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (std::size_t i = 0; i < terrain.Vertices.size(); ++i) {
        // Copies raw memory, so it relies on Vector3 starting with x, y and z as adjacent floats.
        ply.write(reinterpret_cast<const char*>(&terrain.Vertices[i]), 3 * sizeof(float));
        ply.write(reinterpret_cast<const char*>(&terrain.Normals[i]), 3 * sizeof(float));
        // Three bytes only, as the header declares red, green and blue but no alpha.
        ply.write(reinterpret_cast<const char*>(&terrain.Colors[i]), 3);
    }
    // The header gives the list length as uchar, so each face starts with this single byte.
    const std::uint8_t corners = 3;
    for (std::size_t t = 0; t < terrain.Indices.size(); t += 3) {
        ply.write(reinterpret_cast<const char*>(&corners), 1);
        ply.write(reinterpret_cast<const char*>(&terrain.Indices[t]), 3 * sizeof(std::int32_t));
    }
}

void BM_AssimpObjExport(benchmark::State& state) {
    const fs::path ply = WorkFolder() / "terrain.ply";
    // Written ahead of the loop, so only reading the PLY file is timed, not making it.
    WriteTerrainPly(ply);
    const fs::path obj = WorkFolder() / "assimp.obj";
    const std::string command =
        "assimp export '" + ply.string() + "' '" + obj.string() + "' -fobj > /dev/null 2>&1";
    for (auto _ : state) {
        const auto start = Clock::now();
        // Runs through a shell and waits for it, so the time also holds the start of the shell and
        // of assimp. A missing program shows up as a non-zero status.
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A failed run adds nothing to gAssimp. If the first one fails, Runs stays 0 and main
        // leaves out the assimp line and the ratio.
        if (status != 0 || !fs::exists(obj)) {
            state.SkipWithError("assimp export failed");
            return;
        }
        state.SetIterationTime(seconds);
        gAssimp.Seconds += seconds;
        gAssimp.Bytes += static_cast<double>(fs::file_size(obj));
        ++gAssimp.Runs;
    }
}

BENCHMARK(BM_ObjExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpObjExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto report = [](const char* what, const Totals& totals) {
        const double seconds = totals.Seconds / totals.Runs;
        // Megabytes of 10^6 bytes, not 2^20.
        const double megabytes = totals.Bytes / totals.Runs / 1e6;
        std::printf("%s: %.2f s, %.1f MB, %.1f MB/s\n", what, seconds, megabytes, megabytes / seconds);
    };
    // A benchmark filter on the command line can leave either side without runs; these checks also
    // keep report from dividing by zero.
    if (gOurs.Runs > 0) {
        report("OBJ export of 1000000 triangles (positions with colours, normals, faces)", gOurs);
    }
    if (gAssimp.Runs > 0) {
        report("assimp export of the same mesh to OBJ (binary PLY read included)", gAssimp);
    }
    // A time ratio below 1 means our export is faster. The two texts can differ in size, so the
    // MB/s ratio need not be its inverse.
    if (gOurs.Runs > 0 && gAssimp.Runs > 0) {
        std::printf("ratio ours / assimp: %.2f (time), %.2f (MB/s)\n",
                    (gOurs.Seconds / gOurs.Runs) / (gAssimp.Seconds / gAssimp.Runs),
                    (gOurs.Bytes / gOurs.Seconds) / (gAssimp.Bytes / gAssimp.Seconds));
    }
    fs::remove_all(WorkFolder());
    return 0;
}
