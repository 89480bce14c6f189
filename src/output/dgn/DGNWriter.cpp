#include "output/dgn/DGNWriter.h"

#include <sstream>

#include "core/text/Format.h"
#include "platform/files/ReplaceFile.h"

namespace qzr::output::dgn {

namespace {

void Write(std::ostream& writer, const Bytes& bytes) {
    writer.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A part is made in memory and then takes the place of the file: a write that fails (a full disk, a
// limit on file sizes, a file held by another program) leaves the old file as it was and nothing beside it.
void SavePart(const std::string& name, std::ostringstream& part) {
    DGNWriter::WriteEndFileToken(part);
    platform::ReplaceFileContent(name, std::move(part).str());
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
    std::vector<std::string> names{GetOutputFileName(fileName, 0)};
    std::ostringstream part;
    std::int64_t size = SaveHeader(dgnFile, part);
    std::size_t elementsInPart = 0;
    Bytes bytes;
    for (const auto& element : dgnFile.Elements) {
        const auto length = static_cast<std::int64_t>(element->FullLength());
        // An element longer than the limit by itself goes into the part it starts, never into a part of
        // its own after one that holds only header elements.
        if (size + length > _maxFileSize && elementsInPart > 0) {
            SavePart(names.back(), part);
            part = std::ostringstream();
            names.push_back(GetOutputFileName(fileName, static_cast<int>(names.size())));
            size = SaveHeader(dgnFile, part);
            elementsInPart = 0;
        }
        bytes.clear();
        element->AppendBytes(bytes);
        Write(part, bytes);
        size += length;
        ++elementsInPart;
    }
    SavePart(names.back(), part);
    return names;
}

}  // namespace qzr::output::dgn
