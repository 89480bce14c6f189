#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Vector2.h"
#include "model/files/ZipUtils.h"

namespace qzr::testing {

// One part's mesh as a node file holds it.
struct MeshNodePart {
    std::int32_t PartId = 0;
    core::Guid Uid;
    std::vector<math::Vector3D> Vertices;
    std::vector<std::int32_t> Indices;
    std::vector<math::types::Vector2> Uvs;
};

// Writes mesh node files the way the converter does: the binary node stream in the object or block
// layout, with 12- or 24-byte vertices, inside the chunk container.
class MeshNodeWriter {
public:
    enum class Layout { Object, Block };

    // Little-endian pieces of a node stream, for files that the well-formed writer would not make.
    class Bytes {
    public:
        Bytes& Int32(std::int32_t value);
        Bytes& Float(float value);
        Bytes& Double(double value);
        // Part id, then the GUID's 16 bytes.
        Bytes& PartRecord(std::int32_t partId, const core::Guid& uid);
        Bytes& Append(std::span<const std::uint8_t> bytes);
        // Block type, payload length, payload.
        Bytes& Block(std::int32_t type, std::span<const std::uint8_t> payload);

        const std::vector<std::uint8_t>& Data() const { return _data; }
        std::size_t Size() const { return _data.size(); }

    private:
        std::vector<std::uint8_t> _data;
    };

    struct Options {
        Layout NodeLayout = Layout::Block;
        // Ignored by the block layout, whose vertices are always doubles.
        bool DoubleVertices = true;
        // Adds a normal block of this many (meaningless) normals after each part's lists; block layout only.
        std::int32_t NormalsPerPart = 0;
    };

    // The choices the viewer makes from a package's data model major version.
    static Options OptionsFor(std::int32_t dataModelMajorVersion);

    // The plain node stream.
    static std::vector<std::uint8_t> WritePlain(std::span<const MeshNodePart> parts, const Options& options);
    // The node file: the plain stream inside the chunk container. Defined here so that programs which
    // link the test helpers before the model library still find the container writer.
    static std::vector<std::uint8_t> Write(std::span<const MeshNodePart> parts, const Options& options) {
        return Contain(WritePlain(parts, options));
    }
    static std::vector<std::uint8_t> Write(std::span<const MeshNodePart> parts,
                                           std::int32_t dataModelMajorVersion) {
        return Write(parts, OptionsFor(dataModelMajorVersion));
    }
    // Any plain stream inside the chunk container.
    static std::vector<std::uint8_t> Contain(std::span<const std::uint8_t> plain) {
        return model::ZipUtils::Zip(plain);
    }

    // The package path of a node file: "Data/lod{lod}nodes/{nodeId}.bytes".
    static std::string NodePath(std::int32_t lod, std::int32_t nodeId);
};

}  // namespace qzr::testing
