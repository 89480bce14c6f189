#pragma once

// A drawable mesh: vertices with an explicit layout (interleaved in one buffer), 16- or 32-bit indices,
// sub-meshes that share the buffers, and bounds. Vertices are given either attribute by attribute
// (SetVertices, SetNormals, SetColors32, SetUVs: the mesh picks the layout) or as raw bytes in a layout the
// caller describes (SetVertexBufferParams, SetVertexBufferData). The device copy is made on first draw or at
// UploadMeshData, and refreshed after a change.

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/device/GraphicsTypes.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

// Options of a whole-mesh upload, combined bit by bit. The engine's range check of the indices against
// the vertices always runs, whatever the flags say: no upload may make the device read past a buffer.
enum class MeshUpdateFlags : std::uint32_t {
    Default = 0,
    DontValidateIndices = 1,
    DontResetBoneBounds = 2,
    DontNotifyMeshUsers = 4,
    // The bounds given are the mesh's; without it they are computed from the float positions.
    DontRecalculateBounds = 8,
};
constexpr MeshUpdateFlags operator|(MeshUpdateFlags a, MeshUpdateFlags b) {
    return static_cast<MeshUpdateFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(MeshUpdateFlags flags, MeshUpdateFlags flag) {
    return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(flag)) != 0;
}

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : _name(std::move(name)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    std::int32_t vertexCount() const { return _vertexCount; }
    bool isReadable() const { return _readable; }

    // Attribute-by-attribute vertices. Setting positions recalculates the bounds; the other attributes must
    // have as many entries as there are positions (an empty list removes the attribute).
    void SetVertices(std::vector<math::types::Vector3> positions);
    void SetNormals(std::vector<math::types::Vector3> normals);
    void SetColors32(std::vector<math::types::Color32> colors);
    void SetUVs(std::int32_t channel, std::vector<math::types::Vector2> uvs);
    // Positions as floats whichever way the vertices were given (empty when the layout has none in floats).
    std::vector<math::types::Vector3> vertices() const;
    const std::vector<math::types::Vector3>& normals() const { return _normals; }
    const std::vector<math::types::Color32>& colors32() const { return _colors; }

    // Raw vertices: sizes the buffer for vertexCount vertices of this layout (zeroed) and drops attribute
    // lists.
    void SetVertexBufferParams(std::int32_t vertexCount,
                               const std::vector<VertexAttributeDescriptor>& layout);
    const std::vector<VertexAttributeDescriptor>& GetVertexAttributes() const { return _layout; }
    std::size_t vertexBufferStride() const { return _layoutInfo.stride; }
    // Copies `count` elements from data[dataStart] into the vertex buffer from byte offset
    // meshBufferStart × sizeof(T). Ranges outside either side are an out-of-range error.
    template <class T>
    void SetVertexBufferData(std::span<const T> data, std::size_t dataStart, std::size_t meshBufferStart,
                             std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        WriteVertexBytes(data.data(), data.size(), sizeof(T), dataStart, meshBufferStart, count);
    }

    IndexFormat indexFormat() const { return _indexFormat; }
    // Switching to 16 bits with an index above 65535 stored is an argument error.
    void setIndexFormat(IndexFormat format);
    void SetIndexBufferParams(std::int32_t indexCount, IndexFormat format);
    std::int32_t indexBufferCount() const;
    template <class T>
    void SetIndexBufferData(std::span<const T> data, std::size_t dataStart, std::size_t meshBufferStart,
                            std::size_t count) {
        static_assert(std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t>);
        WriteIndexBytes(data.data(), data.size(), sizeof(T), dataStart, meshBufferStart, count);
    }

    std::int32_t subMeshCount() const { return static_cast<std::int32_t>(_subMeshes.size()); }
    // Fewer sub-meshes drop the last ones, more add empty ones.
    void setSubMeshCount(std::int32_t count);
    // The sub-mesh must lie inside the index buffer.
    void SetSubMesh(std::int32_t index, const SubMeshDescriptor& descriptor);
    const SubMeshDescriptor& GetSubMesh(std::int32_t index) const;

    // Replaces the indices of one sub-mesh (adding sub-meshes up to it), keeping the others. Indices must
    // address existing vertices.
    void SetIndices(std::span<const std::int32_t> indices, MeshTopology topology, std::int32_t subMesh = 0,
                    bool calculateBounds = true);
    void SetTriangles(std::span<const std::int32_t> triangles, std::int32_t subMesh = 0) {
        SetIndices(triangles, MeshTopology::Triangles, subMesh);
    }
    // The indices of a sub-mesh, with its base vertex added.
    std::vector<std::int32_t> GetIndices(std::int32_t subMesh) const;
    MeshTopology GetTopology(std::int32_t subMesh) const { return GetSubMesh(subMesh).topology; }

    const math::types::Bounds& bounds() const { return _bounds; }
    void setBounds(const math::types::Bounds& bounds) { _bounds = bounds; }
    // Bounds of the float positions; zero bounds for a mesh without them.
    void RecalculateBounds();

    // Drops vertices, indices and sub-meshes.
    void Clear();
    // Uploads now when a device is current (else on first draw); markNoLongerReadable drops the CPU copy
    // after.
    void UploadMeshData(bool markNoLongerReadable);

    // The whole mesh at once from buffers the caller built: `vertices` holds vertexCount vertices of
    // `layout`, the 16-bit index runs lie end to end in the index buffer and the sub-meshes address them.
    // With a device current the bytes go to it straight from the caller's memory (no copy of the mesh's
    // own, no zeroing first) and the mesh is no longer readable; without one they are kept until the first
    // draw. An index that, with its sub-mesh's base vertex, reaches past the vertices keeps the mesh from
    // being drawn, as on any upload; sizes that do not fit the layout are an argument error.
    void SetBuffersAndUpload(std::int32_t vertexCount, const std::vector<VertexAttributeDescriptor>& layout,
                             std::span<const std::uint8_t> vertices,
                             std::span<const std::span<const std::uint16_t>> indexRuns,
                             std::vector<SubMeshDescriptor> subMeshes, const math::types::Bounds& bounds,
                             MeshUpdateFlags flags = MeshUpdateFlags::DontRecalculateBounds);

    // Rewrites `bytes.size()` bytes of the vertex buffer from `byteOffset`, and on the device only that
    // range, without recreating any buffer. Works also after the CPU copy was dropped, as long as the mesh
    // was uploaded to the current device; a range outside the buffer is an out-of-range error.
    void UpdateVertexBytes(std::span<const std::uint8_t> bytes, std::size_t byteOffset);

    // The device binding to draw from, uploading first when needed; 0 when there is nothing to draw.
    VertexBindingHandle Prepare(GraphicsDevice& device);

private:
    void WriteVertexBytes(const void* data, std::size_t size, std::size_t elementSize, std::size_t dataStart,
                          std::size_t meshBufferStart, std::size_t count);
    void WriteIndexBytes(const void* data, std::size_t size, std::size_t elementSize, std::size_t dataStart,
                         std::size_t meshBufferStart, std::size_t count);
    void RequireReadable() const;
    void CheckAttributeSize(std::size_t size, const char* what) const;
    void BuildFromAttributes();
    std::uint32_t IndexAt(std::size_t position) const;
    void ValidateIndices() const;
    void ReleaseDevice();

    std::string _name;
    std::int32_t _vertexCount = 0;
    bool _fromAttributes = true;
    std::vector<math::types::Vector3> _positions;
    std::vector<math::types::Vector3> _normals;
    std::vector<math::types::Color32> _colors;
    std::vector<math::types::Vector2> _uv0;
    std::vector<math::types::Vector2> _uv1;
    std::vector<VertexAttributeDescriptor> _layout;
    VertexLayoutInfo _layoutInfo;
    std::vector<std::uint8_t> _vertexData;
    IndexFormat _indexFormat = IndexFormat::UInt16;
    std::vector<std::uint8_t> _indexData;
    std::vector<SubMeshDescriptor> _subMeshes;
    math::types::Bounds _bounds;
    bool _readable = true;
    bool _dropAfterUpload = false;
    bool _dirty = true;
    bool _rejected = false;
    // The vertex buffer's size in bytes as uploaded (kept when the CPU copy goes).
    std::size_t _uploadedVertexBytes = 0;

    DeviceObject<BufferHandle> _vertexBuffer;
    DeviceObject<BufferHandle> _indexBuffer;
    DeviceObject<VertexBindingHandle> _binding;
};

}  // namespace qzr::engine
