#include "model/files/OctreeNodeDeserializer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::model {

static_assert(std::endian::native == std::endian::little,
              "mesh node files are little-endian and are read by copying bytes");

using math::types::Vector2;
using math::types::Vector3;
using streaming::NumberCompressor;

namespace {

constexpr std::size_t kPartIdentifierRecordLength = 20;

// Bytes of the values of one list read per pass: a list grows only by what has really arrived, so a
// count that promises more than the file holds costs no more memory than the file itself.
constexpr std::size_t kBatchBytes = 1 << 16;

// The reader asks for this much at a time: a whole chunk of the node container, which the decompressor
// then writes straight into the reader's buffer instead of into its own and copying.
constexpr std::size_t kReadLength = 1 << 20;

[[noreturn]] void ThrowEndOfStream() {
    throw base::IOError("Unexpected end of stream");
}

}  // namespace

// Buffered little-endian reads over the decompressed stream; a short read is the end of the node.
class OctreeNodeDeserializer::Reader {
public:
    // `buffer` is the deserializer's, kept from node to node. It is made once and never cleared: only
    // what the stream writes into it is read, and zero-filling a megabyte would cost a small node more
    // than decoding it.
    Reader(shared::Stream& stream, std::unique_ptr<std::uint8_t[]>& buffer) : _stream(stream) {
        if (!buffer) {
            buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kReadLength);
        }
        _buffer = {buffer.get(), kReadLength};
    }

    // The next `length` bytes where they lie in the buffer, taken as read; none when fewer are buffered.
    const std::uint8_t* TakeBuffered(std::size_t length) {
        if (_length - _offset < length) {
            return nullptr;
        }
        const std::uint8_t* const at = _buffer.data() + _offset;
        _offset += length;
        return at;
    }

    // Whether the next `length` bytes are all in the buffer and start at a multiple of `alignment`.
    bool IsBufferedAligned(std::size_t length, std::size_t alignment) const {
        return _length - _offset >= length &&
               reinterpret_cast<std::uintptr_t>(_buffer.data() + _offset) % alignment == 0;
    }

    std::int32_t ReadInt32() {
        std::int32_t value;
        ReadExact({reinterpret_cast<std::uint8_t*>(&value), sizeof value});
        return value;
    }

    void ReadExact(std::span<std::uint8_t> target) {
        while (!target.empty()) {
            if (_offset == _length) {
                if (target.size() >= _buffer.size()) {
                    // A long list: straight from the stream into its place, without a copy in between.
                    const std::size_t n = _stream.Read(target);
                    if (n == 0) {
                        ThrowEndOfStream();
                    }
                    target = target.subspan(n);
                    continue;
                }
                Fill();
            }
            const std::size_t n = std::min(target.size(), _length - _offset);
            std::memcpy(target.data(), _buffer.data() + _offset, n);
            _offset += n;
            target = target.subspan(n);
        }
    }

    // Reads and drops `length` bytes, in pieces of at most MaxSkipLength.
    void Skip(std::int64_t length) {
        while (length > 0) {
            if (_offset == _length) {
                Fill();
            }
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>({length, static_cast<std::int64_t>(_length - _offset),
                                        static_cast<std::int64_t>(MaxSkipLength)}));
            _offset += n;
            length -= static_cast<std::int64_t>(n);
        }
    }

    // Called before the buffer is filled anew, while it still holds what TakeBuffered handed out.
    std::function<void()> BeforeRefill;

private:
    void Fill() {
        if (BeforeRefill) {
            BeforeRefill();
        }
        _offset = 0;
        _length = _stream.Read(_buffer);
        if (_length == 0) {
            ThrowEndOfStream();
        }
    }

    shared::Stream& _stream;
    std::span<std::uint8_t> _buffer;
    std::size_t _offset = 0;
    std::size_t _length = 0;
};

struct OctreeNodeDeserializer::Current {
    streaming::PartIdentifier PartIdentifier;
    std::shared_ptr<streaming::MeshStorage::Mesh> Mesh;
};

std::int32_t OctreeNodeDeserializer::ReadCount(Reader& reader, const char* what) {
    const std::int32_t count = reader.ReadInt32();
    if (count < 0) {
        throw base::FormatError(std::string("Mesh node ") + what +
                                " count is negative: " + std::to_string(count));
    }
    return count;
}

