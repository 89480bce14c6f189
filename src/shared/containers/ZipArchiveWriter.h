#pragma once

// Writing a zip archive into memory, deflated at a chosen level.

#include <cstdint>
#include <memory>
#include <span>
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

    // Closes the archive and gives its bytes; nothing may be added afterwards.
    std::vector<std::uint8_t> Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qzr::shared
