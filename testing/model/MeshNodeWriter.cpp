/*
 * Builds mesh node streams in memory by appending raw values to a growing byte vector. WritePlain
 * turns parts into one of two layouts: records one after another, or typed blocks that each carry
 * their length. The Bytes methods return the object itself, so calls chain, and tests can use the
 * same pieces to build malformed streams. Compression is not done here.
 */
#include "testing/model/MeshNodeWriter.h"

#include <cstring>

namespace qzr::testing {

namespace {

// Copies the value as it lies in memory, so the stream is little-endian only on a little-endian
// machine. T must be trivially copyable.
template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

constexpr std::int32_t kPartIdentifierBlock = 1;
constexpr std::int32_t kVertexBlock = 2;
constexpr std::int32_t kIndexBlock = 3;
constexpr std::int32_t kNormalBlock = 4;
constexpr std::int32_t kUvBlock = 5;

}  // namespace

MeshNodeWriter::Bytes& MeshNodeWriter::Bytes::Int32(std::int32_t value) {
    Put(_data, value);
    return *this;
}

MeshNodeWriter::Bytes& MeshNodeWriter::Bytes::Float(float value) {
    Put(_data, value);
    return *this;
}

MeshNodeWriter::Bytes& MeshNodeWriter::Bytes::Double(double value) {
    Put(_data, value);
    return *this;
}

MeshNodeWriter::Bytes& MeshNodeWriter::Bytes::PartRecord(std::int32_t partId, const core::Guid& uid) {
    Int32(partId);
    const auto& guid = uid.ToByteArray();
    _data.insert(_data.end(), guid.begin(), guid.end());
    return *this;
}

MeshNodeWriter::Bytes& MeshNodeWriter::Bytes::Append(std::span<const std::uint8_t> bytes) {
    _data.insert(_data.end(), bytes.begin(), bytes.end());
    return *this;
}

// The length counts the payload alone, without the 8 bytes of type and length. A part record of 4
// + 16 bytes thus has length 20 and takes 28 bytes in the stream.
MeshNodeWriter::Bytes& MeshNodeWriter::Bytes::Block(std::int32_t type,
                                                    std::span<const std::uint8_t> payload) {
    Int32(type);
    Int32(static_cast<std::int32_t>(payload.size()));
    return Append(payload);
}

// Version 4 gives the object layout with floats, 5 the object layout with doubles, and 6 the block
// layout.
MeshNodeWriter::Options MeshNodeWriter::OptionsFor(std::int32_t dataModelMajorVersion) {
    Options options;
    options.NodeLayout = dataModelMajorVersion > 5 ? Layout::Block : Layout::Object;
    options.DoubleVertices = dataModelMajorVersion > 4;
    return options;
}

std::vector<std::uint8_t> MeshNodeWriter::WritePlain(std::span<const MeshNodePart> parts,
                                                     const Options& options) {
    Bytes out;
    const bool doubles = options.NodeLayout == Layout::Block || options.DoubleVertices;
    auto vertices = [&](Bytes& b, const MeshNodePart& part) {
        // The count is in vertices, not in bytes or coordinates.
        b.Int32(static_cast<std::int32_t>(part.Vertices.size()));
        for (const auto& v : part.Vertices) {
            if (doubles) {
                b.Double(v.X).Double(v.Y).Double(v.Z);
            } else {
                b.Float(static_cast<float>(v.X))
                    .Float(static_cast<float>(v.Y))
                    .Float(static_cast<float>(v.Z));
            }
        }
    };
    auto indices = [](Bytes& b, const MeshNodePart& part) {
        b.Int32(static_cast<std::int32_t>(part.Indices.size()));
        for (const auto i : part.Indices) {
            b.Int32(i);
        }
    };

    // This part count heads the object layout only; the block layout returns another buffer,
    // headed by its block count.
    out.Int32(static_cast<std::int32_t>(parts.size()));
    if (options.NodeLayout == Layout::Object) {
        // Here the indices come before the vertices, and Uvs and normals are not written. One
        // triangle with float vertices takes 4 + 20 + (4 + 12) + (4 + 36) = 80 bytes.
        for (const auto& part : parts) {
            out.PartRecord(part.PartId, part.Uid);
            indices(out, part);
            vertices(out, part);
        }
        return out.Data();
    }

    // The block count comes first, so count the blocks before writing them.
    Bytes blocks;
    std::int32_t blockCount = 0;
    for (const auto& part : parts) {
        blocks.Block(kPartIdentifierBlock, Bytes().PartRecord(part.PartId, part.Uid).Data());
        Bytes v;
        vertices(v, part);
        blocks.Block(kVertexBlock, v.Data());
        Bytes i;
        indices(i, part);
        blocks.Block(kIndexBlock, i.Data());
        // Counts the three blocks every part has. Two parts, one of them with Uvs, and no normals
        // give 3 + 1 + 3 = 7 blocks.
        blockCount += 3;
        // A part without Uvs gets no block at all, rather than one with a count of zero.
        if (!part.Uvs.empty()) {
            Bytes uv;
            uv.Int32(static_cast<std::int32_t>(part.Uvs.size()));
            for (const auto& t : part.Uvs) {
                uv.Float(t.x).Float(t.y);
            }
            blocks.Block(kUvBlock, uv.Data());
            ++blockCount;
        }
        if (options.NormalsPerPart > 0) {
            Bytes n;
            n.Int32(options.NormalsPerPart);
            // Three floats for each normal: NormalsPerPart = 2 gives a payload of 4 + 24 = 28
            // bytes, however many vertices the part has.
            for (std::int32_t k = 0; k < 3 * options.NormalsPerPart; ++k) {
                n.Float(0.25F);
            }
            blocks.Block(kNormalBlock, n.Data());
            ++blockCount;
        }
    }
    Bytes result;
    result.Int32(blockCount).Append(blocks.Data());
    return result.Data();
}

std::string MeshNodeWriter::NodePath(std::int32_t lod, std::int32_t nodeId) {
    return "Data/lod" + std::to_string(lod) + "nodes/" + std::to_string(nodeId) + ".bytes";
}

}  // namespace qzr::testing