namespace {

// Makes room for `size` items. The lists keep their length from part to part and only grow, so that
// each part writes its values over the last part's instead of clearing and zero-filling the list first.
template <typename T>
void GrowTo(std::vector<T>& items, std::size_t size) {
    if (items.size() < size) {
        items.resize(size);
    }
}

// Reads `count` items of `itemBytes` bytes each into the front of `items`, converting batch by batch;
// returns the count.
template <typename T, typename Convert>
std::size_t ReadList(auto& reader, std::vector<std::uint8_t>& bytes, std::vector<T>& items,
                     std::int32_t count, std::size_t itemBytes, Convert convert) {
    const std::size_t perBatch = std::max<std::size_t>(1, kBatchBytes / itemBytes);
    GrowTo(bytes, perBatch * itemBytes);
    std::size_t start = 0;
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        const std::size_t n = std::min(left, perBatch);
        // Converted where the bytes lie when the reader holds them already, else copied out first.
        const std::uint8_t* in = reader.TakeBuffered(n * itemBytes);
        if (in == nullptr) {
            reader.ReadExact({bytes.data(), n * itemBytes});
            in = bytes.data();
        }
        GrowTo(items, start + n);
        T* const out = items.data() + start;
        if constexpr (requires { convert(in, out, n); }) {
            convert(in, out, n);  // a whole batch at once
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = convert(in + i * itemBytes);
            }
        }
        start += n;
        left -= n;
    }
    return start;
}

// As ReadList, for items stored exactly as the file holds them (little-endian 32-bit values): the bytes
// go straight into the list, batch by batch, without a copy in between.
template <typename T, typename Convert>
std::size_t ReadListInPlace(auto& reader, std::vector<std::uint8_t>& bytes, std::vector<T>& items,
                            std::int32_t count, Convert convert) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native != std::endian::little) {
        return ReadList(reader, bytes, items, count, sizeof(T), convert);
    } else {
        const std::size_t perBatch = std::max<std::size_t>(1, kBatchBytes / sizeof(T));
        std::size_t start = 0;
        std::size_t left = static_cast<std::size_t>(count);
        while (left > 0) {
            const std::size_t n = std::min(left, perBatch);
            GrowTo(items, start + n);
            reader.ReadExact({reinterpret_cast<std::uint8_t*>(items.data() + start), n * sizeof(T)});
            start += n;
            left -= n;
        }
        return start;
    }
}

}  // namespace

namespace {

// Rounds the vertices of three doubles each at `in` to floats into `out`, each as a single conversion
// would, and finds their bounds in the same pass, comparing as Mesh::SetVertices does (a NaN is passed
// over; where -0 and +0 both occur, either may be the bound).
std::optional<math::types::Bounds> ToFloatVertices(const std::uint8_t* in, std::span<Vector3> out) {
    if (out.empty()) {
        return std::nullopt;
    }
    using Double2 = double __attribute__((vector_size(16)));
    using Float2 = float __attribute__((vector_size(8)));
    using Float4 = float __attribute__((vector_size(16)));
    const auto pair = [](const std::uint8_t* at) {
        Double2 values;
        std::memcpy(&values, at, sizeof values);
        return __builtin_convertvector(values, Float2);
    };
    const auto low = [](Float4 value, Float4 bound) { return value < bound ? value : bound; };
    const auto high = [](Float4 value, Float4 bound) { return value > bound ? value : bound; };
    constexpr float kMax = 3.4028235e38F;
    constexpr Float4 kLow = {kMax, kMax, kMax, kMax};
    constexpr Float4 kHigh = {-kMax, -kMax, -kMax, -kMax};
    static_assert(sizeof(Vector3) == 12);
    auto* const bytes = reinterpret_cast<unsigned char*>(out.data());
    // Four vertices at a time are twelve floats, three registers: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
    // Each register keeps its own bounds, lane by lane, which are sorted by axis at the end.
    Float4 lowA = kLow, lowB = kLow, lowC = kLow;
    Float4 highA = kHigh, highB = kHigh, highC = kHigh;
    const std::size_t whole = out.size() / 4;
    for (std::size_t g = 0; g < whole; ++g) {
        const std::uint8_t* const at = in + 96 * g;
        const Float4 a = __builtin_shufflevector(pair(at), pair(at + 16), 0, 1, 2, 3);
        const Float4 b = __builtin_shufflevector(pair(at + 32), pair(at + 48), 0, 1, 2, 3);
        const Float4 c = __builtin_shufflevector(pair(at + 64), pair(at + 80), 0, 1, 2, 3);
        std::memcpy(bytes + 48 * g, &a, sizeof a);
        std::memcpy(bytes + 48 * g + 16, &b, sizeof b);
        std::memcpy(bytes + 48 * g + 32, &c, sizeof c);
        lowA = low(a, lowA), lowB = low(b, lowB), lowC = low(c, lowC);
        highA = high(a, highA), highB = high(b, highB), highC = high(c, highC);
    }
    // The vertices left over, one register each (x y z z).
    Float4 lowRest = kLow, highRest = kHigh;
    for (std::size_t i = 4 * whole; i < out.size(); ++i) {
        const Float2 xy = pair(in + 24 * i);
        double z;
        std::memcpy(&z, in + 24 * i + 16, sizeof z);
        const auto roundedZ = static_cast<float>(z);
        const Float4 p = {xy[0], xy[1], roundedZ, roundedZ};
        std::memcpy(bytes + 12 * i, &p, 12);
        lowRest = low(p, lowRest);
        highRest = high(p, highRest);
    }
    const auto lowOf = [](float v, float bound) { return v < bound ? v : bound; };
    const auto highOf = [](float v, float bound) { return v > bound ? v : bound; };
    const auto reduce = [&](Float4 a, Float4 b, Float4 c, Float4 rest, auto pick) {
        float x = rest[0], y = rest[1], z = rest[2];
        for (const float v : {a[0], a[3], b[2], c[1]}) {
            x = pick(v, x);
        }
        for (const float v : {a[1], b[0], b[3], c[2]}) {
            y = pick(v, y);
        }
        for (const float v : {a[2], b[1], c[0], c[3]}) {
            z = pick(v, z);
        }
        return Vector3(x, y, z);
    };
    math::types::Bounds bounds;
    bounds.SetMinMax(reduce(lowA, lowB, lowC, lowRest, lowOf), reduce(highA, highB, highC, highRest, highOf));
    return bounds;
}

}  // namespace

