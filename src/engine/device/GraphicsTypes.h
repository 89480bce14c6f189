#pragma once

// Plain descriptions shared by the device-neutral render objects and the graphics devices: vertex layouts,
// index formats, sub-meshes, render state, texture descriptions and device capabilities.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Vector4.h"

namespace qzr::engine {

// A device object of one kind (buffer, texture, program, framebuffer, vertex binding): the device's number
// for it, 0 (the default) is "none". Each kind is its own type, so a texture cannot be handed to a call that
// expects a buffer.
template <typename Kind>
class GpuHandle {
public:
    constexpr GpuHandle() = default;
    constexpr explicit GpuHandle(std::uint32_t value) : _value(value) {}

    constexpr std::uint32_t value() const { return _value; }
    constexpr explicit operator bool() const { return _value != 0; }
    friend constexpr bool operator==(GpuHandle, GpuHandle) = default;

private:
    std::uint32_t _value = 0;
};

namespace gpu_kind {
struct Buffer;
struct Texture;
struct Program;
struct Framebuffer;
struct VertexBinding;
}  // namespace gpu_kind

using BufferHandle = GpuHandle<gpu_kind::Buffer>;
using TextureHandle = GpuHandle<gpu_kind::Texture>;
using ProgramHandle = GpuHandle<gpu_kind::Program>;
// The empty framebuffer handle stands for the screen.
using FramebufferHandle = GpuHandle<gpu_kind::Framebuffer>;
using VertexBindingHandle = GpuHandle<gpu_kind::VertexBinding>;

// Vertex attributes; the value is the attribute location every shader program declares.
enum class VertexAttribute : std::int32_t {
    Position = 0,
    Normal = 1,
    Color = 2,
    TexCoord0 = 3,
    TexCoord1 = 4,
    Tangent = 5,
};

enum class VertexAttributeFormat : std::int32_t {
    Float32,
    UNorm8,
    SNorm8,
    UNorm16,
    SNorm16,
    UInt8,
    SInt8,
    UInt16,
    SInt16,
    UInt32,
    SInt32,
};

// Bytes of one component of a format.
std::size_t FormatSize(VertexAttributeFormat format);

struct VertexAttributeDescriptor {
    VertexAttribute attribute = VertexAttribute::Position;
    VertexAttributeFormat format = VertexAttributeFormat::Float32;
    std::int32_t dimension = 3;
    std::int32_t stream = 0;
};

// An attribute that advances once per instance, read from a buffer of per-instance records: `dimension`
// 32-bit values (floats, or unsigned integers) at `offset` bytes into each record.
struct InstanceAttributeDescriptor {
    std::int32_t location = 0;
    std::int32_t dimension = 4;
    bool integer = false;
    std::size_t offset = 0;
};

// Where each attribute of a layout sits in an interleaved vertex (stream 0 only).
struct VertexLayoutInfo {
    std::size_t stride = 0;
    std::vector<std::size_t> offsets;  // one per descriptor, in layout order
};

// Rejects unknown attributes, dimensions outside 1..4, a stream other than 0 and an attribute given twice.
VertexLayoutInfo DescribeLayout(const std::vector<VertexAttributeDescriptor>& layout);

enum class IndexFormat : std::int32_t { UInt16 = 0, UInt32 = 1 };

enum class MeshTopology : std::int32_t { Triangles = 0, Quads = 2, Lines = 3, LineStrip = 4, Points = 5 };

struct SubMeshDescriptor {
    SubMeshDescriptor() = default;
    SubMeshDescriptor(std::int32_t start, std::int32_t count,
                      MeshTopology meshTopology = MeshTopology::Triangles)
        : indexStart(start), indexCount(count), topology(meshTopology) {}

