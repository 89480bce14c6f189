#pragma once

// The index files of the package's sketch item catalogues ("Data/qzrsketchitemindex.txt" for 3D sketches,
// "Data/qzrsorvipidsketchitemindex.txt" for sheets): one item file a line, relative to the package, a
// line "-include <index>" reading another index in its place, "*" in the first column a comment. One
// reader serves the catalogue panel and the list of files a project stored for offline use needs, so
// both see the same items.
//
// Index files come from the package: every line is held to the package folder (an absolute address, a
// drive or a path climbing out of it is refused with its cause), each index is read once by its resolved
// address, includes nest at most MaxIncludeDepth deep, and the whole catalogue is held to MaxIndexFiles
// index files and MaxEntries items.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/files/AttributeSource.h"
#include "platform/access/RequestPath.h"

namespace qzr::model {

class ModelFilePathProvider;

// One line of an index as the reader sees it.
struct SketchCatalogueLine {
    bool Include = false;
    // The trimmed line; for an include the index it names.
    std::string Text;
    bool operator==(const SketchCatalogueLine&) const = default;
};

// One item of the catalogue.
struct SketchCatalogueEntry {
    // The index line it came from, and its location resolved under the package.
    std::string OriginalPath;
    std::string Location;
    // A symbol workbook (".xlsx" or ".xls"); otherwise an OBJ model (3D) or an SVG symbol (sheets).
    bool Workbook = false;
};

// Fetches one package file and hands over its text, or none with the cause when it cannot be read.
using SketchCatalogueFetch =
    std::function<void(const platform::RequestPath& path,
                       std::function<void(std::optional<std::string> text, std::string error)>)>;

class SketchCatalogueIndex {
public:
    static constexpr std::size_t MaxIndexFiles = 256;
    static constexpr std::size_t MaxIncludeDepth = 16;
    static constexpr std::size_t MaxEntries = 100000;

    // The lines of one index file in order: a byte-order mark dropped, lines ending at CR, LF or CR LF,
    // blank lines and lines starting with "*" left out, the rest trimmed; "-include" in any case, then
    // one separator of any kind, then the included index.
    static std::vector<SketchCatalogueLine> Parse(std::string_view text);
    static bool IsWorkbook(std::string_view location);

    // Reads the source's index and everything it includes, depth first, then calls `done` once with
    // what was read. Nothing is read without a package (done gets an empty index).
    static void Read(std::shared_ptr<const ModelFilePathProvider> paths, AttributeSource source,
                     SketchCatalogueFetch fetch,
                     std::function<void(std::shared_ptr<const SketchCatalogueIndex>)> done);
    // The same for an index file of the package named by `root`.
    static void InitialiseCatalogue(std::shared_ptr<const ModelFilePathProvider> paths, platform::RequestPath root,
                                    SketchCatalogueFetch fetch,
                                    std::function<void(std::shared_ptr<const SketchCatalogueIndex>)> done);

    // Every index file read, the source's own first, each once.
    std::vector<platform::RequestPath> IndexFiles;
    // The items in index order, each location once.
    std::vector<SketchCatalogueEntry> Entries;
    // Whether the source's own index could be read.
    bool RootFound = false;
    // What could not be read or was refused, each "<file or line>: <cause>".
    std::vector<std::string> Problems;
};

// The picture files of a catalogue item, beside its file under the same name: the location less its
// extension (five characters for ".xlsx", four otherwise) and then "." (the icon) or "_media." (the help
// picture) and the picture extension. A loader given its package (InitImageLoader) finds an item's first
// icon.
class SketchCatalogueImageLoader {
public:
    static constexpr std::string_view Extensions[] = {"jpg", "jpeg", "png"};
    static std::size_t GetCutLength(std::string_view location);
    static std::string PrepareImagePath(std::string_view location, std::string_view extension);
    static std::string PrepareHelpMediaPath(std::string_view location, std::string_view extension);
    // The location with its last extension changed to ".xlsx", for the second pass of the search.
    static std::string AsWorkbookLocation(std::string_view location);

    void InitImageLoader(SketchCatalogueFetch fetch, std::shared_ptr<const ModelFilePathProvider> paths);
    // Asks for the item's icon names ("jpg", "jpeg", "png" in turn) and stops at the first found: ImagePath
    // is that name, empty when none is there; then `done` is called. The loader stays until then.
    void LoadImage(const std::string& location, std::function<void()> done);
    std::string ImagePath;

private:
    void TryImage(std::string location, std::size_t extension, std::function<void()> done);

    SketchCatalogueFetch _fetch;
    std::shared_ptr<const ModelFilePathProvider> _modelFilePathProvider;
};

// Every file the catalogue fetches, for a project stored for offline use: the index files, the item
// files and for each item the first icon found ("jpg", "jpeg", "png" in turn). Built from the catalogue's
// own index, so nothing is read twice.
class CacheCatalogue {
public:
    // Looks for each item's icon through `fetch`, then calls `done` with the list, each address once.
    static void CatalogueIntitialiser(std::shared_ptr<const SketchCatalogueIndex> index,
                                      std::shared_ptr<const ModelFilePathProvider> paths, SketchCatalogueFetch fetch,
                                      std::function<void(std::vector<platform::RequestPath>)> FileList);
};

}  // namespace qzr::model