void OctreeNodeDeserializer::ReadVertices(Reader& reader, bool useDoubleVertices,
                                          streaming::MeshStorage::Mesh& mesh) {
    const std::int32_t count = ReadCount(reader, "vertex");
    _hasVertices = true;
    _verticesStored = false;
    if (useDoubleVertices) {
        // Where the reader holds the whole list (it has arrived), converted straight into the mesh.
        if (const std::uint8_t* in = reader.TakeBuffered(static_cast<std::size_t>(count) * 24)) {
            mesh.WriteVertices(static_cast<std::size_t>(count),
                               [in](std::span<Vector3> out) { return ToFloatVertices(in, out); });
            _vertexCount = static_cast<std::size_t>(count);
            _verticesStored = true;
            return;
        }
        // The 3 n coordinates of n vertices, two at a time (each rounded as a single conversion would).
        static_assert(sizeof(Vector3) == 12);
        const auto toFloats = [](const std::uint8_t* in, Vector3* out, std::size_t n) {
            using Double2 = double __attribute__((vector_size(16)));
            using Float2 = float __attribute__((vector_size(8)));
            auto* const bytes = reinterpret_cast<unsigned char*>(out);
            const std::size_t values = 3 * n;
            std::size_t k = 0;
            for (; k + 2 <= values; k += 2) {
                Double2 pair;
                std::memcpy(&pair, in + 8 * k, sizeof pair);
                const Float2 rounded = __builtin_convertvector(pair, Float2);
                std::memcpy(bytes + 4 * k, &rounded, sizeof rounded);
            }
            if (k < values) {
                double last;
                std::memcpy(&last, in + 8 * k, sizeof last);
                const auto rounded = static_cast<float>(last);
                std::memcpy(bytes + 4 * k, &rounded, sizeof rounded);
            }
        };
        _vertexCount = ReadList(reader, _bytes, _vertices, count, 24, toFloats);
    } else {
        static_assert(sizeof(Vector3) == 12);
        _vertexCount = ReadListInPlace(reader, _bytes, _vertices, count, [](const std::uint8_t* p) {
            float xyz[3];
            std::memcpy(xyz, p, sizeof xyz);
            return Vector3(xyz[0], xyz[1], xyz[2]);
        });
    }
}

