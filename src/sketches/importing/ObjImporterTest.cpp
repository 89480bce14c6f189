/*
 * Checks reading and writing of OBJ text, and the preparation of custom object meshes, against
 * literal texts and worked-out values. Message turns a failed read into its error text, so the
 * error cases compare whole messages with file and line. Triangle and Strip build meshes in memory
 * for the writing and preparation tests. One test also runs the assimp command on a written file,
 * so it needs that tool installed.
 */
#include "sketches/importing/ObjImporter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "sketches/importing/CustomObjMeshPreparation.h"
#include "testing/base/RunCommand.h"
#include "testing/core/TempFolder.h"

namespace qzr::sketches::importing {
namespace {

using math::types::Color32;
using math::types::Vector3;

// Catches FormatError alone; an exception of another type escapes and fails the test. A read that
// succeeds gives "no error", which equals none of the expected messages.
std::string Message(const std::string& text, const ObjImportLimits& limits = {}) {
    try {
        ObjImporter::Import(text, "part.obj", limits);
    } catch (const base::FormatError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ObjImporterTest, FacesBecomeTrianglesOfOneVertexPerPositionAndNormal) {
    const std::string text =
        "# a square and a triangle\n"
        "mtllib parts.mtl\n"
        "o Square\n"
        "v 0 0 0 1 0 0\n"
        "v 1 0 0\n"
        "v 1 1 0\n"
        "v 0 1 0\n"
        "vn 0 0 1\n"
        "vt 0 0\n"
        "usemtl red\n"
        "f 1//1 2//1 3//1 4//1\n"
        "g Second\r\n"
        "f -4/1 -3/1 -1/1\n";
    // The text cut at every place gives the same meshes as the text in one piece.
    for (std::size_t cut = 0; cut <= text.size(); cut += 7) {
        // A new importer for each cut, since Finish hands its meshes out. The cut moves on by
        // seven characters a round, starting with an empty first piece.
        ObjImporter importer("parts.obj");
        importer.Feed(std::string_view(text).substr(0, cut));
        importer.Feed(std::string_view(text).substr(cut));
        const auto meshes = importer.Finish();
        ASSERT_EQ(meshes.size(), 2U);
        const auto& square = meshes[0];
        EXPECT_EQ(square.Name, "Square");
        EXPECT_EQ(square.Vertices.size(), 4U);
        // Vertices are numbered in the order the faces first use them, and the four corners become
        // a fan around vertex 0.
        EXPECT_EQ(square.Triangles, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
        ASSERT_EQ(square.Normals.size(), 4U);
        EXPECT_EQ(square.Normals[3].z, 1.0F);
        ASSERT_EQ(square.Colors.size(), 4U);
        EXPECT_EQ(square.Colors[0].r, 255);
        EXPECT_EQ(square.Colors[0].g, 0);
        // Only the first vertex line has a colour; the others are filled with white once the file
        // has any.
        EXPECT_EQ(square.Colors[1].g, 255) << "a vertex without a colour is white";
        const auto& second = meshes[1];
        // This group line ends in a carriage return, which must not become part of the name.
        EXPECT_EQ(second.Name, "Second");
        EXPECT_EQ(second.Vertices.size(), 3U);
        EXPECT_TRUE(second.Normals.empty()) << "faces without normals leave the mesh without";
        // With four positions read, -4, -3 and -1 mean the first, second and fourth, so the last
        // vertex of this mesh is (0, 1, 0).
        EXPECT_EQ(second.Vertices[2].y, 1.0F);
        EXPECT_EQ(second.Vertices[2].x, 0.0F);
    }
}

// Covers indices out of range, missing corners and fields that are no numbers. 1e39 is well formed
// but beyond the range of a float (about 3.4e38), and the index of twenty nines doesn't fit 64
// bits, so both are refused as text.
TEST(ObjImporterTest, WhatCannotBeReadNamesTheFileAndLine) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "part.obj: line 3: vertex index 3 is out of range (2 defined)"},
        {"v 0 0 0\nf 0 1 1\n", "part.obj: line 2: vertex index 0 is out of range (1 defined)"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//4 2 3\n",
         "part.obj: line 4: normal index 4 is out of range (0 defined)"},
        {"v 0 0\n", "part.obj: line 1: missing coordinate"},
        {"\n\nv 0 x 0\n", "part.obj: line 3: \"x\" is no number"},
        {"v 0 nan 0\n", "part.obj: line 1: \"nan\" is no number"},
        {"v 1e39 0 0\n", "part.obj: line 1: \"1e39\" is no number"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "part.obj: line 3: a face needs at least three vertices"},
        {"v 0 0 0\nf a b c\n", "part.obj: line 2: \"a\" is no vertex index"},
        {"v 0 0 0\nf 99999999999999999999 1 1\n",
         "part.obj: line 2: \"99999999999999999999\" is no vertex index"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Message(c.text), c.message) << c.text;
    }
}

// What the table below checks of a mesh read.
struct MeshSummary {
    std::string name;
    std::vector<std::int32_t> triangles;
    std::size_t vertices;
    // The defaults here and below let a table row leave out normals and colours when it expects
    // none.
    bool normals = false;
    std::vector<Color32> colors = {};
    friend bool operator==(const MeshSummary&, const MeshSummary&) = default;
};

// The table of OBJ texts that the object import reads too (output/obj/ObjImporterTest): what the custom
// objects' reader makes of each, its meshes in the file's axes or the error.
TEST(ObjImporterTest, TheSharedTableOfObjTexts) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    struct Case {
        std::string text;
        std::vector<MeshSummary> meshes;
        // Empty means that the text must read without an error.
        std::string error = "";
    };
    const Color32 white(255, 255, 255, 255);
    // Some rows rest on arithmetic: an alpha of 0.5 is 127.5 of 255 and rounds to 128. Group B
    // reuses positions 1, 3 and 4 but numbers its own vertices 0, 1, 2. In the last row the tabbed
    // line and the square's first line give the same coordinates, yet three vertices are expected:
    // corners are told apart by index, not by value.
    const Case cases[] = {
        {square + "f 1 2 3 4", {{"", {0, 1, 2, 0, 2, 3}, 4}}},
        {square + "vt 0 0\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3", {{"", {0, 1, 2}, 3}}},
        {square + "vn 0 0 1\nf 1//1 2//1 3//1", {{"", {0, 1, 2}, 3, true}}},
        {square + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1 4/1/1", {{"", {0, 1, 2, 0, 2, 3}, 4, true}}},
        {square + "f -4 -3 -2", {{"", {0, 1, 2}, 3}}},
        {square + "o A\nf 1 2 3\ng B\nf 1 3 4", {{"A", {0, 1, 2}, 3}, {"B", {0, 1, 2}, 3}}},
        {"v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 0 1 0.5\nf 1 2 3",
         {{"", {0, 1, 2}, 3, false, {Color32(255, 0, 0, 255), white, Color32(0, 0, 255, 128)}}}},
        {"mtllib parts.mtl\nusemtl red\n" + square + "f 1 2 3", {{"", {0, 1, 2}, 3}}},
        {square + "f 1 2 3 # a comment\nv 0 0 0 # another", {{"", {0, 1, 2}, 3}}},
        {square + "f 1 2 9", {}, "part.obj: line 5: vertex index 9 is out of range (4 defined)"},
        {square + "f 1 2", {}, "part.obj: line 5: a face needs at least three vertices"},
        {square + "f 1 2 3\nv 0 x 0", {}, "part.obj: line 6: \"x\" is no number"},
        {square + "f 1 a 3", {}, "part.obj: line 5: \"a\" is no vertex index"},
        {"v\t0\t0\t0\n" + square + "f 1 2 3", {{"", {0, 1, 2}, 3}}},
    };
    for (const Case& c : cases) {
        if (!c.error.empty()) {
            EXPECT_EQ(Message(c.text), c.error) << c.text;
            continue;
        }
        std::vector<MeshSummary> meshes;
        for (const ObjMesh& mesh : ObjImporter::Import(c.text, "part.obj")) {
            meshes.push_back(
                {mesh.Name, mesh.Triangles, mesh.Vertices.size(), !mesh.Normals.empty(), mesh.Colors});
        }
        EXPECT_EQ(meshes, c.meshes) << c.text;
    }
    // The file's axes are kept.
    EXPECT_EQ(ObjImporter::Import("v 1 2 3\nv 0 0 0\nv 0 1 0\nf 1 2 3", "part.obj").at(0).Vertices[0],
              Vector3(1, 2, 3));
}

TEST(ObjImporterTest, LimitsStopTheReadWithTheirCause) {
    ObjImportLimits limits;
    // The 41 characters are a single comment line, so the size alone stops the read, and the
    // message names no line.
    limits.MaxBytes = 40;
    EXPECT_EQ(Message(std::string(41, '#'), limits), "part.obj: the file is larger than 40 bytes");
    limits = {};
    limits.MaxVertices = 2;
    EXPECT_EQ(Message("v 0 0 0\nv 0 0 0\nv 0 0 0\n", limits), "part.obj: line 3: more than 2 vertices");
    limits = {};
    limits.MaxTriangles = 2;
    EXPECT_EQ(Message("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nf 1 2 3\n", limits),
              "part.obj: line 6: more than 2 triangles");
    // A line without end can't make the reader hold more than a bounded piece of it.
    ObjImporter importer("part.obj");
    // Twenty pieces of 65536 characters are about 1.3 million, far below the default MaxBytes, so
    // the error must come from the bound on a single line.
    const std::string piece(1 << 16, 'x');
    EXPECT_THROW(
        {
            for (int i = 0; i < 20; ++i) {
                importer.Feed(piece);
            }
        },
        base::FormatError);
}

// A right triangle with its corner at x, one unit along each side, the same colour on each vertex.
ObjMesh Triangle(float x, Color32 color, bool normals) {
    ObjMesh mesh;
    mesh.Vertices = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    if (normals) {
        mesh.Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    }
    mesh.Colors = {color, color, color};
    mesh.Triangles = {0, 1, 2};
    return mesh;
}

TEST(ObjImporterTest, WrittenMeshesReadBackAndTheAssetImporterAgrees) {
    std::ostringstream out;
    {
        ObjWriter writer(out, "Sketch");
        writer.Write(Triangle(0, Color32(255, 0, 0, 255), false));
        writer.Write(Triangle(0.1F, Color32(0, 0, 255, 255), true));
    }
    const auto text = out.str();
    EXPECT_EQ(text.substr(0, 8), "g Sketch");
    // The second mesh counts its vertices on from 4 but its normals from 1, because the first mesh
    // wrote none.
    EXPECT_NE(text.find("f 4//1 5//2 6//3"), std::string::npos) << text;
    EXPECT_EQ(text.find("usemtl"), std::string::npos);
    EXPECT_EQ(text.find("vt"), std::string::npos);

    const auto meshes = ObjImporter::Import(text, "sketch.obj");
    // Both meshes were written under one "g" line, so they come back as a single mesh with 3 + 3
    // vertices.
    ASSERT_EQ(meshes.size(), 1U);
    EXPECT_EQ(meshes[0].Vertices.size(), 6U);
    // Vertex 3 is the first of the second mesh, at x = 0.1.
    EXPECT_EQ(meshes[0].Vertices[3].x, 0.1F) << "the shortest form reads back to the same float";
    EXPECT_EQ(meshes[0].Colors[3].b, 255);
    EXPECT_EQ(meshes[0].Triangles.size(), 6U);

    // A missing tool fails the test; it is not skipped.
    if (qzr::testing::CommandOutput("command -v assimp").empty()) {
        FAIL() << "assimp is not installed (scripts/setup installs it)";
    }
    qzr::testing::TempFolder folder("qzr-obj-peer-");
    const auto file = folder / "sketch.obj";
    std::ofstream(file) << text;
    // Error output is merged in, so a failing command shows its reason in the messages below.
    const auto info = qzr::testing::CommandOutput("assimp info '" + file.string() + "' -r 2>&1");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(Faces:\s+(\d+))"))) << info;
    // One face from each mesh, and the largest x is 0.1 + 1 from the second.
    EXPECT_EQ(match[1].str(), "2") << info;
    EXPECT_NE(info.find("Maximum point      (1.100000 1.000000 0.000000)"), std::string::npos) << info;
}

// A strip of n vertices has n - 2 triangles, each sharing two vertices with the one before: five
// vertices give 0 1 2, 1 2 3 and 2 3 4. The y values alternate between 0 and 1, so no triangle is
// flat.
ObjMesh Strip(std::size_t vertices) {
    ObjMesh mesh;
    for (std::size_t i = 0; i < vertices; ++i) {
        mesh.Vertices.emplace_back(static_cast<float>(i), static_cast<float>(i % 2), 0.0F);
    }
    for (std::size_t i = 0; i + 2 < vertices; ++i) {
        const auto a = static_cast<std::int32_t>(i);
        mesh.Triangles.insert(mesh.Triangles.end(), {a, a + 1, a + 2});
    }
    return mesh;
}

TEST(CustomObjMeshPreparationTest, MeshesStayBelowTheVertexLimitAndColoursDarken) {
    const Color32 grey(200, 100, 50, 255);
    const Color32 other(10, 20, 30, 128);
    // Splitting 65001 vertices leaves one triangle, whose two shared vertices are repeated, hence
    // 3; in the same way 70000 leaves 5000 + 2. Meshes of one colour are joined at 64999 vertices
    // together but not at 65000, and those of different colours stay apart. In the last case the
    // grey meshes of 3 and 4 are joined to 7 across the large one between them.
    const struct {
        std::vector<std::pair<std::size_t, Color32>> meshes;
        std::vector<std::size_t> vertices;
    } cases[] = {
        {{{65001, grey}}, {65000, 3}},
        {{{40000, grey}, {25000, grey}}, {40000, 25000}},
        {{{40000, grey}, {24999, grey}}, {64999}},
        {{{40000, grey}, {24999, other}}, {40000, 24999}},
        {{{3, grey}, {70000, other}, {4, grey}}, {65000, 5002, 7}},
    };
    for (const auto& c : cases) {
        std::vector<ColoredMesh> input;
        for (const auto& [count, color] : c.meshes) {
            input.push_back({Strip(count), color});
        }
        const auto prepared = PrepareCustomObjMeshes(input);
        std::vector<std::size_t> vertices;
        for (const auto& mesh : prepared) {
            vertices.push_back(static_cast<std::size_t>(mesh.GetVertices(false).Count()));
        }
        EXPECT_EQ(vertices, c.vertices) << c.meshes.size() << " meshes, first " << c.meshes[0].first;
    }
    const auto dark = Darkened(grey);
    // Each colour channel falls to six tenths, 200 to 120, while alpha stays.
    EXPECT_EQ((std::vector<int>{dark.r, dark.g, dark.b, dark.a}), (std::vector<int>{120, 60, 30, 255}));

    // Combined meshes keep every triangle on its own vertices, in engineering axes.
    ObjMesh a = Strip(3);
    ObjMesh b = Strip(3);
    b.Vertices[0] = {5, 6, 7};
    const auto combined = PrepareCustomObjMeshes({{a, grey}, {b, grey}});
    ASSERT_EQ(combined.size(), 1U);
    EXPECT_EQ(combined[0].Triangles, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    // Index 3 is the first vertex of b, after the three of a. Its (5, 6, 7) comes out as (5, 7,
    // 6), with y and z exchanged.
    const auto v = combined[0].GetVertices(false)[3];
    EXPECT_EQ((std::vector<double>{v.X, v.Y, v.Z}), (std::vector<double>{5, 7, 6}));
    EXPECT_EQ(combined[0].Color()->r, 120);
}

}  // namespace
}  // namespace qzr::sketches::importing
