/*
 * Writes one compressed package file piece by piece, without holding its whole content in memory.
 * Appended bytes run through the encoder into a file sink that turns stream failures into
 * exceptions. Pieces are stored in call order, so a field header must be followed by exactly the
 * bytes it announces. Finish ends the sequence and gives the file its final name; nothing may be
 * appended after it.
 */
#include "testing/sample/StreamedPackageFile.h"

#include <algorithm>
#include <fstream>

#include "base/Errors.h"
#include "model/io/LZ4Stream.h"

namespace qzr::testing {

class StreamedPackageFile::FileSink final : public shared::Stream {
public:
    explicit FileSink(const std::filesystem::path& path)
        : _path(path), _out(path, std::ios::binary | std::ios::trunc) {
        if (!_out) {
            throw base::IOError("Cannot write " + path.string());
        }
    }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    std::size_t Read(std::span<std::uint8_t>) override {
        throw base::NotSupportedError("Stream does not support reading");
    }
    void Write(std::span<const std::uint8_t> buffer) override {
        _out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        if (!_out) {
            throw base::IOError("Cannot write " + _path.string());
        }
    }
    void Close() override {
        // Closing flushes what the stream still buffers, so a write failure may show up only here.
        _out.close();
        if (!_out) {
            throw base::IOError("Cannot write " + _path.string());
        }
    }

private:
    std::filesystem::path _path;
    std::ofstream _out;
};

StreamedPackageFile::StreamedPackageFile(const PackageWriter& writer, std::string_view relativePath)
    : _path(writer.Root() / std::filesystem::path(relativePath)) {
    // Opening a file does not create its folders, so this comes before the sink is made.
    std::filesystem::create_directories(_path.parent_path());
    _part = _path;
    _part += ".part";
    _file = std::make_shared<FileSink>(_part);
    _encoder = std::make_unique<model::LZ4EncoderStream>(
        _file, model::LZ4StreamFlags::HighCompression | model::LZ4StreamFlags::IsolateInnerStream,
        model::LZ4Container::DefaultBlockSize);
}

StreamedPackageFile::~StreamedPackageFile() {
    if (_encoder) {
        std::error_code ignored;
        std::filesystem::remove(_part, ignored);
    }
}

void StreamedPackageFile::Append(std::span<const std::uint8_t> plain) {
    _encoder->Write(plain);
}

void StreamedPackageFile::AppendFieldHeader(std::uint32_t field, std::uint64_t length) {
    // A length-delimited field's key is its number and wire type 2, both as the varint the container
    // also uses.
    auto header = model::LZ4Container::EncodeVarint((static_cast<std::uint64_t>(field) << 3) | 2);
    const auto size = model::LZ4Container::EncodeVarint(length);
    header.insert(header.end(), size.begin(), size.end());
    Append(header);
}

std::size_t StreamedPackageFile::FieldHeaderSize(std::uint32_t field, std::uint64_t length) {
    return model::LZ4Container::EncodeVarint((static_cast<std::uint64_t>(field) << 3) | 2).size() +
           model::LZ4Container::EncodeVarint(length).size();
}

void StreamedPackageFile::Finish() {
    // The encoder is closed before the file it writes to, and the rename comes last so that the
    // final name appears only after both closed without an error. Dropping the encoder also tells
    // the destructor to leave the file alone.
    _encoder->Close();
    _encoder.reset();
    _file->Close();
    std::filesystem::rename(_part, _path);
}

std::span<const std::uint8_t> After(std::span<const std::uint8_t> bytes,
                                    std::span<const std::uint8_t> prefix) {
    // The size is checked first because the comparison reads as many bytes as the prefix has. The
    // result is a view into the given bytes, valid only as long as they are, and empty if nothing
    // follows the prefix.
    if (bytes.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), bytes.begin())) {
        throw base::InvalidOperationError("A message part does not begin with the message's fixed fields");
    }
    return bytes.subspan(prefix.size());
}

}  // namespace qzr::testing
