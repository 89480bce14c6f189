/*
 * Turns schema messages into files below one package folder, and reads or cuts up file bytes for
 * tests. WriteOctree and WriteProjectInfo both pass through WriteMessage, which serializes, zips
 * and hands the result to WriteFile. They share _octreeFile, so WriteOctree has to come first on
 * the same writer if the project info is to get its digest.
 */
#include "testing/model/PackageWriter.h"

#include <fstream>
#include <iterator>

#include "base/Errors.h"
#include "model/files/ProjectInfoRepository.h"

namespace qzr::testing {

PackageWriter::PackageWriter(std::filesystem::path root) : _root(std::move(root)) {
    std::filesystem::create_directories(_root / "Data");
}

std::string PackageWriter::Prefix() const {
    auto text = _root.string();
    if (!text.ends_with('/')) {
        text += '/';
    }
    return text;
}

std::vector<std::uint8_t> PackageWriter::WriteOctree(const model::SerializationModel::ModelInfo& modelInfo) {
    _octreeFile = WriteMessage("Data/octree.bytes", modelInfo);
    return _octreeFile;
}

std::vector<std::uint8_t> PackageWriter::WriteProjectInfo(
    model::SerializationModel::ProjectInfo projectInfo) {
    // A digest the caller has set is kept, and without an octree written before it stays unset.
    // The hash runs over the zipped container, the same bytes as on disk.
    if (projectInfo.DataModelMajorVersion >= 6 && !projectInfo.DataHash && !_octreeFile.empty()) {
        shared::MemoryStream octree(_octreeFile);
        const auto digest = model::ProjectInfoRepository::ComputeModelHash(octree);
        projectInfo.DataHash = std::vector<std::uint8_t>(digest.begin(), digest.end());
    }
    return WriteMessage("Data/projectInfo.bytes", projectInfo);
}

void PackageWriter::WriteFile(std::string_view relativePath, std::span<const std::uint8_t> bytes) const {
    const auto path = _root / std::filesystem::path(relativePath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one check covers it too.
    if (!out) {
        throw base::IOError("Cannot write " + path.string());
    }
}

std::vector<std::uint8_t> PackageWriter::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw base::IOError("Cannot read " + path.string());
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

shared::ChunkedData PackageWriter::InBlocks(std::span<const std::uint8_t> bytes, std::size_t blockSize) {
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    // Ten bytes with blockSize 4 give blocks of 4, 4 and 2; empty input gives no block and Length
    // 0. blockSize must be above zero for the loop to advance.
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        data->Chunks.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + blockSize));
    }
    data->Length = static_cast<std::int64_t>(bytes.size());
    return data;
}

}  // namespace qzr::testing
