#include "model/files/OctreeNodeDeserializer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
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

[[noreturn]] void ThrowEndOfStream() {
    throw base::IOError("Unexpected end of stream");
}

}  // namespace

// Buffered little-endian reads over the decompressed stream; a short read is the end of the node.
class OctreeNodeDeserializer::Reader {
public:
    explicit Reader(shared::Stream& stream) : _stream(stream) {}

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

private:
    void Fill() {
        _offset = 0;
        _length = _stream.Read(_buffer);
        if (_length == 0) {
            ThrowEndOfStream();
        }
    }

    shared::Stream& _stream;
    std::array<std::uint8_t, MaxSkipLength> _buffer{};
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
        reader.ReadExact({bytes.data(), n * itemBytes});
        GrowTo(items, start + n);
        T* const out = items.data() + start;
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = convert(bytes.data() + i * itemBytes);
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

void OctreeNodeDeserializer::ReadVertices(Reader& reader, bool useDoubleVertices) {
    const std::int32_t count = ReadCount(reader, "vertex");
    if (useDoubleVertices) {
        _vertexCount = ReadList(reader, _bytes, _vertices, count, 24, [](const std::uint8_t* p) {
            double xyz[3];
            std::memcpy(xyz, p, sizeof xyz);
            return Vector3(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                           static_cast<float>(xyz[2]));
        });
    } else {
        static_assert(sizeof(Vector3) == 12);
        _vertexCount = ReadListInPlace(reader, _bytes, _vertices, count, [](const std::uint8_t* p) {
            float xyz[3];
            std::memcpy(xyz, p, sizeof xyz);
            return Vector3(xyz[0], xyz[1], xyz[2]);
        });
    }
    _hasVertices = true;
}

void OctreeNodeDeserializer::ReadIndices(Reader& reader) {
    const std::int32_t count = ReadCount(reader, "index");
    _indexCount = ReadListInPlace(reader, _bytes, _indices, count, [](const std::uint8_t* p) {
        std::int32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    });
    _hasIndices = true;
}

void OctreeNodeDeserializer::ReadUvs(Reader& reader) {
    const std::int32_t count = ReadCount(reader, "texture coordinate");
    static_assert(sizeof(Vector2) == 8);
    _uvCount = ReadListInPlace(reader, _bytes, _uvs, count, [](const std::uint8_t* p) {
        float uv[2];
        std::memcpy(uv, p, sizeof uv);
        return Vector2(uv[0], uv[1]);
    });
    _hasUvs = true;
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

void OctreeNodeDeserializer::Finish(Current& current, std::vector<AppMeshObject>& result) {
    const std::size_t vertexCount = _hasVertices ? _vertexCount : 0;
    const std::size_t indexCount = _hasIndices ? _indexCount : 0;
    const std::size_t uvCount = _hasUvs ? _uvCount : 0;
    if (indexCount % 3 != 0) {
        throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) + " has " +
                                std::to_string(indexCount) + " indices, not whole triangles");
    }
    // One pass without branches finds whether any index is bad (a negative one reads as a large unsigned
    // value); only then is the first bad one looked for, for the message.
    const std::int32_t* const indices = _indices.data();
    const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(vertexCount, 0x80000000U));
    std::uint32_t outside = 0;
    for (std::size_t i = 0; i < indexCount; ++i) {
        outside |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(indices[i]) >= limit);
    }
    if (outside != 0) {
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

    auto& mesh = *current.Mesh;
    if (_hasVertices) {
        mesh.SetVertices({_vertices.data(), vertexCount});
    }
    if (_hasIndices) {
        mesh.SetIndices({indices, indexCount});
    }
    if (_hasUvs) {
        mesh.SetUvs({_uvs.data(), uvCount});
    }
    if (vertexCount > 0) {
        GrowTo(_normals, vertexCount);
        ComputeNormals({_vertices.data(), vertexCount}, {indices, indexCount}, _normalSums,
                       {_normals.data(), vertexCount});
        mesh.SetNormals({_normals.data(), vertexCount});
    }
    result.push_back({current.PartIdentifier, std::move(current.Mesh)});
    current.Mesh.reset();
}

