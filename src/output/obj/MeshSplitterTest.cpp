/*
 * Checks the two ways of splitting a mesh and the vertex compaction beneath them. Disjoint builds
 * meshes whose triangles share no vertices, so that vertex and triangle counts follow from each
 * other, and Collect runs a lazy split to its end. Coordinates, colours and normals often encode
 * the number of their triangle or vertex, which lets a test see where an entry came from. The
 * tests with meshes create a store of their own; the compaction test works on plain vectors.
 */
#include "output/obj/MeshSplitter.h"

#include <gtest/gtest.h>

namespace qzr::output::obj {
namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using Mesh = MeshSplitter::Mesh;
using Normal = MeshSplitter::CompressedNormal;

const Color32 kRed(255, 0, 0, 255);
const Color32 kBlue(0, 0, 255, 255);

// `triangles` disjoint triangles (each uses three vertices of its own) with an optional colour per
// triangle and texture coordinates.
std::shared_ptr<Mesh> Disjoint(model::streaming::MeshStorage& storage, std::int32_t triangles,
                               const std::vector<Color32>& triangleColors = {}, bool withUvs = false) {
    // Triangle t gets the indices 3t to 3t + 2 and the vertices (t, 0, 0), (t, 1, 0) and (t, 2,
    // 0), so the x of a vertex names its triangle. When colours are given there must be one for
    // every triangle.
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    for (std::int32_t t = 0; t < triangles; ++t) {
        for (int c = 0; c < 3; ++c) {
            indices.push_back(static_cast<std::int32_t>(vertices.size()));
            vertices.emplace_back(static_cast<float>(t), static_cast<float>(c), 0.0F);
            if (!triangleColors.empty()) {
                colors.push_back(triangleColors[static_cast<std::size_t>(t)]);
            }
            if (withUvs) {
                uvs.emplace_back(static_cast<float>(t), 0.5F);
            }
        }
    }
    // One normal per vertex is needed, because the compaction rejects a vertex index that has no
    // normal.
    const std::vector<Normal> normals(vertices.size(), Normal::Create(Vector3(0, 1, 0)));
    return MeshSplitter::CreateNewMeshObject(vertices, indices, normals, colors, uvs, storage);
}

// Takes the generator by value and runs it to the end, so parts that are normally built on demand
// are all held at once.
std::vector<std::shared_ptr<Mesh>> Collect(base::Generator<std::shared_ptr<Mesh>> parts) {
    std::vector<std::shared_ptr<Mesh>> all;
    for (auto& part : parts) {
        all.push_back(std::move(part));
    }
    return all;
}

TEST(MeshSplitter, AMeshIsSplitOnlyAboveTheVertexLimit) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    // 65000 vertices: 21666 triangles and two extra vertices no triangle uses.
    auto limit = Disjoint(*storage, 21666);
    {
        std::vector<Vector3> vertices;
        for (const auto& v : limit->Vertices()->Synchronized()) {
            vertices.push_back(v);
        }
        // The triangles use 21666 * 3 = 64998 vertices; the resize brings the list to exactly the
        // limit, the largest mesh that must come back whole.
        vertices.resize(65000);
        limit->SetVertices(vertices);
        limit->SetNormals(std::vector<Normal>(65000));
    }
    const auto same = Collect(MeshSplitter::SplitMeshObject(limit));
    ASSERT_EQ(same.size(), 1U);
    // Compares pointers: the very same mesh is expected, not an equal copy.
    EXPECT_EQ(same[0], limit);
    EXPECT_EQ(same[0]->Vertices()->Count(), 65000);

    // 99999 vertices in 33333 disjoint triangles.
    const auto parts = Collect(MeshSplitter::SplitMeshObject(Disjoint(*storage, 33333)));
    // The first part closes at 64998 vertices, which is 21666 triangles. The remaining 33333 -
    // 21666 = 11667 triangles bring 35001 vertices into the second.
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_EQ(parts[0]->Vertices()->Count(), 64998);
    EXPECT_EQ(parts[0]->Indices()->Count(), 21666 * 3);
    EXPECT_EQ(parts[1]->Vertices()->Count(), 35001);
    EXPECT_EQ(parts[1]->Indices()->Count(), 11667 * 3);
    // Triangles keep their order: the second part starts with triangle 21666.
    EXPECT_EQ((*parts[1]->Vertices())[0], Vector3(21666.0F, 0.0F, 0.0F));
    // In the source this triangle began at index 64998; the numbering starts again at 0 in the new
    // part.
    EXPECT_EQ((*parts[1]->Indices())[0], 0);
    EXPECT_FALSE(parts[0]->HasVertexColors());
    // A source without texture coordinates must give parts without them, not parts filled with
    // zeros.
    EXPECT_EQ(parts[0]->Uvs()->Count(), 0);
}

