#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/elements/IElementStorage.h"
#include "model/files/AppMeshObject.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/NumberCompressor.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// The kinds of block in a mesh node file of the block layout. Unknown kinds are skipped by length.
enum class MeshBlockType : std::int32_t {
    None = 0,
    PartIdentifier = 1,
    Vertex = 2,
    Index = 3,
    Normal = 4,
    Uv = 5,
};

// Decodes one decompressed mesh node stream: the meshes of the parts whose level lives in that node.
// Every count and index comes from a downloaded file, so none is trusted: lists grow only as their
// values actually arrive, an index must fall inside its part's vertices, a part may appear once, and
// any read past the end fails the whole node.
//
// One deserializer reuses its buffers from node to node; it is not shared between threads.
class OctreeNodeDeserializer {
public:
    using PartFilter = std::function<bool(const streaming::PartIdentifier&)>;

    // Skipped data is read and dropped this many bytes at a time.
    static constexpr std::size_t MaxSkipLength = 65536;

    // The meshes of the loaded parts, in file order. Parts whose GUID is not in the element storage are
    // warned about and skipped; parts the filter turns down are skipped without decoding.
    std::vector<AppMeshObject> DeserializeOctreeNode(shared::Stream& stream,
                                                     streaming::MeshStorage& meshStorage,
                                                     elements::IElementStorage& elementStorage,
                                                     const PartFilter& isPartIdRequested,
                                                     bool useDoubleVertices, bool useBlockLayout);

    // Smooth normals of a triangle list, packed into `result` (one per vertex): each vertex takes the
    // normalised sum of the (area weighted) directions of its triangles, the last triangle's direction
    // where the sum vanishes, and zero when no triangle uses it. The indices must lie inside the vertices.
    static void ComputeNormals(std::span<const math::types::Vector3> vertices,
                               std::span<const std::int32_t> indices, std::vector<float>& scratch,
                               std::span<streaming::NumberCompressor::CompressedNormal> result);

    // The code ComputeNormals chooses from at run time: the baseline code for any x86-64 processor, and
    // one for processors with 256-bit vectors and fused multiply-add. Their normals may differ by one
    // step of the packing in an axis, where a sum falls that close to a step.
    enum class NormalsCode { Baseline, Avx2 };
    static bool IsSupported(NormalsCode code);
    static void ComputeNormals(NormalsCode code, std::span<const math::types::Vector3> vertices,
                               std::span<const std::int32_t> indices, std::vector<float>& scratch,
                               std::span<streaming::NumberCompressor::CompressedNormal> result);

private:
    class Reader;
    struct Current;

    std::int32_t ReadCount(Reader& reader, const char* what);
    // Vertices the reader holds whole go straight into `mesh`; the others into the list first.
    void ReadVertices(Reader& reader, bool useDoubleVertices, streaming::MeshStorage::Mesh& mesh);
    void ReadIndices(Reader& reader);
    void ReadUvs(Reader& reader);
    // The part of the record, or none when its GUID is unknown; a repeated part fails the node.
    std::optional<streaming::PartIdentifier> ReadPartIdentifier(Reader& reader,
                                                                elements::IElementStorage& elementStorage);
    void Finish(Current& current, std::vector<AppMeshObject>& result);
    void KeepBufferedLists();

    // The lists of the current part: the first _vertexCount (and so on) items; they only ever grow.
    std::vector<math::types::Vector3> _vertices;
    std::vector<std::int32_t> _indices;
    std::vector<math::types::Vector2> _uvs;
    // The current part's indices and texture coordinates: in their lists, or still in the read buffer.
    const std::int32_t* _indexData = nullptr;
    const math::types::Vector2* _uvData = nullptr;
    std::size_t _vertexCount = 0;
    std::size_t _indexCount = 0;
    std::size_t _uvCount = 0;
    bool _hasVertices = false;
    bool _verticesStored = false;  // the current part's vertices are in its mesh already
    bool _hasIndices = false;
    bool _hasUvs = false;
    std::vector<std::uint8_t> _bytes;
    std::unique_ptr<std::uint8_t[]> _readBuffer;
    std::unordered_set<streaming::PartIdentifier> _seenParts;
};

}  // namespace qzr::model