namespace {

// The (area weighted) direction of a triangle: the cross product of its edges from the first corner.
struct Direction {
    float x, y, z;
};
inline Direction TriangleDirection(const Vector3* v, std::size_t ia, std::size_t ib, std::size_t ic) {
    const float ax = v[ia].x, ay = v[ia].y, az = v[ia].z;
    const float ux = v[ib].x - ax, uy = v[ib].y - ay, uz = v[ib].z - az;
    const float wx = v[ic].x - ax, wy = v[ic].y - ay, wz = v[ic].z - az;
    return {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
}

constexpr float kVanishing = 8.0F * std::numeric_limits<float>::min();

inline bool Vanishes(float x, float y, float z) {
    return std::fabs(x) < kVanishing && std::fabs(y) < kVanishing && std::fabs(z) < kVanishing;
}

inline NumberCompressor::CompressedNormal Pack(float x, float y, float z) {
    // The square root in single precision is the double one rounded (both are correctly rounded).
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > Vector3::kEpsilon) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        x = y = z = 0.0F;
    }
    return NumberCompressor::CompressedNormal{NumberCompressor::UnitFloatToByte(x),
                                              NumberCompressor::UnitFloatToByte(y),
                                              NumberCompressor::UnitFloatToByte(z)};
}

}  // namespace

void OctreeNodeDeserializer::ComputeNormals(std::span<const Vector3> vertices,
                                            std::span<const std::int32_t> indices,
                                            std::vector<float>& scratch,
                                            std::span<NumberCompressor::CompressedNormal> result) {
    // Every vertex of every decoded part comes through here, so it runs on plain float arrays, in the
    // same operations and order as the vector type's, so that the bytes are those the vector type would
    // give.
    const std::size_t count = vertices.size();
    scratch.assign(3 * count, 0.0F);
    const Vector3* const v = vertices.data();
    float* const sums = scratch.data();
    const std::int32_t* const index = indices.data();
    const std::size_t triangles = indices.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t) {
        const auto ia = static_cast<std::size_t>(index[3 * t]);
        const auto ib = static_cast<std::size_t>(index[3 * t + 1]);
        const auto ic = static_cast<std::size_t>(index[3 * t + 2]);
        const Direction d = TriangleDirection(v, ia, ib, ic);
        float* const a = sums + 3 * ia;
        a[0] += d.x;
        a[1] += d.y;
        a[2] += d.z;
        float* const b = sums + 3 * ib;
        b[0] += d.x;
        b[1] += d.y;
        b[2] += d.z;
        float* const c = sums + 3 * ic;
        c[0] += d.x;
        c[1] += d.y;
        c[2] += d.z;
    }
    NumberCompressor::CompressedNormal* const packed = result.data();
    bool anyVanishes = false;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = sums[3 * i], y = sums[3 * i + 1], z = sums[3 * i + 2];
        anyVanishes |= Vanishes(x, y, z);
        packed[i] = Pack(x, y, z);
    }
    if (!anyVanishes) {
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
        if (!Vanishes(sums[3 * i], sums[3 * i + 1], sums[3 * i + 2])) {
            continue;
        }
        const std::uint32_t t = lastTriangle[i];
        if (t == kNone) {
            packed[i] = Pack(0.0F, 0.0F, 0.0F);
            continue;
        }
        const Direction d = TriangleDirection(v, static_cast<std::size_t>(index[3 * t]),
                                              static_cast<std::size_t>(index[3 * t + 1]),
                                              static_cast<std::size_t>(index[3 * t + 2]));
        packed[i] = Pack(d.x, d.y, d.z);
    }
}

std::vector<AppMeshObject> OctreeNodeDeserializer::DeserializeOctreeNode(
    shared::Stream& stream, streaming::MeshStorage& meshStorage, elements::IElementStorage& elementStorage,
    const PartFilter& isPartIdRequested, bool useDoubleVertices, bool useBlockLayout) {
    Reader reader(stream);
    std::vector<AppMeshObject> result;
    _seenParts.clear();
    Current current;

    // Starts a part: its mesh becomes current when it is still wanted.
    auto begin = [&](Reader& r) {
        _hasVertices = _hasIndices = _hasUvs = false;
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
                ReadVertices(reader, useDoubleVertices);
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
            ReadVertices(reader, true);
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
