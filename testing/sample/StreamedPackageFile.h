#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/files/ZipUtils.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
class LZ4EncoderStream;
}

namespace qzr::testing {

// A package file written as its content is made, in the same chunks as PackageWriter::WriteMessage makes
// of the whole: the plain bytes go through the container's encoder into "<name>.part" beside the file,
// which takes the file's name once Finish is called (and is removed if it never is).
class StreamedPackageFile {
public:
    StreamedPackageFile(const PackageWriter& writer, std::string_view relativePath);
    ~StreamedPackageFile();
    StreamedPackageFile(const StreamedPackageFile&) = delete;
    StreamedPackageFile& operator=(const StreamedPackageFile&) = delete;

    void Append(std::span<const std::uint8_t> plain);
    // The key and length of a field holding that many bytes of a nested message, as the schema's
    // serializer writes them before the message.
    void AppendFieldHeader(std::uint32_t field, std::uint64_t length);
    template <class T>
    void AppendMessage(const T& message) {
        Append(model::ZipUtils::Serialize(message));
    }
    const std::filesystem::path& Path() const { return _path; }
    void Finish();

    // The bytes of a field header.
    static std::size_t FieldHeaderSize(std::uint32_t field, std::uint64_t length);

private:
    class FileSink;

    std::filesystem::path _path;
    std::filesystem::path _part;
    std::shared_ptr<FileSink> _file;
    std::unique_ptr<model::LZ4EncoderStream> _encoder;
};

// What a message adds to the bytes of the same message without its repeated fields: the message's
// serialization less `prefix`, which it must begin with (its fields that are always written).
std::span<const std::uint8_t> After(std::span<const std::uint8_t> bytes,
                                    std::span<const std::uint8_t> prefix);

}  // namespace qzr::testing