namespace {

// The `count` items of a list where the reader holds all their bytes already, suitably aligned, taken as
// read; none otherwise (they are then read into a list of their own).
template <typename T>
const T* TakeBufferedList(auto& reader, std::int32_t count) {
    const std::size_t length = static_cast<std::size_t>(count) * sizeof(T);
    if (!reader.IsBufferedAligned(length, alignof(T))) {
        return nullptr;
    }
    return reinterpret_cast<const T*>(reader.TakeBuffered(length));
}

}  // namespace

void OctreeNodeDeserializer::KeepBufferedLists() {
    // The buffer is about to be overwritten: the lists still read in place move into lists of their own.
    if (_indexData != nullptr && _indexData != _indices.data() && _indexCount > 0) {
        GrowTo(_indices, _indexCount);
        std::memcpy(_indices.data(), _indexData, _indexCount * sizeof(std::int32_t));
        _indexData = _indices.data();
    }
    if (_uvData != nullptr && _uvData != _uvs.data() && _uvCount > 0) {
        GrowTo(_uvs, _uvCount);
        std::memcpy(static_cast<void*>(_uvs.data()), _uvData, _uvCount * sizeof(Vector2));
        _uvData = _uvs.data();
    }
}

void OctreeNodeDeserializer::ReadIndices(Reader& reader) {
    const std::int32_t count = ReadCount(reader, "index");
    _hasIndices = true;
    // Short lists stay where the decompressor put them until the part is done (or the buffer is refilled).
    if (const auto* inPlace = TakeBufferedList<std::int32_t>(reader, count)) {
        _indexData = inPlace;
        _indexCount = static_cast<std::size_t>(count);
        return;
    }
    _indexData = nullptr;
    _indexCount = ReadListInPlace(reader, _bytes, _indices, count, [](const std::uint8_t* p) {
        std::int32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    });
    _indexData = _indices.data();
}

void OctreeNodeDeserializer::ReadUvs(Reader& reader) {
    const std::int32_t count = ReadCount(reader, "texture coordinate");
    static_assert(sizeof(Vector2) == 8);
    _hasUvs = true;
    if (const auto* inPlace = TakeBufferedList<Vector2>(reader, count)) {
        _uvData = inPlace;
        _uvCount = static_cast<std::size_t>(count);
        return;
    }
    _uvData = nullptr;
    _uvCount = ReadListInPlace(reader, _bytes, _uvs, count, [](const std::uint8_t* p) {
        float uv[2];
        std::memcpy(uv, p, sizeof uv);
        return Vector2(uv[0], uv[1]);
    });
    _uvData = _uvs.data();
}

std::optional<streaming::PartIdentifier> OctreeNodeDeserializer::ReadPartIdentifier(
    Reader& reader, elements::IElementStorage& elementStorage) {
    std::array<std::uint8_t, kPartIdentifierRecordLength> record{};
    reader.ReadExact(record);
    std::int32_t partId;
    std::memcpy(&partId, record.data(), sizeof partId);
    const auto uid = core::Guid::FromByteArray(std::span<const std::uint8_t>(record).subspan(4, 16));

    auto cursor = elementStorage.GetElementStorageIdentifier(uid);
    if (!cursor || !cursor->MoveNext()) {
        core::Logger().LogWarning("Unexpected UID for mesh:" + uid.ToString());
        return std::nullopt;
    }
    const streaming::PartIdentifier partIdentifier(cursor->Current(), partId);
    // Two meshes for one part would be handed over as two objects of the same key; the converter
    // writes each part once per node, so a repeat means the file is damaged.
    if (!_seenParts.insert(partIdentifier).second) {
        throw base::FormatError("Mesh node holds part " + std::to_string(partId) + " of " + uid.ToString() +
                                " more than once");
    }
    return partIdentifier;
}

namespace {

// Copies the indices to `out` and tells whether any is negative or not below `vertexCount`, four at a
// time (a negative index reads as a large unsigned value).
bool CopyIndicesFindingOutside(std::span<const std::int32_t> indices, std::int32_t* out,
                               std::size_t vertexCount) {
    using UInt4 = std::uint32_t __attribute__((vector_size(16)));
    const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(vertexCount, 0x80000000U));
    const UInt4 limits = {limit, limit, limit, limit};
    UInt4 outside = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= indices.size(); i += 4) {
        UInt4 four;
        std::memcpy(&four, indices.data() + i, sizeof four);
        std::memcpy(out + i, &four, sizeof four);
        outside |= reinterpret_cast<UInt4>(four >= limits);
    }
    std::uint32_t any = outside[0] | outside[1] | outside[2] | outside[3];
    for (; i < indices.size(); ++i) {
        out[i] = indices[i];
        any |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(indices[i]) >= limit);
    }
    return any != 0;
}

}  // namespace

