/*
 * Writes a cube as a PLY file, has the assimp command line read it and compares the reported
 * counts and extents with the mesh. Since an independent program does the reading, a mistake in
 * the header or in the column order can surface here even if the writer is consistent with itself.
 * The cube carries normals, texture coordinates and colours, so every optional part of the header
 * is used.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "math/mesh/PlyFileSaver.h"
#include "math/mesh/PseudoMesh.h"
#include "testing/base/RunCommand.h"

// The asset importer's command line reads PLY files with its own parser; it must see the mesh we wrote.

namespace qzr::math {
namespace {

using qzr::testing::CommandOutput;

// A unit cube with a vertex set per face, outward normals, texture coordinates and one colour.
PseudoMesh Cube() {
    // Six faces with four corners each give 24 vertices, and two triangles per face give 12
    // triangles.
    std::vector<Vector3D> vertices;
    std::vector<Vector3D> normals;
    std::vector<Vector2D> uvs;
    std::vector<std::int32_t> triangles;
    for (int axis = 0; axis < 3; ++axis) {
        for (const double side : {0.0, 1.0}) {
            // Taken before the face's corners are added, so it is the index of the first of them.
            const auto base = static_cast<std::int32_t>(vertices.size());
            for (const auto& [s, t] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
                double p[3];
                p[axis] = side;
                // s and t go to the two axes that follow `axis` in cyclic order. That makes the
                // corner sequence turn counter-clockwise when seen from the positive side of
                // `axis`, for all three axes.
                p[(axis + 1) % 3] = s;
                p[(axis + 2) % 3] = t;
                vertices.emplace_back(p[0], p[1], p[2]);
                double n[3] = {0, 0, 0};
                n[axis] = side == 0.0 ? -1.0 : 1.0;
                normals.emplace_back(n[0], n[1], n[2]);
                uvs.emplace_back(s, t);
            }
            // On the far side that order already faces outward. On the near side outward is the
            // negative direction, so the last two corners of each triangle are swapped.
            if (side == 1.0) {
                triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            } else {
                triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
            }
        }
    }
    std::vector<types::Color32> colors(vertices.size(), types::Color32(200, 100, 50, 255));
    return PseudoMesh(std::move(vertices), std::move(triangles), std::move(normals), std::move(colors),
                      std::move(uvs));
}

// Returns the rest of the first line in which the name is followed by an optional colon and white
// space, so "Vertices:   24" gives "24". A missing field gives an empty string, which then fails
// the comparison. The name becomes part of the pattern unescaped, so it should contain no regex
// characters.
std::string Field(const std::string& info, const std::string& name) {
    const std::regex pattern(name + R"(:?\s+([^\n]+))");
    std::smatch match;
    return std::regex_search(info, match, pattern) ? match[1].str() : std::string();
}

TEST(PlyFileSaverPeerTest, AssetImporterReadsTheCube) {
    // The shell prints nothing for an unknown command. FAIL also returns from the test, so nothing
    // below runs without the tool.
    if (CommandOutput("command -v assimp").empty()) {
        FAIL() << "assimp is not installed (scripts/setup installs it)";
    }
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto directory =
        std::filesystem::temp_directory_path() / ("qzr-ply-peer-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const auto file = directory / "cube.ply";
    {
        // The mesh needs a name, because PlyString is deleted for temporaries. The enclosing block
        // ends before the import so that the stream is flushed and closed when the other program
        // opens the file.
        const PseudoMesh cube = Cube();
        std::ofstream out(file);
        for (const std::string& line : PlyFileSaver::PlyString(cube)) {
            out << line << '\n';
        }
    }

    // A raw import keeps the file's vertices and faces as they are.
    const std::string info = CommandOutput("assimp info '" + file.string() + "' -r 2>&1");
    // Cleans up before the first assertion, since a failing ASSERT leaves the test at once.
    std::filesystem::remove_all(directory);
    // Without this text there is no report to search, so the test stops here and shows the tool's
    // output.
    ASSERT_NE(info.find("Importing file"), std::string::npos) << info;
    EXPECT_EQ(Field(info, "Vertices"), "24") << info;
    EXPECT_EQ(Field(info, "Faces"), "12") << info;
    EXPECT_EQ(Field(info, "Primitive Types"), "triangles") << info;
    EXPECT_EQ(Field(info, "Minimum point"), "(0.000000 0.000000 0.000000)") << info;
    EXPECT_EQ(Field(info, "Maximum point"), "(1.000000 1.000000 1.000000)") << info;
}

}  // namespace
}  // namespace qzr::math
