#pragma once

// Reading OBJ text into triangle meshes, and writing meshes back as OBJ text.
//
// The text is read by the one OBJ reader (shared/io/ObjReader.h), with its own fields, comments, limits
// and errors; of its statements these meshes take "v x y z [r g b [a]]" (a colour per vertex, channels
// 0..1), "vn", faces "f" with the forms "v", "v/t", "v//n" and "v/t/n" (indices from 1, negative ones
// counted back from the last), polygons split into a fan of triangles; "o" and "g" start a new mesh once
// the current one has faces. Texture coordinates, materials, lines, points and every other statement are
// passed over. Each mesh gets its own vertex list, one vertex per distinct position and normal pair it
// uses. Axes are kept as the file has them. A corner that names no position or normal read, and a face of
// fewer than three corners, stop the read with a base::FormatError naming the file and the line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "math/types/Color32.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::importing {

struct ObjMesh {
    std::string Name;
    std::vector<math::types::Vector3> Vertices;
    // Empty unless every vertex of the mesh has a normal from the file.
    std::vector<math::types::Vector3> Normals;
    // Empty unless the file gave colours; then one per vertex (opaque white where the file gave none).
    std::vector<math::types::Color32> Colors;
    std::vector<std::int32_t> Triangles;
};

struct ObjImportLimits {
    std::uint64_t MaxBytes = std::uint64_t{1} << 30;
    // Positions and normals of the file, each counted alone.
    std::uint64_t MaxVertices = std::uint64_t{1} << 25;
    // Triangles after the polygons are split.
    std::uint64_t MaxTriangles = std::uint64_t{1} << 26;
    // Vertices of one mesh (its indices are 32-bit).
    std::uint64_t MaxMeshVertices = std::uint64_t{1} << 30;
};

// Reads OBJ text piece by piece, so that a long file can be read in steps; `Feed` takes any slice of the
// text (lines may be cut anywhere), `Finish` reads the rest and gives the meshes with faces.
class ObjImporter {
public:
    explicit ObjImporter(std::string fileName, ObjImportLimits limits = {});
    ~ObjImporter();
    ObjImporter(const ObjImporter&) = delete;
    ObjImporter& operator=(const ObjImporter&) = delete;

    void Feed(std::string_view text);
    // The lines of a text already split (without their line breaks).
    void FeedLine(std::string_view line);
    std::vector<ObjMesh> Finish();

    std::uint64_t LinesRead() const;

    // The whole text at once.
    static std::vector<ObjMesh> Import(std::string_view text, std::string fileName,
                                       const ObjImportLimits& limits = {});

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Writes meshes as one group: "g <groupName>", then per mesh its vertices ("v x y z" with "r g b" when
// the mesh has colours), its normals and its faces ("f a//a b//b c//c", or "f a b c" without normals),
// the indices of each mesh counted on from the meshes written before it. No materials, no texture
// coordinates. Numbers are written in the shortest form that reads back to the same float.
class ObjWriter {
public:
    ObjWriter(std::ostream& out, std::string_view groupName);
    void Write(const ObjMesh& mesh);

private:
    std::ostream& _out;
    std::uint64_t _verticesWritten = 0;
    std::uint64_t _normalsWritten = 0;
};

}  // namespace qzr::sketches::importing