void OctreeNodeDeserializer::Finish(Current& current, std::vector<AppMeshObject>& result) {
    const std::size_t vertexCount = _hasVertices ? _vertexCount : 0;
    const std::size_t indexCount = _hasIndices ? _indexCount : 0;
    const std::size_t uvCount = _hasUvs ? _uvCount : 0;
    if (indexCount % 3 != 0) {
        throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) + " has " +
                                std::to_string(indexCount) + " indices, not whole triangles");
    }
    auto& mesh = *current.Mesh;
    // The indices are checked as they are copied into the mesh, in one pass without branches (a negative
    // one reads as a large unsigned value); only when one is bad is the first bad one looked for, for the
    // message (the mesh then goes with the failed node).
    const std::int32_t* const indices = _hasIndices ? _indexData : nullptr;
    struct IndexCopy {
        std::span<const std::int32_t> From;
        std::size_t VertexCount;
        bool Outside = false;
    } copy{{indices, indexCount}, vertexCount};
    if (_hasIndices) {
        // One reference captured, so that the writer needs no allocation of its own.
        mesh.WriteIndices(indexCount, [&copy](std::span<std::int32_t> out) {
            copy.Outside = CopyIndicesFindingOutside(copy.From, out.data(), copy.VertexCount);
        });
    }
    if (copy.Outside) {
        for (std::size_t i = 0; i < indexCount; ++i) {
            const std::int32_t index = indices[i];
            if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
                throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) +
                                        " has index " + std::to_string(index) + " outside its " +
                                        std::to_string(vertexCount) + " vertices");
            }
        }
    }
    if (uvCount > 0 && uvCount != vertexCount) {
        throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) + " has " +
                                std::to_string(uvCount) + " texture coordinates for " +
                                std::to_string(vertexCount) + " vertices");
    }

    if (_hasVertices && !_verticesStored) {
        mesh.SetVertices({_vertices.data(), vertexCount});
    }
    if (_hasUvs) {
        mesh.SetUvs({_uvData, uvCount});
    }
    // Smooth normals, made from the stored vertices and the checked indices once the mesh is first read.
    if (vertexCount > 0) {
        mesh.DeriveNormalsWhenRead(&ComputeNormals);
    }
    result.push_back({current.PartIdentifier, std::move(current.Mesh)});
    current.Mesh.reset();
}