    std::int32_t indexStart = 0;
    std::int32_t indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;
    std::int32_t baseVertex = 0;
    std::int32_t firstVertex = 0;
    std::int32_t vertexCount = 0;
    math::types::Bounds bounds;
};

enum class CullMode : std::int32_t { Off = 0, Front = 1, Back = 2 };

enum class CompareFunction : std::int32_t { Always, Less, LessEqual, Equal, GreaterEqual, Greater, Never };

// The fixed-function state a shader pass draws with.
struct RenderState {
    CullMode cull = CullMode::Back;
    bool blend = false;  // source alpha over one minus source alpha
    bool depthWrite = true;
    CompareFunction depthTest = CompareFunction::LessEqual;
    // With blend: the source's colour is already multiplied by its alpha (one over one minus source alpha).
    bool premultiplied = false;
};

enum class TextureFormat : std::int32_t { RGBA32 = 0, Depth32 = 1 };

enum class FilterMode : std::int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };

enum class TextureWrapMode : std::int32_t { Repeat = 0, Clamp = 1 };

struct TextureDescription {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t mipCount = 1;
    TextureFormat format = TextureFormat::RGBA32;
    std::int32_t samples = 1;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
    std::int32_t anisoLevel = 1;
    // Six square faces (width by width) sampled by direction instead of one image.
    bool cube = false;
};

enum class BufferKind : std::int32_t { Vertex, Index, Structured, IndirectArguments };

// GLSL sources of one program: either vertex and fragment (geometry optional), or compute alone.
struct ProgramSource {
    std::string name;
    std::string vertex;
    std::string geometry;
    std::string fragment;
    std::string compute;
};

struct DeviceCapabilities {
    std::string graphicsDeviceName;
    std::string graphicsDeviceVendor;
    std::string graphicsDeviceVersion;
    std::string platform = "Linux";
    bool supportsComputeShaders = false;
    bool supportsInstancing = false;
    bool supportsIndirectDraw = false;
    bool supportsGeometryShaders = false;
    std::int32_t maxComputeBufferInputsCompute = 0;
    std::int32_t maxComputeBufferInputsVertex = 0;
    std::int32_t maxComputeBufferInputsFragment = 0;
    std::int32_t maxTextureSize = 0;
    // Textures of any size are sampled with mipmaps and every wrap mode, not only powers of two.
    bool supportsNonPowerOfTwoTextures = true;
    // The most samples of anisotropic filtering; 1 without it.
    float maxAnisotropy = 1.0F;
    std::int32_t maxSamples = 1;
    std::array<std::int32_t, 3> maxComputeWorkGroupSize{0, 0, 0};
};

struct TextureBinding {
    TextureHandle texture;
    bool multisampled = false;
};

struct BufferBinding {
    BufferHandle buffer;
};

// A uniform or block name as a small number: the same name always gives the same id, ids count up from 0.
// Programs resolve their names to ids once when they link, so binding a value by id looks up no text.
using PropertyId = std::int32_t;
PropertyId ShaderPropertyId(std::string_view name);

// A value handed to the program that is in use, by uniform or block name.
using ShaderValue = std::variant<std::int32_t, float, math::types::Vector4, math::types::Matrix4x4,
                                 std::vector<float>, std::vector<math::types::Vector4>,
                                 std::vector<math::types::Matrix4x4>, TextureBinding, BufferBinding>;

struct DrawCommand {
    VertexBindingHandle vertexBinding;
    IndexFormat indexFormat = IndexFormat::UInt16;
    MeshTopology topology = MeshTopology::Triangles;
    std::int32_t indexStart = 0;
    std::int32_t indexCount = 0;
    std::int32_t baseVertex = 0;
    std::int32_t instanceCount = 1;
    // With an arguments buffer, the draw reads count, instances, first index, base vertex and first
    // instance from it at the byte offset instead of the fields above.
    BufferHandle argumentsBuffer;
    std::size_t argumentsOffset = 0;
    // For an indirect draw, the triangles the caller knows it to draw (0: not known).
    std::int64_t argumentsTriangles = 0;
};

struct IntRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

}  // namespace qzr::engine

template <typename Kind>
struct std::hash<qzr::engine::GpuHandle<Kind>> {
    std::size_t operator()(qzr::engine::GpuHandle<Kind> handle) const noexcept {
        return std::hash<std::uint32_t>{}(handle.value());
    }
};
