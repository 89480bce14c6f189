#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "output/dgn/DGNFile.h"

namespace qzr::output::dgn {

// Writes a design file model; a part that would grow beyond the size limit is closed and the next part
// starts with the header elements again.
class DGNWriter {
public:
    static constexpr std::int64_t DefaultMaxFileSize = 31000000;
    explicit DGNWriter(std::int64_t maxFileSize) : _maxFileSize(maxFileSize) {}

    // The names of the parts written, in order. Each part replaces its file only once it is whole; a file
    // that cannot be written is a base::IOError naming it and the cause, the file is left as it was and
    // the parts before it stay.
    std::vector<std::string> SaveDGN(DGNFile& dgnFile, const std::string& fileName) const;

    // The file itself for a number below 1, else "name_N.ext" beside it.
    static std::string GetOutputFileName(const std::string& fileName, int nummer);
    static std::int64_t SaveHeader(DGNFile& dgnFile, std::ostream& writer);
    static void WriteEndFileToken(std::ostream& writer);

private:
    std::int64_t _maxFileSize;
};

}  // namespace qzr::output::dgn
