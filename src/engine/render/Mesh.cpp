/*
 * Keeps a mesh's vertices, indices and sub-meshes on the CPU and turns them into device buffers.
 * Vertex data comes either from separate attribute arrays or as interleaved bytes with a layout,
 * and _fromAttributes tells which is in force. _dirty records changes not yet uploaded; Prepare
 * then packs the arrays, checks the indices, fills the buffers and returns a binding, which it
 * reuses while the mesh stays clean on the same device. SetBuffersAndUpload writes straight to a
 * current device. Once the CPU copy is dropped, _readable is false and methods that call
 * RequireReadable throw.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Vector3;

Mesh::~Mesh() {
    ReleaseDevice();
}

// Lets go of the binding before the buffers it refers to. The CPU data is not touched, so Prepare
// can build everything again while the mesh is readable.
void Mesh::ReleaseDevice() {
    _binding.Release();
    _vertexBuffer.Release();
    _indexBuffer.Release();
}

// An upload that drops the CPU copy turns _readable off. Throwing here keeps later calls from
// taking the emptied arrays for a mesh without data.
void Mesh::RequireReadable() const {
    if (!_readable) {
        throw base::InvalidOperationError("Not allowed to access the data of mesh '" + _name +
                                          "' (isReadable is false).");
    }
}

// An empty array passes and means the mesh lacks that attribute. Any other size must equal the
// position count, because BuildFromAttributes reads every filled array with the same vertex
// number. In byte mode _positions is empty, so only an empty array passes.
void Mesh::CheckAttributeSize(std::size_t size, const char* what) const {
    if (size != 0 && size != _positions.size()) {
        throw base::ArgumentError(std::string("Mesh.") + what +
                                  " is out of bounds. The supplied array needs to be the same size as the "
                                  "Mesh.vertices array.");
    }
}

void Mesh::SetVertices(std::vector<Vector3> positions) {
    RequireReadable();
    // Coming back from byte mode, the old layout and bytes describe other vertices;
    // BuildFromAttributes makes new ones at upload.
    if (!_fromAttributes) {
        _layout.clear();
        _layoutInfo = {};
        _vertexData.clear();
        _fromAttributes = true;
    }
    // With a new vertex count the other arrays no longer match and are dropped, so positions go in
    // before normals, colours and UVs. With the same count they stay, which lets vertices move
    // without setting the rest again.
    if (positions.size() != _positions.size()) {
        _normals.clear();
        _colors.clear();
        _uv0.clear();
        _uv1.clear();
    }
    _positions = std::move(positions);
    _vertexCount = static_cast<std::int32_t>(_positions.size());
    // Must follow the changes to _fromAttributes and _positions, as vertices() picks its source by
    // them.
    RecalculateBounds();
    _dirty = true;
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    RequireReadable();
    CheckAttributeSize(normals.size(), "normals");
    _normals = std::move(normals);
    _dirty = true;
}

void Mesh::SetColors32(std::vector<math::types::Color32> colors) {
    RequireReadable();
    CheckAttributeSize(colors.size(), "colors");
    _colors = std::move(colors);
    _dirty = true;
}

void Mesh::SetUVs(std::int32_t channel, std::vector<math::types::Vector2> uvs) {
    RequireReadable();
    if (channel < 0 || channel > 1) {
        throw base::ArgumentOutOfRangeError("channel");
    }
    CheckAttributeSize(uvs.size(), "uv");
    (channel == 0 ? _uv0 : _uv1) = std::move(uvs);
    _dirty = true;
}

// Returns a copy. In byte mode the positions are picked out of the interleaved data; a layout
// without Float32 positions of at least three components gives an empty vector.
std::vector<Vector3> Mesh::vertices() const {
    RequireReadable();
    if (_fromAttributes) {
        return _positions;
    }
    std::vector<Vector3> result;
    for (std::size_t i = 0; i < _layout.size(); ++i) {
        if (_layout[i].attribute == VertexAttribute::Position &&
            _layout[i].format == VertexAttributeFormat::Float32 && _layout[i].dimension >= 3) {
            result.resize(static_cast<std::size_t>(_vertexCount));
            for (std::int32_t v = 0; v < _vertexCount; ++v) {
                // Vertex v starts at v * stride and its position lies offsets[i] further on: with
                // stride 32 and offset 12, vertex 2 is read at byte 76. A fourth component is left
                // unread.
                std::memcpy(&result[static_cast<std::size_t>(v)],
                            _vertexData.data() + static_cast<std::size_t>(v) * _layoutInfo.stride +
                                _layoutInfo.offsets[i],
                            sizeof(Vector3));
            }
        }
    }
    return result;
}

// Switches the mesh to byte mode: the attribute arrays are emptied and the buffer is sized and
// zeroed for WriteVertexBytes to fill. The bounds are not recalculated here, as the positions are
// still to come.
void Mesh::SetVertexBufferParams(std::int32_t vertexCount,
                                 const std::vector<VertexAttributeDescriptor>& layout) {
    RequireReadable();
    if (vertexCount < 0) {
        throw base::ArgumentOutOfRangeError("vertexCount");
    }
    _layoutInfo = DescribeLayout(layout);
    _layout = layout;
    _fromAttributes = false;
    _positions.clear();
    _normals.clear();
    _colors.clear();
    _uv0.clear();
    _uv1.clear();
    _vertexCount = vertexCount;
    _vertexData.assign(static_cast<std::size_t>(vertexCount) * _layoutInfo.stride, 0);
    _dirty = true;
}

void Mesh::WriteVertexBytes(const void* data, std::size_t size, std::size_t elementSize,
                            std::size_t dataStart, std::size_t meshBufferStart, std::size_t count) {
    RequireReadable();
    if (_fromAttributes) {
        throw base::InvalidOperationError("SetVertexBufferData needs SetVertexBufferParams first.");
    }
    // Start and count are in elements. The test subtracts because dataStart + count could wrap
    // around: with size 10 and dataStart 8, a count of 3 fails as 3 > 2.
    if (dataStart > size || count > size - dataStart) {
        throw base::ArgumentOutOfRangeError("Bad start/count arguments for the vertex data.");
    }
    // meshBufferStart counts elements of elementSize bytes, which need not be whole vertices: with
    // 12-byte elements a start of 4 is byte 48.
    const std::size_t offset = meshBufferStart * elementSize;
    const std::size_t bytes = count * elementSize;
    if (offset > _vertexData.size() || bytes > _vertexData.size() - offset) {
        throw base::ArgumentOutOfRangeError("The vertex data runs past the end of the vertex buffer.");
    }
    // An empty source may come with a null pointer, which memcpy does not accept even for zero
    // bytes.
    if (bytes > 0) {
        std::memcpy(_vertexData.data() + offset,
                    static_cast<const std::uint8_t*>(data) + dataStart * elementSize, bytes);
    }
    _dirty = true;
}

// The count follows from the byte size: 12 bytes are six 16-bit or three 32-bit indices.
std::int32_t Mesh::indexBufferCount() const {
    return static_cast<std::int32_t>(_indexData.size() / (_indexFormat == IndexFormat::UInt32 ? 4 : 2));
}

// Widens either format to 32 bits, so callers need not care which one is stored. position counts
// indices, not bytes, and must be below indexBufferCount(), as nothing is checked here.
std::uint32_t Mesh::IndexAt(std::size_t position) const {
    if (_indexFormat == IndexFormat::UInt32) {
        std::uint32_t value = 0;
        std::memcpy(&value, _indexData.data() + position * 4, 4);
        return value;
    }
    std::uint16_t value = 0;
    std::memcpy(&value, _indexData.data() + position * 2, 2);
    return value;
}

// Converts the existing indices instead of dropping them. They go into a separate array and the
// members change only after the loop, so an index such as 70000 that does not fit 16 bits throws
// with the mesh as it was.
void Mesh::setIndexFormat(IndexFormat format) {
    RequireReadable();
    if (format == _indexFormat) {
        return;
    }
    const std::int32_t count = indexBufferCount();
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(count) *
                                        (format == IndexFormat::UInt32 ? 4 : 2));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t value = IndexAt(static_cast<std::size_t>(i));
        if (format == IndexFormat::UInt32) {
            std::memcpy(converted.data() + static_cast<std::size_t>(i) * 4, &value, 4);
        } else {
            if (value > std::numeric_limits<std::uint16_t>::max()) {
                throw base::ArgumentError(
                    "The mesh has indices above 65535, which 16-bit indices cannot hold.");
            }
            const auto narrow = static_cast<std::uint16_t>(value);
            std::memcpy(converted.data() + static_cast<std::size_t>(i) * 2, &narrow, 2);
        }
    }
    _indexData = std::move(converted);
    _indexFormat = format;
    _dirty = true;
}

// Unlike setIndexFormat, this discards the old indices and starts from zeros. It comes before
// WriteIndexBytes and SetSubMesh, which check their ranges against the size set here.
void Mesh::SetIndexBufferParams(std::int32_t indexCount, IndexFormat format) {
    RequireReadable();
    if (indexCount < 0) {
        throw base::ArgumentOutOfRangeError("indexCount");
    }
    _indexFormat = format;
    _indexData.assign(static_cast<std::size_t>(indexCount) * (format == IndexFormat::UInt32 ? 4 : 2), 0);
    _dirty = true;
}

void Mesh::WriteIndexBytes(const void* data, std::size_t size, std::size_t elementSize, std::size_t dataStart,
                           std::size_t meshBufferStart, std::size_t count) {
    RequireReadable();
    const std::size_t formatSize = _indexFormat == IndexFormat::UInt32 ? 4 : 2;
    // Bytes are copied without conversion, so two 16-bit indices put into a 32-bit buffer would
    // read back as one.
    if (elementSize != formatSize) {
        throw base::ArgumentError("The index data does not match the index format of the mesh.");
    }
    if (dataStart > size || count > size - dataStart) {
        throw base::ArgumentOutOfRangeError("Bad start/count arguments for the index data.");
    }
    const std::size_t offset = meshBufferStart * elementSize;
    const std::size_t bytes = count * elementSize;
    if (offset > _indexData.size() || bytes > _indexData.size() - offset) {
        throw base::ArgumentOutOfRangeError("The index data runs past the end of the index buffer.");
    }
    if (bytes > 0) {
        std::memcpy(_indexData.data() + offset,
                    static_cast<const std::uint8_t*>(data) + dataStart * elementSize, bytes);
    }
    _dirty = true;
}

void Mesh::setSubMeshCount(std::int32_t count) {
    if (count < 0) {
        throw base::ArgumentOutOfRangeError("subMeshCount");
    }
    // Sub-meshes below the new count keep their ranges, a larger count adds default ones, and the
    // index data is not touched.
    _subMeshes.resize(static_cast<std::size_t>(count));
    _dirty = true;
}

void Mesh::SetSubMesh(std::int32_t index, const SubMeshDescriptor& descriptor) {
    if (index < 0 || index >= subMeshCount()) {
        throw base::ArgumentOutOfRangeError(
            "Specified sub mesh is out of range. Must be greater or equal to 0 and less "
            "than subMeshCount.");
    }
    // The sum is made in 64 bits, since a large start and count would overflow 32. With 36
    // indices, start 30 and count 6 pass, while start 31 and count 6 reach 37 and throw.
    if (descriptor.indexStart < 0 || descriptor.indexCount < 0 ||
        descriptor.indexStart + static_cast<std::int64_t>(descriptor.indexCount) > indexBufferCount()) {
        throw base::ArgumentOutOfRangeError("The sub-mesh lies outside the index buffer.");
    }
    _subMeshes[static_cast<std::size_t>(index)] = descriptor;
    _dirty = true;
}

const SubMeshDescriptor& Mesh::GetSubMesh(std::int32_t index) const {
    if (index < 0 || index >= subMeshCount()) {
        throw base::ArgumentOutOfRangeError(
            "Specified sub mesh is out of range. Must be greater or equal to 0 and less "
            "than subMeshCount.");
    }
    return _subMeshes[static_cast<std::size_t>(index)];
}

// Adds baseVertex, so the result names vertices of the whole mesh: a stored 3 with baseVertex 100
// comes back as 103.
std::vector<std::int32_t> Mesh::GetIndices(std::int32_t subMesh) const {
    RequireReadable();
    const SubMeshDescriptor& descriptor = GetSubMesh(subMesh);
    std::vector<std::int32_t> result;
    result.reserve(static_cast<std::size_t>(descriptor.indexCount));
    for (std::int32_t i = 0; i < descriptor.indexCount; ++i) {
        result.push_back(
            static_cast<std::int32_t>(IndexAt(static_cast<std::size_t>(descriptor.indexStart + i))) +
            descriptor.baseVertex);
    }
    return result;
}

// Replaces the index list of one sub-mesh and adds sub-meshes up to that number if needed. The
// vertices must be in place first, as each index is compared with _vertexCount. The index checks
// come before any change, so a bad index leaves the mesh as it was.
void Mesh::SetIndices(std::span<const std::int32_t> indices, MeshTopology topology, std::int32_t subMesh,
                      bool calculateBounds) {
    RequireReadable();
    if (subMesh < 0) {
        throw base::ArgumentOutOfRangeError("subMesh");
    }
    for (const std::int32_t index : indices) {
        if (index < 0 || index >= _vertexCount) {
            throw base::ArgumentError("Mesh.SetIndices: indices out of bounds (" + std::to_string(index) +
                                      " with " + std::to_string(_vertexCount) + " vertices).");
        }
    }
    bool wide = _indexFormat == IndexFormat::UInt32;
    if (!wide && std::any_of(indices.begin(), indices.end(), [](std::int32_t i) { return i > 65535; })) {
        throw base::ArgumentError(
            "Mesh.SetIndices: index above 65535 with 16-bit indices; set a 32-bit index format.");
    }
    // Gather every sub-mesh's own indices, replace one list, and lay them out again one after the other.
    const std::size_t count = std::max(_subMeshes.size(), static_cast<std::size_t>(subMesh) + 1);
    std::vector<std::vector<std::uint32_t>> lists(count);
    std::vector<SubMeshDescriptor> descriptors(count);
    // The lists hold the raw stored indices, without baseVertex, because each copied descriptor
    // keeps its own. Sub-meshes that shared a range get separate copies of it.
    for (std::size_t s = 0; s < _subMeshes.size(); ++s) {
        descriptors[s] = _subMeshes[s];
        for (std::int32_t i = 0; i < _subMeshes[s].indexCount; ++i) {
            lists[s].push_back(IndexAt(static_cast<std::size_t>(_subMeshes[s].indexStart + i)));
        }
    }
    lists[static_cast<std::size_t>(subMesh)].assign(indices.begin(), indices.end());
    // The new indices are whole-mesh vertex numbers, so nothing of the old descriptor, such as its
    // baseVertex, is carried over.
    descriptors[static_cast<std::size_t>(subMesh)] = SubMeshDescriptor{};
    descriptors[static_cast<std::size_t>(subMesh)].topology = topology;
    const std::size_t size = wide ? 4 : 2;
    _indexData.clear();
    std::int32_t start = 0;
    for (std::size_t s = 0; s < count; ++s) {
        // Starts are running sums: lists of 6, 0 and 12 indices get the starts 0, 6 and 6.
        descriptors[s].indexStart = start;
        descriptors[s].indexCount = static_cast<std::int32_t>(lists[s].size());
        for (const std::uint32_t value : lists[s]) {
            const std::size_t at = _indexData.size();
            _indexData.resize(at + size);
            if (wide) {
                std::memcpy(_indexData.data() + at, &value, 4);
            } else {
                const auto narrow = static_cast<std::uint16_t>(value);
                std::memcpy(_indexData.data() + at, &narrow, 2);
            }
        }
        start += descriptors[s].indexCount;
    }
    _subMeshes = std::move(descriptors);
    if (calculateBounds) {
        RecalculateBounds();
    }
    _dirty = true;
}

// Covers every position, whether or not an index uses it, and falls back to default bounds when
// vertices() finds none. On a mesh that is no longer readable vertices() throws.
void Mesh::RecalculateBounds() {
    const std::vector<Vector3> positions = vertices();
    if (positions.empty()) {
        _bounds = Bounds();
        return;
    }
    // Starting from the first position and not from zero keeps the origin out of the box: x values
    // 5 and 8 give 5 to 8.
    Vector3 min = positions.front();
    Vector3 max = positions.front();
    for (const Vector3& p : positions) {
        min = Vector3::Min(min, p);
        max = Vector3::Max(max, p);
    }
    _bounds.SetMinMax(min, max);
}

// Puts the mesh back into array mode with no data. The index format stays as it was set.
void Mesh::Clear() {
    RequireReadable();
    _positions.clear();
    _normals.clear();
    _colors.clear();
    _uv0.clear();
    _uv1.clear();
    _layout.clear();
    _layoutInfo = {};
    _vertexData.clear();
    _indexData.clear();
    _subMeshes.clear();
    _vertexCount = 0;
    _fromAttributes = true;
    _bounds = Bounds();
    _dirty = true;
}

// Packs the attribute arrays into one interleaved buffer. An attribute enters the layout only if
// its array is filled, and the copy loop repeats the same tests in the same order.
void Mesh::BuildFromAttributes() {
    _layout.clear();
    _layout.push_back({VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0});
    if (!_normals.empty()) {
        _layout.push_back({VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0});
    }
    if (!_colors.empty()) {
        _layout.push_back({VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 0});
    }
    if (!_uv0.empty()) {
        _layout.push_back({VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0});
    }
    if (!_uv1.empty()) {
        _layout.push_back({VertexAttribute::TexCoord1, VertexAttributeFormat::Float32, 2, 0});
    }
    _layoutInfo = DescribeLayout(_layout);
    _vertexData.assign(_positions.size() * _layoutInfo.stride, 0);
    for (std::size_t v = 0; v < _positions.size(); ++v) {
        std::uint8_t* vertex = _vertexData.data() + v * _layoutInfo.stride;
        // Counts through offsets in step with _layout: with positions and uv0 alone, the position
        // uses entry 0 and uv0 entry 1. An attribute added to only one of the two halves would
        // shift those after it to wrong offsets.
        std::size_t a = 0;
        std::memcpy(vertex + _layoutInfo.offsets[a++], &_positions[v], sizeof(Vector3));
        if (!_normals.empty()) {
            std::memcpy(vertex + _layoutInfo.offsets[a++], &_normals[v], sizeof(Vector3));
        }
        if (!_colors.empty()) {
            std::memcpy(vertex + _layoutInfo.offsets[a++], &_colors[v], 4);
        }
        if (!_uv0.empty()) {
            std::memcpy(vertex + _layoutInfo.offsets[a++], &_uv0[v], sizeof(math::types::Vector2));
        }
        if (!_uv1.empty()) {
            std::memcpy(vertex + _layoutInfo.offsets[a++], &_uv1[v], sizeof(math::types::Vector2));
        }
    }
}

// Tests the vertex number after baseVertex is added: index 10 with baseVertex -12 gives -2 and
// throws. The 64-bit sum holds any 32-bit index plus offset. Indices that no sub-mesh covers are
// not looked at.
void Mesh::ValidateIndices() const {
    for (const SubMeshDescriptor& sub : _subMeshes) {
        for (std::int32_t i = 0; i < sub.indexCount; ++i) {
            const std::int64_t vertex =
                static_cast<std::int64_t>(IndexAt(static_cast<std::size_t>(sub.indexStart + i))) +
                sub.baseVertex;
            if (vertex < 0 || vertex >= _vertexCount) {
                throw base::ArgumentError("Mesh '" + _name + "' has an index (" + std::to_string(vertex) +
                                          ") outside its " + std::to_string(_vertexCount) + " vertices.");
            }
        }
    }
}

// The wish to drop the CPU copy sticks: a later call with false does not take it back. Without a
// current device it waits for the next Prepare that uploads.
void Mesh::UploadMeshData(bool markNoLongerReadable) {
    _dropAfterUpload = _dropAfterUpload || markNoLongerReadable;
    if (auto device = GraphicsDevice::current()) {
        Prepare(*device);
    }
}

void Mesh::UpdateVertexBytes(std::span<const std::uint8_t> bytes, std::size_t byteOffset) {
    // Once the CPU copy is gone _vertexData is empty, so the limit comes from the size noted at
    // the upload.
    const std::size_t size = _readable ? _vertexData.size() : _uploadedVertexBytes;
    if (byteOffset > size || bytes.size() > size - byteOffset) {
        throw base::ArgumentOutOfRangeError("The vertex bytes run past the end of the vertex buffer.");
    }
    if (_readable && !_fromAttributes) {
        std::memcpy(_vertexData.data() + byteOffset, bytes.data(), bytes.size());
    }
    auto device = GraphicsDevice::current();
    // Only a clean mesh with a buffer on this device is patched in place. A dirty one is left to
    // Prepare, which uploads the whole vertex data; with no CPU copy to upload from, the call
    // throws.
    if (!_dirty && device && _vertexBuffer.MadeOn(*device)) {
        device->WriteBuffer(_vertexBuffer.handle(), byteOffset, bytes.data(), bytes.size());
    } else if (!_readable) {
        throw base::InvalidOperationError("Mesh '" + _name + "' has no device copy to update.");
    }
}

namespace {

// The bounds of the float positions of interleaved vertices; zero bounds without them.
Bounds BoundsOfPositions(std::span<const std::uint8_t> vertices,
                         const std::vector<VertexAttributeDescriptor>& layout, const VertexLayoutInfo& info) {
    for (std::size_t a = 0; a < layout.size(); ++a) {
        const VertexAttributeDescriptor& attribute = layout[a];
        // Only three floats in stream 0 can be copied into p as they stand. Ruling out a zero
        // stride here also protects the division below.
        if (attribute.attribute != VertexAttribute::Position ||
            attribute.format != VertexAttributeFormat::Float32 || attribute.dimension != 3 ||
            attribute.stream != 0 || info.stride == 0) {
            continue;
        }
        const std::size_t count = vertices.size() / info.stride;
        if (count == 0) {
            break;
        }
        Vector3 low;
        Vector3 high;
        for (std::size_t i = 0; i < count; ++i) {
            Vector3 p;
            std::memcpy(&p, vertices.data() + i * info.stride + info.offsets[a], sizeof p);
            if (i == 0) {
                low = high = p;
            } else {
                low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        }
        // The arguments are centre and size: a low of 2 and a high of 6 give 4 and 4.
        return Bounds((low + high) * 0.5F, high - low);
    }
    return Bounds();
}

}  // namespace

// Takes finished interleaved vertices and 16-bit index runs. The runs are joined in order into one
// index buffer, and the sub-mesh ranges count within that joined buffer. Argument checks come
// before the first member changes. With a current device the mesh ends up unreadable, so a second
// call throws.
void Mesh::SetBuffersAndUpload(std::int32_t vertexCount, const std::vector<VertexAttributeDescriptor>& layout,
                               std::span<const std::uint8_t> vertices,
                               std::span<const std::span<const std::uint16_t>> indexRuns,
                               std::vector<SubMeshDescriptor> subMeshes, const Bounds& bounds,
                               MeshUpdateFlags flags) {
    RequireReadable();
    if (vertexCount < 0) {
        throw base::ArgumentOutOfRangeError("vertexCount");
    }
    const VertexLayoutInfo info = DescribeLayout(layout);
    // The size must match exactly: 4 vertices with a stride of 20 need 80 bytes.
    if (vertices.size() != static_cast<std::size_t>(vertexCount) * info.stride) {
        throw base::ArgumentError("The vertex bytes do not hold " + std::to_string(vertexCount) +
                                  " vertices of the layout.");
    }
    std::size_t indexCount = 0;
    std::uint32_t largest = 0;
    for (const auto& run : indexRuns) {
        indexCount += run.size();
        for (const std::uint16_t index : run) {
            largest = std::max<std::uint32_t>(largest, index);
        }
    }
    for (const SubMeshDescriptor& sub : subMeshes) {
        if (sub.indexStart < 0 || sub.indexCount < 0 ||
            static_cast<std::size_t>(sub.indexStart) + static_cast<std::size_t>(sub.indexCount) >
                indexCount) {
            throw base::ArgumentOutOfRangeError("The sub-mesh lies outside the index buffer.");
        }
    }
    _positions.clear();
    _normals.clear();
    _colors.clear();
    _uv0.clear();
    _uv1.clear();
    _fromAttributes = false;
    _layout = layout;
    _layoutInfo = info;
    _vertexCount = vertexCount;
    _indexFormat = IndexFormat::UInt16;
    _subMeshes = std::move(subMeshes);
    // With the flag set the given bounds stand and the pass over the vertices is spared; without
    // it the bounds argument is ignored.
    _bounds = HasFlag(flags, MeshUpdateFlags::DontRecalculateBounds)
                  ? bounds
                  : BoundsOfPositions(vertices, layout, info);
    _dirty = true;
    _rejected = false;
    auto device = GraphicsDevice::current();
    // With no device yet, the bytes wait on the CPU for a later Prepare, and _dropAfterUpload
    // makes that upload end in the same unreadable state.
    if (!device) {
        _vertexData.assign(vertices.begin(), vertices.end());
        _indexData.resize(indexCount * 2);
        std::size_t at = 0;
        for (const auto& run : indexRuns) {
            if (!run.empty()) {
                std::memcpy(_indexData.data() + at, run.data(), run.size_bytes());
            }
            at += run.size_bytes();
        }
        _dropAfterUpload = true;
        return;
    }
    _vertexData = {};
    _indexData = {};
    ReleaseDevice();
    // Checked against the largest index of all runs: one that would read past the vertices in any
    // sub-mesh rejects the mesh, like the check made on any other upload.
    bool inRange = true;
    for (const SubMeshDescriptor& sub : _subMeshes) {
        // A largest index of 3 with baseVertex 4 reaches vertex 7, which fits 8 vertices but not
        // 7. A sub-mesh without indices cannot reject the mesh.
        const std::int64_t last = static_cast<std::int64_t>(largest) + sub.baseVertex;
        if (sub.indexCount > 0 && (sub.baseVertex < 0 || last >= vertexCount)) {
            inRange = false;
        }
    }
    // Set before the test below so that they hold for a rejected mesh too: clean and rejected, it
    // gets an empty handle from Prepare without a new check.
    _readable = false;
    _dropAfterUpload = true;
    _dirty = false;
    if (!inRange || vertexCount == 0 || layout.empty()) {
        if (!inRange) {
            core::Logger().LogError("Mesh '" + _name + "' has an index (" + std::to_string(largest) +
                                    ") outside its " + std::to_string(vertexCount) + " vertices.");
        }
        _rejected = true;
        _uploadedVertexBytes = 0;
        return;
    }
    const BufferHandle vertexBuffer = device->CreateBuffer(vertices.size(), BufferKind::Vertex);
    _vertexBuffer.Set(*device, vertexBuffer);
    device->WriteBuffer(vertexBuffer, 0, vertices.data(), vertices.size());
    _uploadedVertexBytes = vertices.size();
    // Without indices this handle stays empty and is passed on to the binding that way.
    BufferHandle indexBuffer{};
    if (indexCount > 0) {
        indexBuffer = device->CreateBuffer(indexCount * 2, BufferKind::Index);
        _indexBuffer.Set(*device, indexBuffer);
        std::size_t at = 0;
        for (const auto& run : indexRuns) {
            device->WriteBuffer(indexBuffer, at, run.data(), run.size_bytes());
            // Offsets are in bytes: runs of 6 and 12 indices are written at 0 and 12.
            at += run.size_bytes();
        }
    }
    _binding.Set(*device, device->CreateVertexBinding(vertexBuffer, _layout, indexBuffer));
}

// Gives the binding for this device, uploading first if the data changed or the binding was not
// made on it. An empty handle means there is nothing to draw.
VertexBindingHandle Mesh::Prepare(GraphicsDevice& device) {
    // A rejected mesh counts as settled until the next change, so its indices are not scanned and
    // its error is not logged on every call.
    if (!_dirty && (_rejected || _binding.MadeOn(device))) {
        return _rejected ? VertexBindingHandle{} : _binding.handle();
    }
    _rejected = false;
    if (!_readable) {
        // The CPU copy went away after an upload to another device.
        return {};
    }
    if (_fromAttributes) {
        BuildFromAttributes();
    }
    // _dirty stays set here, so a mesh filled later is taken up by the next call.
    if (_vertexCount == 0 || _layout.empty()) {
        return {};
    }
    // Out-of-range indices would make the GPU read past the vertex buffer: such a mesh is not drawn.
    try {
        ValidateIndices();
    } catch (const base::ArgumentError& error) {
        core::Logger().LogError(error.what());
        _dirty = false;
        _rejected = true;
        ReleaseDevice();
        return {};
    }
    // New buffers are made on each upload, as the sizes, the layout or the device may differ from
    // last time.
    ReleaseDevice();
    const BufferHandle vertexBuffer = device.CreateBuffer(_vertexData.size(), BufferKind::Vertex);
    _vertexBuffer.Set(device, vertexBuffer);
    device.WriteBuffer(vertexBuffer, 0, _vertexData.data(), _vertexData.size());
    _uploadedVertexBytes = _vertexData.size();
    BufferHandle indexBuffer;
    if (!_indexData.empty()) {
        indexBuffer = device.CreateBuffer(_indexData.size(), BufferKind::Index);
        _indexBuffer.Set(device, indexBuffer);
        device.WriteBuffer(indexBuffer, 0, _indexData.data(), _indexData.size());
    }
    _binding.Set(device, device.CreateVertexBinding(vertexBuffer, _layout, indexBuffer));
    _dirty = false;
    // Comes last because the writes above read these arrays. The layout, vertex count, sub-meshes
    // and bounds stay, so GetSubMesh still answers for an unreadable mesh.
    if (_dropAfterUpload) {
        _readable = false;
        _positions = {};
        _normals = {};
        _colors = {};
        _uv0 = {};
        _uv1 = {};
        _vertexData = {};
        _indexData.clear();
        _indexData.shrink_to_fit();
    }
    return _binding.handle();
}

}  // namespace qzr::engine