TEST(MeshSplitter, PartsOfASharedVertexMeshStayWithinTheLimit) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    // A strip: every triangle shares two vertices with the one before.
    const std::int32_t count = 200000;
    std::vector<Vector3> vertices(count);
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 0; i + 2 < count; ++i) {
        vertices[static_cast<std::size_t>(i)] = Vector3(static_cast<float>(i), 0, 0);
        indices.insert(indices.end(), {i, i + 1, i + 2});
    }
    const std::vector<Normal> normals(vertices.size());
    auto mesh = MeshSplitter::CreateNewMeshObject(vertices, indices, normals, {}, {}, *storage);
    std::size_t triangles = 0;
    for (const auto& part : MeshSplitter::SplitMeshObject(mesh)) {
        EXPECT_LE(part->Vertices()->Count(), MeshSplitter::MaxVertices);
        triangles += static_cast<std::size_t>(part->Indices()->Count()) / 3;
    }
    // The two vertices shared across a cut are copied into both parts, so vertex counts do not add
    // up to the source; triangle counts must.
    EXPECT_EQ(triangles, indices.size() / 3);
}

TEST(MeshSplitter, ColourRunsBecomeParts) {
    struct Case {
        std::vector<Color32> triangles;
        std::vector<std::int32_t> trianglesPerPart;
    };
    // The row red, blue, red expects three parts: only neighbouring triangles are joined, and a
    // colour that returns later starts a new part.
    const Case cases[] = {
        {{kRed, kRed, kBlue}, {2, 1}},
        {{kRed, kBlue, kRed}, {1, 1, 1}},
        {{kBlue}, {1}},
        // Only the alpha differs.
        {{kRed, Color32(255, 0, 0, 254)}, {1, 1}},
    };
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    for (const Case& c : cases) {
        const auto parts = Collect(MeshSplitter::SplitMeshStructByColor(
            Disjoint(*storage, static_cast<std::int32_t>(c.triangles.size()), c.triangles, true)));
        ASSERT_EQ(parts.size(), c.trianglesPerPart.size());
        // Number of the source triangle that opens the current part; it grows by the length of
        // each run, so for the lengths 2 and 1 it is 0 and then 2.
        std::size_t triangle = 0;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            EXPECT_EQ(parts[p]->Indices()->Count(), c.trianglesPerPart[p] * 3);
            // Holds because the triangles are disjoint, which gives three vertices to a triangle.
            EXPECT_EQ(parts[p]->Vertices()->Count(), c.trianglesPerPart[p] * 3);
            EXPECT_EQ((*parts[p]->Colors())[0], c.triangles[triangle]);
            EXPECT_EQ(parts[p]->Uvs()->Count(), parts[p]->Vertices()->Count());
            triangle += static_cast<std::size_t>(c.trianglesPerPart[p]);
        }
    }
}

TEST(MeshSplitter, AMeshWithoutColoursOrTrianglesIsNotCutByColour) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    // These 90000 vertices are above MaxVertices, so the test also shows that the split by colour
    // sets no vertex limit.
    auto plain = Disjoint(*storage, 30000);
    const auto same = Collect(MeshSplitter::SplitMeshStructByColor(plain));
    ASSERT_EQ(same.size(), 1U);
    EXPECT_EQ(same[0], plain);

    const std::vector<Vector3> vertices{{0, 0, 0}};
    const std::vector<Normal> normals(1);
    const std::vector<Color32> colors{kRed};
    auto noTriangles = MeshSplitter::CreateNewMeshObject(vertices, {}, normals, colors, {}, *storage);
    // Once a mesh has colours, the lack of triangles gives an empty result, whereas a mesh without
    // colours is handed back as it is.
    EXPECT_TRUE(Collect(MeshSplitter::SplitMeshStructByColor(noTriangles)).empty());
}

