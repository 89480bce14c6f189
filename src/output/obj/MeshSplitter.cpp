/*
 * Both ways of splitting walk the index list three entries at a time and feed a PartBuilder, which
 * renumbers the vertices, gathers their data and creates the new mesh before it is cleared for the
 * next part. The split by vertex count takes the store's read views afresh for each part, while
 * the split by colour works on copies made at the start. In both, the views are gone before a mesh
 * is created or yielded, since creating a mesh writes to the same store.
 */
#include "output/obj/MeshSplitter.h"

#include "math/types/Color32.h"

namespace qzr::output::obj {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// The vertex lists of the mesh being split, read through one set of views.
struct SourceViews {
    std::span<const std::int32_t> Indices;
    std::span<const Vector3> Vertices;
    std::span<const MeshSplitter::CompressedNormal> Normals;
    std::span<const Vector2> Uvs;
    std::span<const Color32> Colors;
};

// The part of one pass: the map of old to new vertex indices and its renumbered triangles.
struct PartBuilder {
    std::unordered_map<std::int32_t, std::int32_t> Mapping;
    std::vector<std::int32_t> Buffer;

    // Expects three indices from `start` on and adds at most three vertices. The map's size before
    // the insertion is the next free number, and a vertex seen before keeps its own: 0, 2, 3
    // becomes 0, 1, 2, and a following 4, 2, 3 becomes 3, 1, 2.
    void AddTriangle(std::span<const std::int32_t> indices, std::size_t start) {
        for (std::size_t corner = start; corner < start + 3; ++corner) {
            const std::int32_t old = indices[corner];
            const auto [at, added] = Mapping.try_emplace(old, static_cast<std::int32_t>(Mapping.size()));
            Buffer.push_back(at->second);
        }
    }

    // The part's vertex arrays, gathered while the views are held.
    struct Arrays {
        std::vector<Vector3> Vertices;
        std::vector<MeshSplitter::CompressedNormal> Normals;
        std::vector<Color32> Colors;
        std::vector<Vector2> Uvs;
    };

    // Copies the data out of the views, so the result stays valid once they are released. An index
    // outside the source lists ends in an ArgumentOutOfRangeError here, not in AddTriangle.
    Arrays Gather(const SourceViews& source, bool hasColors) const {
        Arrays arrays;
        MeshSplitter::GetVerticesAndNormalsForNewIndices<MeshSplitter::CompressedNormal>(
            source.Vertices, source.Normals, source.Colors, source.Uvs, Mapping, hasColors, arrays.Vertices,
            arrays.Normals, arrays.Colors, arrays.Uvs);
        return arrays;
    }

    // A new mesh of the store; the store must not be locked by the caller.
    std::shared_ptr<MeshSplitter::Mesh> Create(const Arrays& arrays,
                                               model::streaming::MeshStorage& storage) const {
        return MeshSplitter::CreateNewMeshObject(arrays.Vertices, Buffer, arrays.Normals, arrays.Colors,
                                                 arrays.Uvs, storage);
    }

