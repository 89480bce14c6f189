#include "model/files/OctreeNodeDeserializer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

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
