/*
 * Meshes take one of two routes to Combine. One over the vertex limit is cut by SplitMesh and each
 * part becomes a mesh of its own; the others are grouped by exact colour and packed in input order
 * into batches. Combine is where axes are swapped and the colour darkened, so parts and groups
 * still hold scene axes and the original colour. Groups and batches hold pointers into the
 * caller's meshes, which must stay unchanged until the call returns.
 */
#include "sketches/importing/CustomObjMeshPreparation.h"

#include <unordered_map>
#include <utility>

#include "math/algebra/Vector3D.h"

namespace qzr::sketches::importing {
namespace {

using math::PseudoMesh;
using math::Vector3D;
using math::types::Color32;

// Swaps y and z, so (1, 2, 3) becomes (1, 3, 2).
Vector3D Engineering(const math::types::Vector3& v) {
    return {static_cast<double>(v.x), static_cast<double>(v.z), static_cast<double>(v.y)};
}

// Appends the mesh's vertices, normals and triangles (raised by what the lists held before).
void Append(const ObjMesh& mesh, std::vector<Vector3D>& vertices, std::vector<Vector3D>& normals,
            std::vector<std::int32_t>& triangles) {
    // Must be taken before the vertices are added: with 100 vertices already in the list, triangle
    // index 2 becomes 102.
    const auto offset = static_cast<std::int32_t>(vertices.size());
    for (const auto& v : mesh.Vertices) {
        vertices.push_back(Engineering(v));
    }
    // Runs over the vertices, not the normals, so both lists stay equally long and the next mesh's
    // normals still line up. A missing normal becomes a default vector and surplus ones are
    // dropped.
    for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
        normals.push_back(i < mesh.Normals.size() ? Engineering(mesh.Normals[i]) : Vector3D());
    }
    for (const auto t : mesh.Triangles) {
        triangles.push_back(t + offset);
    }
}

PseudoMesh Combine(const std::vector<const ObjMesh*>& batch, Color32 color) {
    std::vector<Vector3D> vertices;
    std::vector<Vector3D> normals;
    std::vector<std::int32_t> triangles;
    for (const auto* mesh : batch) {
        Append(*mesh, vertices, normals, triangles);
    }
    return {std::move(vertices), std::move(triangles), std::move(normals), Darkened(color)};
}

}  // namespace

Color32 Darkened(Color32 color) {
    // The cast cuts the fraction off: 101 gives 60.6 and is stored as 60.
    const auto dark = [](std::uint8_t c) { return static_cast<std::uint8_t>(static_cast<double>(c) * 0.6); };
    return {dark(color.r), dark(color.g), dark(color.b), color.a};
}

std::vector<ObjMesh> SplitMesh(const ObjMesh& mesh, std::size_t maxVertices) {
    std::vector<ObjMesh> parts;
    ObjMesh part;
    std::unordered_map<std::int32_t, std::int32_t> map;
    // Stores the current part if it has triangles and starts an empty one. Clearing the map makes
    // the next part copy shared vertices again, since its indices start from 0. The first call
    // below has nothing to store and just names the first part.
    const auto close = [&] {
        if (!part.Triangles.empty()) {
            parts.push_back(std::move(part));
        }
        part = ObjMesh{};
        part.Name = mesh.Name;
        map.clear();
    };
    close();
    // Normals and colours are carried over only when there is one per vertex; otherwise the parts
    // have none.
    const bool normals = mesh.Normals.size() == mesh.Vertices.size();
    const bool colors = mesh.Colors.size() == mesh.Vertices.size();
    // Indices left over after the last full triangle are ignored: 7 indices give two triangles.
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        // Counts the corners this part lacks before adding any, so a triangle is never divided
        // between parts. With 64999 vertices and two new corners the sum is 65001, and the part is
        // closed first. The limit holds for a `maxVertices` of 3 or more, as an empty part takes a
        // whole triangle.
        std::size_t fresh = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            fresh += map.count(mesh.Triangles[t + k]) == 0 ? 1 : 0;
        }
        if (part.Vertices.size() + fresh > maxVertices) {
            close();
        }
        for (std::size_t k = 0; k < 3; ++k) {
            const auto source = mesh.Triangles[t + k];
            auto [it, added] = map.try_emplace(source, static_cast<std::int32_t>(part.Vertices.size()));
            if (added) {
                const auto s = static_cast<std::size_t>(source);
                // Throws on an index out of range, including a negative one, which turns huge in
                // the cast. It has to come before the unchecked reads below, which rely on the
                // lists being equally long.
                part.Vertices.push_back(mesh.Vertices.at(s));
                if (normals) {
                    part.Normals.push_back(mesh.Normals[s]);
                }
                if (colors) {
                    part.Colors.push_back(mesh.Colors[s]);
                }
            }
            part.Triangles.push_back(it->second);
        }
    }
    close();
    return parts;
}

std::vector<PseudoMesh> PrepareCustomObjMeshes(const std::vector<ColoredMesh>& meshes) {
    std::vector<PseudoMesh> result;
    struct Group {
        Color32 color;
        std::vector<const ObjMesh*> meshes;
    };
    // A vector searched in order, not a map, because the output follows the order in which colours
    // first appear.
    std::vector<Group> groups;
    const auto groupOf = [&](Color32 c) -> Group& {
        for (auto& g : groups) {
            if (g.color.r == c.r && g.color.g == c.g && g.color.b == c.b && g.color.a == c.a) {
                return g;
            }
        }
        return groups.emplace_back(Group{c, {}});
    };
    for (const auto& [mesh, color] : meshes) {
        if (mesh.Vertices.size() > kPreparedMeshVertexLimit) {
            for (const auto& part : SplitMesh(mesh)) {
                result.push_back(Combine({&part}, color));
            }
        } else {
            groupOf(color).meshes.push_back(&mesh);
        }
    }
    for (const auto& group : groups) {
        std::vector<const ObjMesh*> batch;
        std::size_t vertices = 0;
        for (const auto* mesh : group.meshes) {
            // A batch must stay below the limit: 40000 plus 24999 vertices fit together, 40000
            // plus 25000 do not. A single mesh of exactly 65000 is not split above and passes here
            // as a batch alone, since an empty batch accepts any mesh.
            if (!batch.empty() && vertices + mesh->Vertices.size() >= kPreparedMeshVertexLimit) {
                result.push_back(Combine(batch, group.color));
                batch.clear();
                vertices = 0;
            }
            batch.push_back(mesh);
            vertices += mesh->Vertices.size();
        }
        if (!batch.empty()) {
            result.push_back(Combine(batch, group.color));
        }
    }
    return result;
}

}  // namespace qzr::sketches::importing