    // The map has to be emptied along with the buffer, because its size is what makes the next
    // part's numbering start at 0 again.
    void Clear() {
        Mapping.clear();
        Buffer.clear();
    }
};

bool SameColor(const Color32& a, const Color32& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

std::shared_ptr<MeshSplitter::Mesh> MeshSplitter::CreateNewMeshObject(
    std::span<const Vector3> vertices, std::span<const std::int32_t> indices,
    std::span<const CompressedNormal> normals, std::span<const Color32> colors, std::span<const Vector2> uvs,
    model::streaming::MeshStorage& storage) {
    std::shared_ptr<Mesh> mesh = Mesh::Create(storage);
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetIndices(indices);
    // An empty span means the mesh has no such data, and the list is then left unset.
    if (!colors.empty()) {
        mesh->SetColors(colors);
    }
    if (!uvs.empty()) {
        mesh->SetUvs(uvs);
    }
    return mesh;
}

// At 65000 vertices the caller gets the same object back, not a copy; at 65001 new meshes are
// made. The test counts unused vertices as well, so a large mesh without a complete triangle
// yields nothing.
base::Generator<std::shared_ptr<MeshSplitter::Mesh>> MeshSplitter::SplitMeshObject(
    std::shared_ptr<Mesh> meshObject) {
    if (meshObject->Vertices()->Count() <= MaxVertices) {
        co_yield meshObject;
        co_return;
    }
    for (std::shared_ptr<Mesh>& part : SplitMeshByMaximumVertices(meshObject)) {
        co_yield std::move(part);
    }
}

base::Generator<std::shared_ptr<MeshSplitter::Mesh>> MeshSplitter::SplitMeshByMaximumVertices(
    std::shared_ptr<Mesh> meshObject) {
    const bool hasColors = meshObject->HasVertexColors();
    const auto indexList = meshObject->Indices();
    const auto vertexList = meshObject->Vertices();
    const auto normalList = meshObject->Normals();
    const auto uvList = meshObject->Uvs();
    const auto colorList = meshObject->Colors();
    PartBuilder part;
    // Position in the index list, kept across the yields; it advances by whole triangles and so
    // stays a multiple of 3.
    std::size_t start = 0;
    // A part takes triangles while it has fewer vertices than this, so the last one brings it to 65000 at
    // most.
    constexpr std::size_t kFill = MaxVertices - 2;
    while (true) {
        PartBuilder::Arrays arrays;
        {
            // The store's read locks are held only while one part is gathered.
            auto indices = indexList->Synchronized();
            auto vertices = vertexList->Synchronized();
            auto normals = normalList->Synchronized();
            auto uvs = uvList->Synchronized();
            auto colors = colorList->Synchronized();
            const std::span<const std::int32_t> indexSpan = indices.Span();
            // A trailing incomplete triangle is left out.
            const std::size_t triangleEnd = indexSpan.size() - indexSpan.size() % 3;
            if (start >= triangleEnd) {
                break;
            }
            // The map is empty when a part begins, so at least one triangle is taken per pass and
            // the outer loop comes to its end.
            while (start < triangleEnd && part.Mapping.size() < kFill) {
                part.AddTriangle(indexSpan, start);
                start += 3;
            }
            const SourceViews source{indexSpan, vertices.Span(), normals.Span(), uvs.Span(), colors.Span()};
            arrays = part.Gather(source, hasColors);
            colors.Release();
            uvs.Release();
            normals.Release();
            vertices.Release();
            indices.Release();
        }
        co_yield part.Create(arrays, *meshObject->Storage());
        part.Clear();
    }
}

base::Generator<std::shared_ptr<MeshSplitter::Mesh>> MeshSplitter::SplitMeshStructByColor(
    std::shared_ptr<Mesh> meshObject) {
    // Copies taken once, so that the store is not locked while the caller uses a part.
    std::vector<std::int32_t> indices;
    std::vector<Vector3> vertices;
    std::vector<CompressedNormal> normals;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    {
        auto view = meshObject->Indices()->Synchronized();
        indices.assign(view.begin(), view.end());
    }
    {
        auto view = meshObject->Vertices()->Synchronized();
        vertices.assign(view.begin(), view.end());
    }
    {
        auto view = meshObject->Normals()->Synchronized();
        normals.assign(view.begin(), view.end());
    }
    {
        auto view = meshObject->Colors()->Synchronized();
        colors.assign(view.begin(), view.end());
    }
    {
        auto view = meshObject->Uvs()->Synchronized();
        uvs.assign(view.begin(), view.end());
    }
    if (colors.empty()) {
        co_yield meshObject;
        co_return;
    }
    // The first corner alone decides a triangle's colour; the other two may differ. An index that
    // is negative or beyond the colour list throws before the colour is read.
    const auto colorOf = [&](std::size_t triangleStart) -> const Color32& {
        const std::int32_t first = indices[triangleStart];
        if (first < 0 || static_cast<std::size_t>(first) >= colors.size()) {
            throw base::ArgumentOutOfRangeError("indices");
        }
        return colors[static_cast<std::size_t>(first)];
    };
    const std::size_t triangleEnd = indices.size() - indices.size() % 3;
    // A mesh with colours but no complete triangle yields no part at all, and colorOf(0) below
    // would have no index to read.
    if (triangleEnd == 0) {
        co_return;
    }
    // These spans point into the vectors above, which must not change while parts are being made.
    const SourceViews source{indices, vertices, normals, uvs, colors};
    Color32 current = colorOf(0);
    PartBuilder part;
    std::size_t start = 0;
    while (start < triangleEnd) {
        for (; start < triangleEnd; start += 3) {
            const Color32& color = colorOf(start);
            if (!SameColor(color, current)) {
                current = color;
                // `start` is not advanced here, so the triangle with the new colour opens the next
                // part. For red, red, blue the first pass takes the triangles at 0 and 3 and stops
                // at 6 with `current` blue; the second pass takes the one at 6.
                break;
            }
            part.AddTriangle(indices, start);
        }
        co_yield part.Create(part.Gather(source, true), *meshObject->Storage());
        part.Clear();
    }
}

}  // namespace qzr::output::obj
