#pragma once

// Writing a zip archive into memory, deflated at a chosen level.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::shared {

class ZipArchiveWriter {
public:
    explicit ZipArchiveWriter(int compressionLevel = 6);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // Entries are stored in the order added. A name given twice is a base::ArgumentError.
    void Add(std::string_view name, std::span<const std::uint8_t> bytes);
    void Add(std::string_view name, std::string_view text);
    // An entry whose bytes are read from the file when the archive is finished, so that the file is
    // never held in memory beside the archive. A file that cannot be opened is a base::IOError.
    void AddFile(std::string_view name, const std::string& path);

    // Closes the archive and gives its bytes; nothing may be added afterwards.
    std::vector<std::uint8_t> Finish();

private:
    void CheckNewEntry(const std::string& name) const;

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qzr::shared
