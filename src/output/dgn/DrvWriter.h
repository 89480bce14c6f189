#pragma once

// The text files beside a DGN export for review viewers: the label file (.drv) with each object's
// linkage values and attributes, and the control file (.dri) that pairs each design file with it.

#include <string>
#include <vector>

#include "output/dgn/DgnTypes.h"

namespace qzr::output::dgn {

struct DrvWriter {
    static std::string PrepareContent(const std::vector<LinkageMapping>& mappings);
    // UTF-8 without byte order mark, replacing the file; base::IOError naming it when it cannot be written.
    static void Save(const std::string& fileName, const std::vector<LinkageMapping>& mappings);
};

struct DriWriter {
    static std::string PrepareContent(const std::string& labelFileName,
                                      const std::vector<std::string>& dgnFileNames);
    static void Save(const std::string& fileName, const std::string& labelFileName,
                     const std::vector<std::string>& dgnFileNames);
};

// Writes `text` as the whole file, beside it first: a failure (base::IOError naming the file and the
// cause) leaves the old file as it was.
void SaveText(const std::string& fileName, const std::string& text);

}  // namespace qzr::output::dgn
