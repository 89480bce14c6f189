/*
 * Divides a mesh with too many vertices by walking its index list triangle by triangle and
 * gathering the triangles in one growing piece. The piece renumbers its vertices through a map
 * from source index to local index, so corners shared inside a piece are stored once. When the
 * next triangle might not fit, the piece becomes a mesh in the source's storage and is emptied for
 * the triangles that follow.
 */
#include "model/render/MeshSplitter.h"

#include <unordered_map>

namespace qzr::model::render {

namespace {

using streaming::MeshStorage;
using streaming::NumberCompressor;

struct Piece {
    std::vector<math::types::Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<NumberCompressor::CompressedNormal> normals;
    std::vector<math::types::Color32> colors;
    std::vector<math::types::Vector2> uvs;
    // Source vertex index to its index in this piece. It is emptied together with the lists, since
    // a left-over entry would point into the previous piece's vertices.
    std::unordered_map<std::int32_t, std::int32_t> remap;

    void Clear() {
        vertices.clear();
        indices.clear();
        normals.clear();
        colors.clear();
        uvs.clear();
        remap.clear();
    }
};

}  // namespace

std::vector<std::shared_ptr<MeshStorage::Mesh>> MeshSplitter::SplitMeshObject(
    const std::shared_ptr<MeshStorage::Mesh>& mesh, std::int32_t maxVertices) {
    // A null mesh comes back as a list holding one null pointer, not as an empty list.
    if (!mesh || mesh->Vertices()->Count() <= maxVertices) {
        return {mesh};
    }
    std::vector<std::shared_ptr<MeshStorage::Mesh>> pieces;
    // Copied out first: making the pieces writes to the same storage, which must not wait for our own
    // read locks.
    auto copy = [](const auto& list) {
        auto view = list->Synchronized();
        auto span = view.Span();
        return std::vector<typename decltype(span)::value_type>(span.begin(), span.end());
    };
    const auto vertices = copy(mesh->Vertices());
    const auto indices = copy(mesh->Indices());
    const auto normals = copy(mesh->Normals());
    const auto colors = copy(mesh->Colors());
    const auto uvs = copy(mesh->Uvs());
    const auto n = static_cast<std::int32_t>(vertices.size());
    const bool withNormals = static_cast<std::int32_t>(normals.size()) == n;
    const bool withColors = static_cast<std::int32_t>(colors.size()) == n;
    const bool withUvs = static_cast<std::int32_t>(uvs.size()) == n;

    Piece piece;
    auto flush = [&] {
        if (piece.indices.empty()) {
            return;
        }
        auto made = MeshStorage::Mesh::Create(*mesh->Storage());
        made->SetVertices(piece.vertices);
        made->SetIndices(piece.indices);
        if (withNormals) {
            made->SetNormals(piece.normals);
        }
        if (withColors) {
            made->SetColors(piece.colors);
        }
        if (withUvs) {
            made->SetUvs(piece.uvs);
        }
        pieces.push_back(std::move(made));
        piece.Clear();
    };
    // Adding to t avoids the wrap-around that size() - 2 would have on a very short list; one or
    // two left-over indices at the end are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::int32_t corner[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (corner[0] < 0 || corner[0] >= n || corner[1] < 0 || corner[1] >= n || corner[2] < 0 ||
            corner[2] >= n) {
            continue;
        }
        // Counts the corners the piece does not hold yet. With a limit of 4, triangles 0 1 2 and 2
        // 1 3 share one piece; 3 4 5 would add two more, so the piece is flushed first and vertex
        // 3 is copied again into the next.
        std::int32_t added = 0;
        for (const std::int32_t v : corner) {
            added += piece.remap.contains(v) ? 0 : 1;
        }
        if (static_cast<std::int32_t>(piece.vertices.size()) + added > maxVertices) {
            flush();
        }
        for (const std::int32_t v : corner) {
            auto [it, inserted] =
                piece.remap.try_emplace(v, static_cast<std::int32_t>(piece.vertices.size()));
            if (inserted) {
                piece.vertices.push_back(vertices[v]);
                if (withNormals) {
                    piece.normals.push_back(normals[v]);
                }
                if (withColors) {
                    piece.colors.push_back(colors[v]);
                }
                if (withUvs) {
                    piece.uvs.push_back(uvs[v]);
                }
            }
            piece.indices.push_back(it->second);
        }
    }
    flush();
    return pieces;
}

}  // namespace qzr::model::render
