#include "output/dgn/DGNWriter.h"

#include "core/text/Format.h"

namespace qzr::output::dgn {

namespace {

void Check(const std::ostream& stream, const std::string& name) {
    if (!stream) {
        throw base::IOError(core::Format("The design file {0} cannot be written.", name));
    }
}

void Write(std::ostream& writer, const Bytes& bytes) {
    writer.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::string DGNWriter::GetOutputFileName(const std::string& fileName, int nummer) {
    if (nummer < 1) {
        return fileName;
    }
    const std::filesystem::path path(fileName);
    std::filesystem::path name = path.stem();
    name += core::Format("_{0}", nummer);
    name += path.extension();
    return (path.parent_path() / name).string();
}

std::ofstream DGNWriter::GetOutputFileStream(const std::string& fileName, int nummer, std::string& name) {
    name = GetOutputFileName(fileName, nummer);
    std::ofstream stream(name, std::ios::binary | std::ios::trunc);
    Check(stream, name);
    return stream;
}

std::int64_t DGNWriter::SaveHeader(DGNFile& dgnFile, std::ostream& writer) {
    std::int64_t size = 0;
    Bytes bytes;
    for (const auto& element : dgnFile.Header) {
        bytes.clear();
        element->AppendBytes(bytes);
        Write(writer, bytes);
        size += static_cast<std::int64_t>(element->FullLength());
    }
    return size;
}

void DGNWriter::WriteEndFileToken(std::ostream& writer) {
    writer.put(static_cast<char>(0xFF));
    writer.put(static_cast<char>(0xFF));
}

std::vector<std::string> DGNWriter::SaveDGN(DGNFile& dgnFile, const std::string& fileName) const {
    std::vector<std::string> names;
    std::string name;
    std::ofstream part = GetOutputFileStream(fileName, 0, name);
    names.push_back(name);
    std::int64_t size = SaveHeader(dgnFile, part);
    std::size_t elementsInPart = 0;
    Bytes bytes;
    for (const auto& element : dgnFile.Elements) {
        const auto length = static_cast<std::int64_t>(element->FullLength());
        // An element longer than the limit by itself goes into the part it starts, never into a part of
        // its own after one that holds only header elements.
        if (size + length > _maxFileSize && elementsInPart > 0) {
            WriteEndFileToken(part);
            part.close();
            Check(part, name);
            part = GetOutputFileStream(fileName, static_cast<int>(names.size()), name);
            names.push_back(name);
            size = SaveHeader(dgnFile, part);
            elementsInPart = 0;
        }
        bytes.clear();
        element->AppendBytes(bytes);
        Write(part, bytes);
        Check(part, name);
        size += length;
        ++elementsInPart;
    }
    WriteEndFileToken(part);
    part.close();
    Check(part, name);
    return names;
}

}  // namespace qzr::output::dgn