namespace {

// Four lanes (x, y, z and an unused one) in one register: a vertex's sum is read, added to and written
// back as one value, and a normal is divided and packed at once. Every lane computes what the scalar
// code would, operation for operation, so the bytes are the same.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
    Float4 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
inline void Store4(float* p, Float4 value) {
    std::memcpy(p, &value, sizeof value);
}

// The cross product lane by lane: x = uy wz - uz wy, y = uz wx - ux wz, z = ux wy - uy wx. The lanes of
// u w.yzx - u.yzx w hold (z, x, y) of it, each the same two products and difference: three shuffles, not
// four.
inline Float4 Cross(Float4 u, Float4 w) {
    const Float4 uYzx = __builtin_shufflevector(u, u, 1, 2, 0, 3);
    const Float4 wYzx = __builtin_shufflevector(w, w, 1, 2, 0, 3);
    const Float4 zxy = u * wYzx - uYzx * w;
    return __builtin_shufflevector(zxy, zxy, 1, 2, 0, 3);
}

// The (area weighted) direction of a triangle: the cross product of its edges from the first corner;
// `positions` holds four lanes a vertex.
inline Float4 TriangleDirection(const float* positions, const std::int32_t* corners) {
    const Float4 a = Load4(positions + 4 * static_cast<std::size_t>(corners[0]));
    return Cross(Load4(positions + 4 * static_cast<std::size_t>(corners[1])) - a,
                 Load4(positions + 4 * static_cast<std::size_t>(corners[2])) - a);
}

constexpr float kVanishing = 8.0F * std::numeric_limits<float>::min();

// Lane by lane, correctly rounded.
inline Float4 Sqrt(Float4 value) {
#if defined(__SSE__)
    return reinterpret_cast<Float4>(_mm_sqrt_ps(reinterpret_cast<__m128>(value)));
#else
    return Float4{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
}

inline Int4 Select(Int4 mask, Int4 yes, Int4 no) {
    return (mask & yes) | (~mask & no);
}

// NumberCompressor::UnitFloatToByte lane by lane: 255 from 1 up, 0 from -1 down and for NaN, the
// truncated (value + 1) * 127.5 between.
inline Int4 UnitFloatsToBytes(Float4 value) {
    const Float4 shifted = value + 1.0F;
#if defined(__SSE__)
    // Clamped to [0, 2] first, which gives 0 and 255 at the ends: the maximum takes its second operand
    // when the first is NaN, so NaN becomes 0 as well.
    const __m128 low = _mm_max_ps(reinterpret_cast<__m128>(shifted), _mm_setzero_ps());
    const Float4 clamped = reinterpret_cast<Float4>(_mm_min_ps(low, _mm_set1_ps(2.0F)));
    return __builtin_convertvector(clamped * 127.5F, Int4);
#else
    const Int4 inside = (shifted > 0.0F) & (shifted < 2.0F);
    // Only the values inside are converted (the others would not fit an integer).
    const Float4 scaled = shifted * 127.5F;
    const Int4 truncated =
        __builtin_convertvector(reinterpret_cast<Float4>(reinterpret_cast<Int4>(scaled) & inside), Int4);
    return truncated | ((shifted >= 2.0F) & 255);
#endif
}

// Four lanes' bytes (0x00zzyyxx each) as the twelve bytes of four normals in a row, written as one
// 8-byte and one 4-byte store.
inline void StoreFourNormals(Int4 combined, NumberCompressor::CompressedNormal* out) {
    std::uint32_t lane[4];
    std::memcpy(lane, &combined, sizeof lane);
    const std::uint64_t low = static_cast<std::uint64_t>(lane[0]) |
                              static_cast<std::uint64_t>(lane[1]) << 24 |
                              static_cast<std::uint64_t>(lane[2]) << 48;
    const std::uint32_t high = lane[2] >> 16 | lane[3] << 8;
    static_assert(sizeof(NumberCompressor::CompressedNormal) == 3);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + sizeof low, &high, sizeof high);
}

// The directions of four vertices, one axis a register.
struct Directions4 {
    Float4 x, y, z;
};

// Lanes whose direction vanishes (all three axes near zero) are all ones.
inline Int4 VanishingLanes(const Directions4& d) {
    const Int4 absMask = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const auto small = [&](Float4 axis) {
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(axis) & absMask) < kVanishing;
    };
    return small(d.x) & small(d.y) & small(d.z);
}

// Normalises four directions as a scalar normalisation would: the length is sqrt((x x + y y) + z z) in
// single precision (the double root rounded is the same, both being correctly rounded), and a direction
// no longer than the vector epsilon becomes zero.
inline void UnitDirections(const Directions4& d, Directions4& unitOut) {
    const Float4 length = Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Int4 longEnough = length > Vector3::kEpsilon;
    // Short lanes divide by 1 and are then zeroed.
    const Float4 divisor = reinterpret_cast<Float4>(Select(
        longEnough, reinterpret_cast<Int4>(length), reinterpret_cast<Int4>(Float4{1.0F, 1.0F, 1.0F, 1.0F})));
    const auto unit = [&](Float4 axis) {
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(axis / divisor) & longEnough);
    };
    unitOut = {unit(d.x), unit(d.y), unit(d.z)};
}

// Normalises four directions and packs them into `out` (`lanes` of them).
inline void PackNormals(const Directions4& d, std::size_t lanes, NumberCompressor::CompressedNormal* out) {
    Directions4 unit;
    UnitDirections(d, unit);
    const Int4 bx = UnitFloatsToBytes(unit.x);
    const Int4 by = UnitFloatsToBytes(unit.y);
    const Int4 bz = UnitFloatsToBytes(unit.z);
    if (lanes == 4) {
        StoreFourNormals(bx | (by << 8) | (bz << 16), out);
        return;
    }
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        out[lane] = {static_cast<std::uint8_t>(bx[lane]), static_cast<std::uint8_t>(by[lane]),
                     static_cast<std::uint8_t>(bz[lane])};
    }
}

