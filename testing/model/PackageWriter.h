#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/files/ZipUtils.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::testing {

// Writes a model package folder the way the converter does: each .bytes file is the chunk container
// around one schema message, written through the program's own serializer and container writer.
class PackageWriter {
public:
    explicit PackageWriter(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }
    // The package location as the path provider takes it, with a final separator.
    std::string Prefix() const;

    // Data/octree.bytes; remembers the file so that the project info can carry its digest.
    std::vector<std::uint8_t> WriteOctree(const model::SerializationModel::ModelInfo& modelInfo);
    // Data/projectInfo.bytes. From data model 6 on, a missing digest is filled in from the octree file
    // written before.
    std::vector<std::uint8_t> WriteProjectInfo(model::SerializationModel::ProjectInfo projectInfo);

    // Any file below the package folder.
    void WriteFile(std::string_view relativePath, std::span<const std::uint8_t> bytes) const;
    template <class T>
    std::vector<std::uint8_t> WriteMessage(std::string_view relativePath, const T& message) const {
        const auto bytes = Container(message);
        WriteFile(relativePath, bytes);
        return bytes;
    }

    template <class T>
    static std::vector<std::uint8_t> Container(const T& message) {
        return model::ZipUtils::Zip(model::ZipUtils::Serialize(message));
    }
    static std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
    // The bytes as a received buffer of blocks that size (the last one shorter), made by hand: a download
    // gathers its pieces into larger blocks, so that only this way do small blocks cut a file anywhere.
    static shared::ChunkedData InBlocks(std::span<const std::uint8_t> bytes, std::size_t blockSize);

private:
    std::filesystem::path _root;
    std::vector<std::uint8_t> _octreeFile;
};

}  // namespace qzr::testing
