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

// Reads `count` items of `itemBytes` bytes each into `items`, converting batch by batch.
template <typename T, typename Convert>
void ReadList(auto& reader, std::vector<std::uint8_t>& bytes, std::vector<T>& items, std::int32_t count,
              std::size_t itemBytes, Convert convert) {
    items.clear();
    const std::size_t perBatch = std::max<std::size_t>(1, kBatchBytes / itemBytes);
    bytes.resize(perBatch * itemBytes);
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        const std::size_t n = std::min(left, perBatch);
        reader.ReadExact({bytes.data(), n * itemBytes});
        const std::size_t start = items.size();
        items.resize(start + n);
        for (std::size_t i = 0; i < n; ++i) {
            items[start + i] = convert(bytes.data() + i * itemBytes);
        }
        left -= n;
    }
}

// As ReadList, for items stored exactly as the file holds them (little-endian 32-bit values): the bytes
// go straight into the list, batch by batch, without a copy in between.
template <typename T, typename Convert>
void ReadListInPlace(auto& reader, std::vector<std::uint8_t>& bytes, std::vector<T>& items,
                     std::int32_t count, Convert convert) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native != std::endian::little) {
        ReadList(reader, bytes, items, count, sizeof(T), convert);
    } else {
        items.clear();
        const std::size_t perBatch = std::max<std::size_t>(1, kBatchBytes / sizeof(T));
        std::size_t left = static_cast<std::size_t>(count);
        while (left > 0) {
            const std::size_t n = std::min(left, perBatch);
            const std::size_t start = items.size();
            items.resize(start + n);
            reader.ReadExact({reinterpret_cast<std::uint8_t*>(items.data() + start), n * sizeof(T)});
            left -= n;
        }
    }
}

}  // namespace

void OctreeNodeDeserializer::ReadVertices(Reader& reader, bool useDoubleVertices) {
    const std::int32_t count = ReadCount(reader, "vertex");
    if (useDoubleVertices) {
        ReadList(reader, _bytes, _vertices, count, 24, [](const std::uint8_t* p) {
            double xyz[3];
            std::memcpy(xyz, p, sizeof xyz);
            return Vector3(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                           static_cast<float>(xyz[2]));
        });
    } else {
        static_assert(sizeof(Vector3) == 12);
        ReadListInPlace(reader, _bytes, _vertices, count, [](const std::uint8_t* p) {
            float xyz[3];
            std::memcpy(xyz, p, sizeof xyz);
            return Vector3(xyz[0], xyz[1], xyz[2]);
        });
    }
    _hasVertices = true;
}

void OctreeNodeDeserializer::ReadIndices(Reader& reader) {
    const std::int32_t count = ReadCount(reader, "index");
    ReadListInPlace(reader, _bytes, _indices, count, [](const std::uint8_t* p) {
        std::int32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    });
    _hasIndices = true;
}

void OctreeNodeDeserializer::ReadUvs(Reader& reader) {
    const std::int32_t count = ReadCount(reader, "texture coordinate");
    static_assert(sizeof(Vector2) == 8);
    ReadListInPlace(reader, _bytes, _uvs, count, [](const std::uint8_t* p) {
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
    const std::size_t vertexCount = _hasVertices ? _vertices.size() : 0;
    const std::size_t indexCount = _hasIndices ? _indices.size() : 0;
    if (indexCount % 3 != 0) {
        throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) + " has " +
                                std::to_string(indexCount) + " indices, not whole triangles");
    }
    for (std::size_t i = 0; i < indexCount; ++i) {
        const std::int32_t index = _indices[i];
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
            throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) +
                                    " has index " + std::to_string(index) + " outside its " +
                                    std::to_string(vertexCount) + " vertices");
        }
    }
    if (_hasUvs && !_uvs.empty() && _uvs.size() != vertexCount) {
        throw base::FormatError("Mesh node part " + std::to_string(current.PartIdentifier.PartId) + " has " +
                                std::to_string(_uvs.size()) + " texture coordinates for " +
                                std::to_string(vertexCount) + " vertices");
    }

    auto& mesh = *current.Mesh;
    if (_hasVertices) {
        mesh.SetVertices(_vertices);
    }
    if (_hasIndices) {
        mesh.SetIndices(_indices);
    }
    if (_hasUvs) {
        mesh.SetUvs(_uvs);
    }
    if (vertexCount > 0) {
        ComputeNormals({_vertices.data(), vertexCount}, {_indices.data(), indexCount}, _normalSums,
                       _lastDirections, _normals);
        mesh.SetNormals(_normals);
    }
    result.push_back({current.PartIdentifier, std::move(current.Mesh)});
    current.Mesh.reset();
}

void OctreeNodeDeserializer::ComputeNormals(std::span<const Vector3> vertices,
                                            std::span<const std::int32_t> indices,
                                            std::vector<Vector3>& scratch,
                                            std::vector<Vector3>& lastDirections,
                                            std::vector<NumberCompressor::CompressedNormal>& result) {
    // Every vertex of every decoded part comes through here, so the vector arithmetic is written out on
    // plain floats, in the same operations and order as the vector type's, so that the bytes are those
    // the vector type would give.
    const std::size_t count = vertices.size();
    scratch.assign(count, Vector3::zero);
    lastDirections.assign(count, Vector3::zero);
    const Vector3* const v = vertices.data();
    Vector3* const sums = scratch.data();
    Vector3* const last = lastDirections.data();
    const std::int32_t* const index = indices.data();
    const std::size_t triangles = indices.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t) {
        const auto ia = static_cast<std::size_t>(index[3 * t]);
        const auto ib = static_cast<std::size_t>(index[3 * t + 1]);
        const auto ic = static_cast<std::size_t>(index[3 * t + 2]);
        const float ax = v[ia].x, ay = v[ia].y, az = v[ia].z;
        const float ux = v[ib].x - ax, uy = v[ib].y - ay, uz = v[ib].z - az;
        const float wx = v[ic].x - ax, wy = v[ic].y - ay, wz = v[ic].z - az;
        const float dx = uy * wz - uz * wy;
        const float dy = uz * wx - ux * wz;
        const float dz = ux * wy - uy * wx;
        const Vector3 direction(dx, dy, dz);
        sums[ia] = Vector3(sums[ia].x + dx, sums[ia].y + dy, sums[ia].z + dz);
        last[ia] = direction;
        sums[ib] = Vector3(sums[ib].x + dx, sums[ib].y + dy, sums[ib].z + dz);
        last[ib] = direction;
        sums[ic] = Vector3(sums[ic].x + dx, sums[ic].y + dy, sums[ic].z + dz);
        last[ic] = direction;
    }
    constexpr float kVanishing = 8.0F * std::numeric_limits<float>::min();
    result.resize(count);
    NumberCompressor::CompressedNormal* const packed = result.data();
    for (std::size_t i = 0; i < count; ++i) {
        float x = sums[i].x, y = sums[i].y, z = sums[i].z;
        if (std::fabs(x) < kVanishing && std::fabs(y) < kVanishing && std::fabs(z) < kVanishing) {
            x = last[i].x;
            y = last[i].y;
            z = last[i].z;
        }
        const float length = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
        if (length > Vector3::kEpsilon) {
            x /= length;
            y /= length;
            z /= length;
        } else {
            x = y = z = 0.0F;
        }
        packed[i] = NumberCompressor::CompressedNormal{NumberCompressor::UnitFloatToByte(x),
                                                       NumberCompressor::UnitFloatToByte(y),
                                                       NumberCompressor::UnitFloatToByte(z)};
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