TEST(MeshSplitter, UnusedVerticesAreLeftOutOfNewParts) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    // Vertex 1 is used by no triangle.
    const std::vector<Vector3> vertices{{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    // The first triangle starts at vertex 0, which is red, and the second at vertex 4, which is
    // blue. Vertices 2 and 3 belong to both, and their red does not matter for the second
    // triangle.
    const std::vector<std::int32_t> indices{0, 2, 3, 4, 2, 3};
    const std::vector<Normal> normals(vertices.size());
    const std::vector<Color32> colors{kRed, kRed, kRed, kRed, kBlue};
    auto mesh = MeshSplitter::CreateNewMeshObject(vertices, indices, normals, colors, {}, *storage);
    const auto parts = Collect(MeshSplitter::SplitMeshStructByColor(mesh));
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_EQ(parts[0]->Vertices()->Count(), 3);
    EXPECT_EQ(parts[1]->Vertices()->Count(), 3);
    // The second part maps 4 to 0, 2 to 1 and 3 to 2, so old vertex 4 comes first and the new
    // indices are 0, 1, 2.
    EXPECT_EQ((*parts[1]->Vertices())[0], Vector3(5, 5, 5));
    EXPECT_EQ((*parts[1]->Indices())[1], 1);
}

TEST(MeshSplitter, CompactionPlacesEachOldVertexAtItsNewIndex) {
    std::vector<Vector3> oldVertices(10);
    // Plain integers stand in for the normals, which the template allows, and 100 + i keeps them
    // distinct from the vertex numbers.
    std::vector<int> oldNormals(10);
    std::vector<Color32> oldColors(10);
    std::vector<Vector2> oldUvs(10);
    for (int i = 0; i < 10; ++i) {
        oldVertices[static_cast<std::size_t>(i)] = Vector3(static_cast<float>(i), 0, 0);
        oldNormals[static_cast<std::size_t>(i)] = 100 + i;
        oldColors[static_cast<std::size_t>(i)] = Color32(static_cast<std::uint8_t>(i), 0, 0, 255);
        oldUvs[static_cast<std::size_t>(i)] = Vector2(static_cast<float>(i), 1);
    }
    struct Case {
        std::unordered_map<std::int32_t, std::int32_t> mapping;
        bool hasColors;
        bool withUvs;
        // The old index expected at each new position: the mapping 7 to 0, 3 to 1 and 9 to 2 reads
        // 7, 3, 9.
        std::vector<float> order;
    };
    const Case cases[] = {
        {{{7, 0}, {3, 1}, {9, 2}}, true, true, {7, 3, 9}},
        {{{4, 0}}, false, false, {4}},
        {{{0, 1}, {1, 0}}, true, false, {1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> vertices;
        std::vector<int> normals;
        std::vector<Color32> colors;
        std::vector<Vector2> uvs;
        // An empty span for the texture coordinates is how a caller says the old mesh has none;
        // colours are controlled by the flag instead, although the old colours are passed in every
        // case.
        MeshSplitter::GetVerticesAndNormalsForNewIndices<int>(
            oldVertices, oldNormals, oldColors,
            c.withUvs ? std::span<const Vector2>(oldUvs) : std::span<const Vector2>(), c.mapping, c.hasColors,
            vertices, normals, colors, uvs);
        ASSERT_EQ(vertices.size(), c.order.size());
        EXPECT_EQ(colors.size(), c.hasColors ? c.order.size() : 0U);
        EXPECT_EQ(uvs.size(), c.withUvs ? c.order.size() : 0U);
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(vertices[i].x, c.order[i]);
            EXPECT_EQ(normals[i], 100 + static_cast<int>(c.order[i]));
            if (c.hasColors) {
                EXPECT_EQ(colors[i].r, static_cast<std::uint8_t>(c.order[i]));
            }
            if (c.withUvs) {
                EXPECT_EQ(uvs[i].x, c.order[i]);
            }
        }
    }
    std::vector<Vector3> vertices;
    std::vector<int> normals;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    // Old index 10 is one past the last of the ten entries, the smallest index that has to be
    // refused.
    EXPECT_THROW(
        MeshSplitter::GetVerticesAndNormalsForNewIndices<int>(
            oldVertices, oldNormals, oldColors, oldUvs, {{10, 0}}, false, vertices, normals, colors, uvs),
        base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::output::obj
