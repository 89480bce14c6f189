/*
 * Turns small meshes into lists of lines and compares them with hand-written ASCII PLY text. A
 * helper collects the whole sequence so that header, vertex and face lines can be checked by
 * position, while one test walks the iterator itself to show when the mesh is read. The header has
 * twelve lines for bare positions and grows by one line for each further vertex property.
 */
#include "math/mesh/PlyFileSaver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/mesh/PseudoMesh.h"

namespace qzr::math {
namespace {

std::vector<std::string> Lines(const PseudoMesh& mesh) {
    std::vector<std::string> lines;
    for (const std::string& line : PlyFileSaver::PlyString(mesh)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(PlyFileSaverTest, BareMeshHasTheTwelveFixedHeaderLines) {
    // The values pin the number format: at most six decimals with trailing zeros dropped. 1/3
    // becomes 0.333333, 1e-7 becomes 0, and 1234567.1234567 is written without an exponent.
    const PseudoMesh mesh({{0, 0, 0}, {1.0 / 3.0, 2, 1e-7}, {-0.5, 1234567.1234567, 3}}, {0, 2, 1});
    const std::vector<std::string> expected = {
        "ply",
        "format ascii 1.0",
        "element vertex 3",
        "property float x",
        "property float y",
        "property float z",
        "element face 1",
        "property list uchar int vertex_indices",
        "element edge 0",
        "property int vertex1",
        "property int vertex2",
        "end_header",
        "0 0 0",
        "0.333333 2 0",
        "-0.5 1234567.123457 3",
        "3 0 2 1",
    };
    EXPECT_EQ(Lines(mesh), expected);
}

TEST(PlyFileSaverTest, NormalsTextureCoordinatesAndColoursFollowThePosition) {
    const PseudoMesh mesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                          {{10, 20, 30, 255}, {0, 0, 0, 0}, {255, 128, 1, 2}},
                          {{0.25, 0.75}, {0, 1}, {1, 0}});
    const auto lines = Lines(mesh);
    // Twelve fixed lines plus nine properties (three normal, two texture, four colour) make 21, so
    // vertices start at index 21 and the face is at 24.
    ASSERT_EQ(lines.size(), 21u + 3u + 1u);
    const std::vector<std::string> properties(lines.begin() + 3, lines.begin() + 15);
    EXPECT_EQ(properties, (std::vector<std::string>{
                              "property float x", "property float y", "property float z", "property float nx",
                              "property float ny", "property float nz", "property float u",
                              "property float v", "property uchar red", "property uchar green",
                              "property uchar blue", "property uchar alpha"}));
    EXPECT_EQ(lines[15], "element face 1");
    EXPECT_EQ(lines[20], "end_header");
    EXPECT_EQ(lines[21], "1 2 3 0 0 1 0.25 0.75 10 20 30 255");
    EXPECT_EQ(lines[23], "7 8 9 1 0 0 1 0 255 128 1 2");
    EXPECT_EQ(lines[24], "3 0 1 2");
}

TEST(PlyFileSaverTest, OnlyWholeTrianglesAreWritten) {
    // Five indices hold one whole triangle; the trailing 2 and 1 must reach neither the face count
    // nor the face lines.
    PseudoMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 2, 1});
    const auto lines = Lines(mesh);
    EXPECT_EQ(lines[6], "element face 1");
    EXPECT_EQ(lines.back(), "3 0 1 2");
    EXPECT_EQ(lines.size(), 12u + 3u + 1u);
}

TEST(PlyFileSaverTest, LinesAreReadFromTheMeshWhenAskedFor) {
    PseudoMesh mesh({{0, 0, 0}}, {});
    const auto sequence = PlyFileSaver::PlyString(mesh);
    mesh.Triangles = {0, 0, 0};
    auto it = sequence.begin();
    EXPECT_EQ(*it, "ply");
    // Replaced after "ply" was read, yet the later lines must show two vertices: the sequence
    // refers to the mesh instead of copying it, so the mesh has to outlive it.
    mesh = PseudoMesh({{0, 0, 0}, {1, 1, 1}}, {0, 1, 1});
    std::vector<std::string> rest;
    for (++it; it != sequence.end(); ++it) {
        rest.push_back(*it);
    }
    EXPECT_EQ(rest[1], "element vertex 2");
    EXPECT_EQ(rest.back(), "3 0 1 1");
}

TEST(PlyFileSaverTest, MissingVertexDataIsReportedNotRead) {
    PseudoMesh mesh({{0, 0, 0}, {1, 0, 0}}, {}, {}, {{1, 2, 3, 4}, {1, 2, 3, 4}});
    // The constructor insists on matching lengths, so the mismatch, one colour for two vertices,
    // is made afterwards through the mutable list.
    mesh.GetColors().pop_back();
    EXPECT_THROW(Lines(mesh), base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::math