// The sums of up to four vertices from `sums` (four lanes a vertex), missing ones zero.
inline Directions4 LoadDirections(const float* sums, std::size_t lanes) {
    if (lanes == 4) {
        const Float4 a = Load4(sums), b = Load4(sums + 4), c = Load4(sums + 8), e = Load4(sums + 12);
        const Float4 abLow = __builtin_shufflevector(a, b, 0, 4, 1, 5);   // ax bx ay by
        const Float4 ceLow = __builtin_shufflevector(c, e, 0, 4, 1, 5);   // cx ex cy ey
        const Float4 abHigh = __builtin_shufflevector(a, b, 2, 6, 3, 7);  // az bz
        const Float4 ceHigh = __builtin_shufflevector(c, e, 2, 6, 3, 7);  // cz ez
        return {__builtin_shufflevector(abLow, ceLow, 0, 1, 4, 5),
                __builtin_shufflevector(abLow, ceLow, 2, 3, 6, 7),
                __builtin_shufflevector(abHigh, ceHigh, 0, 1, 4, 5)};
    }
    Float4 v[4] = {};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        v[lane] = Load4(sums + 4 * lane);
    }
    return {Float4{v[0][0], v[1][0], v[2][0], v[3][0]}, Float4{v[0][1], v[1][1], v[2][1], v[3][1]},
            Float4{v[0][2], v[1][2], v[2][2], v[3][2]}};
}

}  // namespace

void OctreeNodeDeserializer::ComputeNormals(std::span<const Vector3> vertices,
                                            std::span<const std::int32_t> indices,
                                            std::vector<float>& scratch,
                                            std::span<NumberCompressor::CompressedNormal> result) {
    // Every vertex of every decoded part comes through here: one pass adds each triangle's direction to
    // the sums of its corners (four floats a vertex), one normalises and packs the sums.
    const std::size_t count = vertices.size();
    // The positions in four lanes (the fourth 0), the sums, and the unit vectors of whole groups of four.
    scratch.resize(8 * count + 3 * (count / 4) * 4);
    const Vector3* const v = vertices.data();
    float* const positions = scratch.data();
    float* const sums = positions + 4 * count;
    // Each vertex but the last is read as 16 bytes (its own 12 and the next vertex's x, cleared).
    static_assert(sizeof(Vector3) == 12);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(v);
    const Int4 xyz = {-1, -1, -1, 0};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Float4 p;
        std::memcpy(&p, bytes + 12 * i, sizeof p);
        Store4(positions + 4 * i, reinterpret_cast<Float4>(reinterpret_cast<Int4>(p) & xyz));
    }
    if (count > 0) {
        Store4(positions + 4 * (count - 1), Float4{v[count - 1].x, v[count - 1].y, v[count - 1].z, 0.0F});
    }
    std::memset(sums, 0, 4 * count * sizeof(float));
    const std::int32_t* const index = indices.data();
    const std::size_t triangles = indices.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t) {
        const auto ia = static_cast<std::size_t>(index[3 * t]);
        const auto ib = static_cast<std::size_t>(index[3 * t + 1]);
        const auto ic = static_cast<std::size_t>(index[3 * t + 2]);
        const Float4 d = TriangleDirection(positions, index + 3 * t);
        Store4(sums + 4 * ia, Load4(sums + 4 * ia) + d);
        Store4(sums + 4 * ib, Load4(sums + 4 * ib) + d);
        Store4(sums + 4 * ic, Load4(sums + 4 * ic) + d);
    }
    // Four vertices at a time, one axis a register.
    NumberCompressor::CompressedNormal* const packed = result.data();
    Int4 vanishing = {0, 0, 0, 0};
    // Whole groups of four in two passes, so that the long chain of square root, division and packing of
    // one group does not hold up the next: the first normalises (into the unit vectors, one axis a
    // register), the second packs.
    const std::size_t whole = count / 4;
    Float4* const units = reinterpret_cast<Float4*>(sums + 4 * count);
    for (std::size_t g = 0; g < whole; ++g) {
        const Directions4 d = LoadDirections(sums + 16 * g, 4);
        vanishing |= VanishingLanes(d);
        Directions4 unit;
        UnitDirections(d, unit);
        Store4(reinterpret_cast<float*>(&units[3 * g]), unit.x);
        Store4(reinterpret_cast<float*>(&units[3 * g + 1]), unit.y);
        Store4(reinterpret_cast<float*>(&units[3 * g + 2]), unit.z);
    }
    for (std::size_t g = 0; g < whole; ++g) {
        const float* const unit3 = reinterpret_cast<const float*>(&units[3 * g]);
        const Directions4 unit = {Load4(unit3), Load4(unit3 + 4), Load4(unit3 + 8)};
        StoreFourNormals(
            UnitFloatsToBytes(unit.x) | (UnitFloatsToBytes(unit.y) << 8) | (UnitFloatsToBytes(unit.z) << 16),
            packed + 4 * g);
    }
    if (const std::size_t i = 4 * whole; i < count) {
        const std::size_t lanes = count - i;
        const Directions4 d = LoadDirections(sums + 4 * i, lanes);
        // Missing lanes are zero, which would read as vanishing.
        const Int4 present = Int4{0, 1, 2, 3} < static_cast<std::int32_t>(lanes);
        vanishing |= VanishingLanes(d) & present;
        PackNormals(d, lanes, packed + i);
    }
    if ((vanishing[0] | vanishing[1] | vanishing[2] | vanishing[3]) == 0) {
        return;
    }
    // Rare: faces that cancel (or a vertex no triangle uses). Such a vertex takes the direction of the
    // last triangle that uses it, and zero when none does.
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> lastTriangle(count, kNone);
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            lastTriangle[static_cast<std::size_t>(index[3 * t + corner])] = static_cast<std::uint32_t>(t);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (VanishingLanes(LoadDirections(sums + 4 * i, 1))[0] == 0) {
            continue;
        }
        const std::uint32_t t = lastTriangle[i];
        Float4 direction = {0.0F, 0.0F, 0.0F, 0.0F};
        if (t != kNone) {
            direction = TriangleDirection(positions, index + 3 * static_cast<std::size_t>(t));
        }
        PackNormals({Float4{direction[0]}, Float4{direction[1]}, Float4{direction[2]}}, 1, packed + i);
    }
}

