#pragma once

// The symbol files that the model's sketch item catalogue for sheets lists. The catalogue is an index
// file of one entry a line: "Include <file>" names another index, gone through in its place, and every
// other line names an item file relative to the model. The symbols are the SVG files among them that lie
// in the catalogue folder.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::core {
class ExecutionController;
}
namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::pid::sketch {

class SymbolCatalogue {
public:
    // A catalogue is read within these bounds, whatever its files say.
    static constexpr std::size_t MaxIndexFiles = 64;
    static constexpr std::size_t MaxEntries = 10000;

    struct Line {
        bool Include = false;
        std::string Name;
    };
    // The trimmed non-blank lines of one index, in order.
    static std::vector<Line> ReadIndex(std::string_view text);
    // Whether an item file is a symbol a sheet can show: a catalogue path ending in ".svg".
    static bool IsSymbolFile(std::string_view name);
    // Reads the index and the indexes it includes (each once), then hands the symbol files, in catalogue
    // order and each once, to `done`; an index that can't be read adds nothing. The files are read by
    // jobs of `jobs` (without one nothing is read).
    static void Load(std::shared_ptr<const model::ModelFilePathProvider> paths,
                     core::ExecutionController* jobs, std::function<void(std::vector<std::string>)> done);
};

}  // namespace qzr::pid::sketch