std::vector<AppMeshObject> OctreeNodeDeserializer::DeserializeOctreeNode(
    shared::Stream& stream, streaming::MeshStorage& meshStorage, elements::IElementStorage& elementStorage,
    const PartFilter& isPartIdRequested, bool useDoubleVertices, bool useBlockLayout) {
    Reader reader(stream, _readBuffer);
    _indexData = nullptr;
    _uvData = nullptr;
    reader.BeforeRefill = [this] { KeepBufferedLists(); };
    std::vector<AppMeshObject> result;
    _seenParts.clear();
    Current current;

    // Starts a part: its mesh becomes current when it is still wanted.
    auto begin = [&](Reader& r) {
        _hasVertices = _hasIndices = _hasUvs = _verticesStored = false;
        _indexData = nullptr;
        _uvData = nullptr;
        const auto part = ReadPartIdentifier(r, elementStorage);
        if (part && isPartIdRequested(*part)) {
            current.PartIdentifier = *part;
            current.Mesh = streaming::MeshStorage::Mesh::Create(meshStorage);
        }
    };

    if (!useBlockLayout) {
        const std::int32_t objectCount = ReadCount(reader, "object");
        const std::int64_t vertexBytes = useDoubleVertices ? 24 : 12;
        for (std::int32_t i = 0; i < objectCount; ++i) {
            begin(reader);
            if (current.Mesh) {
                ReadIndices(reader);
                ReadVertices(reader, useDoubleVertices, *current.Mesh);
                Finish(current, result);
            } else {
                reader.Skip(4 * static_cast<std::int64_t>(ReadCount(reader, "index")));
                reader.Skip(vertexBytes * ReadCount(reader, "vertex"));
            }
        }
        return result;
    }

    const std::int32_t blockCount = ReadCount(reader, "block");
    for (std::int32_t i = 0; i < blockCount; ++i) {
        const auto type = static_cast<MeshBlockType>(reader.ReadInt32());
        const std::int32_t length = reader.ReadInt32();
        if (length < 0) {
            throw base::FormatError("Mesh node block length is negative: " + std::to_string(length));
        }
        if (type == MeshBlockType::PartIdentifier) {
            if (current.Mesh) {
                Finish(current, result);
            }
            begin(reader);
            continue;
        }
        const bool readable =
            type == MeshBlockType::Vertex || type == MeshBlockType::Index || type == MeshBlockType::Uv;
        if (!readable || !current.Mesh) {
            reader.Skip(length);
        } else if (type == MeshBlockType::Vertex) {
            ReadVertices(reader, true, *current.Mesh);
        } else if (type == MeshBlockType::Index) {
            ReadIndices(reader);
        } else {
            ReadUvs(reader);
        }
    }
    if (current.Mesh) {
        Finish(current, result);
    }
    return result;
}

}  // namespace qzr::model
