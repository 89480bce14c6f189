/*
 * Reads a catalogue's index files into one list of items, finds picture files beside those items
 * and lists the files needed offline. Each fetch answers through a callback, so the progress of a
 * run lives in a shared object (Walk or Collection) that the pending callback keeps alive.
 * Continue works through lines until an include needs a fetch, and the answer resumes it. The
 * finished index is then the input of CacheCatalogue, whose Step goes through the entries one at a
 * time and has the image loader try the picture extensions in turn.
 */
#include "model/files/SketchCatalogueIndex.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/Ascii.h"
#include "model/files/ModelFilePathProvider.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/Uri.h"

namespace qzr::model {

namespace {

constexpr std::string_view kInclude = "-include";
// The keyword and the one separator after it.
constexpr std::size_t kIncludeLength = 9;

// Why a line of an index may not be followed, none when it may: it must name a file inside the package.
std::optional<std::string> Refusal(std::string_view line) {
    if (shared::Uri::TryParse(line)) {
        return "an absolute address is not part of the package";
    }
    // Only the part before a query or fragment is judged as a path: "a.obj?v=1" is checked as
    // "a.obj", and "?v=1" leaves an empty name, which is refused.
    const std::string_view name = line.substr(0, line.find_first_of("?#"));
    if (name.empty() || !shared::PathHelper::IsSafeRelativePath(name)) {
        return "the path leaves the package folder";
    }
    return std::nullopt;
}

// One open index file and the position of its next line. Next moves on before a line is handled,
// so after an include the file resumes on the line below it.
struct Frame {
    std::vector<SketchCatalogueLine> Lines;
    std::size_t Next = 0;
};

// The reading of one catalogue: the index files still being gone through, innermost last.
struct Walk {
    std::shared_ptr<const ModelFilePathProvider> Paths;
    SketchCatalogueFetch Fetch;
    std::function<void(std::shared_ptr<const SketchCatalogueIndex>)> Done;
    std::shared_ptr<SketchCatalogueIndex> Index = std::make_shared<SketchCatalogueIndex>();
    std::vector<Frame> Frames;
    // Resolved addresses of the index files already met, the root among them; this is what ends
    // circular includes.
    std::unordered_set<std::string> Followed;
    // Resolved locations of the items already listed.
    std::unordered_set<std::string> Locations;
};

void Continue(const std::shared_ptr<Walk>& walk);

// Asks for one index file and resumes the walk with the answer. The file is recorded before the
// answer comes, so one that cannot be read also stands in IndexFiles and counts towards
// MaxIndexFiles.
void Fetch(const std::shared_ptr<Walk>& walk, const platform::RequestPath& path, bool root) {
    walk->Index->IndexFiles.push_back(path);
    walk->Fetch(path, [walk, url = path.Url, root](std::optional<std::string> text, std::string error) {
        if (text) {
            walk->Index->RootFound = walk->Index->RootFound || root;
            walk->Frames.push_back(Frame{SketchCatalogueIndex::Parse(*text)});
        } else {
            // No frame is pushed on failure, so the walk goes on with the including file's next
            // line. When the root fails there is no frame at all, and Continue finishes at once.
            walk->Index->Problems.push_back(url + ": " + (error.empty() ? "not found" : error));
        }
        Continue(walk);
    });
}

// Runs the innermost file's lines until a fetch is needed or no file is left. A fetch that answers
// at once re-enters this function from within Fetch; that nesting is bounded because at most
// MaxIndexFiles files are fetched.
void Continue(const std::shared_ptr<Walk>& walk) {
    SketchCatalogueIndex& index = *walk->Index;
    while (!walk->Frames.empty()) {
        Frame& frame = walk->Frames.back();
        if (frame.Next >= frame.Lines.size()) {
            walk->Frames.pop_back();
            continue;
        }
        const SketchCatalogueLine line = frame.Lines[frame.Next++];
        if (const auto refused = Refusal(line.Text)) {
            index.Problems.push_back(line.Text + ": " + *refused);
            continue;
        }
        if (line.Include) {
            platform::RequestPath path = walk->Paths->AsOptionalConfig(line.Text);
            // The address is entered before the limits are tested. If A includes B and B includes
            // A, the second A is passed over without a problem entry, and an include refused by
            // the limits is reported only once.
            if (!walk->Followed.insert(path.Url).second) {
                continue;
            }
            // Frames holds just the files still open, the root included, so files included one
            // after another add no depth. With a limit of 16, the sixteenth nested file may list
            // items but not include another file.
            if (walk->Frames.size() >= SketchCatalogueIndex::MaxIncludeDepth ||
                index.IndexFiles.size() >= SketchCatalogueIndex::MaxIndexFiles) {
                index.Problems.push_back(line.Text + ": too many nested or included index files");
                continue;
            }
            Fetch(walk, path, false);
            // The walk must be left here: an immediate answer has already carried it on, perhaps
            // to its end, and `frame` may refer to an element that was moved or removed.
            return;
        }
        std::string location = walk->Paths->GetLinkUrl(line.Text);
        // Tested before the duplicate check, so once the list is full the next accepted item line
        // ends the walk even if it repeats an item. Clearing the frames also drops the remaining
        // lines of the including files.
        if (index.Entries.size() >= SketchCatalogueIndex::MaxEntries) {
            index.Problems.push_back(line.Text + ": the catalogue holds no more than " +
                                     std::to_string(SketchCatalogueIndex::MaxEntries) + " items");
            walk->Frames.clear();
            break;
        }
        // The first line naming a location wins; later ones that resolve to it are passed over
        // without a problem entry.
        if (walk->Locations.insert(location).second) {
            index.Entries.push_back(
                {line.Text, std::move(location), SketchCatalogueIndex::IsWorkbook(line.Text)});
        }
    }
    // Reached when no frame is left, whether the files ran out, the item limit cut the walk short
    // or the root could not be read. The callback is moved out first, so it runs from a local and
    // not from the walk.
    if (walk->Done) {
        auto done = std::move(walk->Done);
        done(walk->Index);
    }
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::vector<SketchCatalogueLine> SketchCatalogueIndex::Parse(std::string_view text) {
    // Left in place, the mark would hide a "*" or "-include" at the start of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<SketchCatalogueLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        // CR LF counts as one line end: in "a\r\nb" the line ends at 1, start becomes 2 and then
        // 3, where "b" begins. A last line without an end sets start past the text, which stops
        // the loop.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
        const std::string_view line = base::Ascii::Trim(raw);
        // The "*" is looked for in the untrimmed line, so " *x" is an item line, not a comment.
        // The empty test comes first because front() needs at least one character.
        if (line.empty() || raw.front() == '*') {
            continue;
        }
        if (base::Ascii::StartsWithIgnoreCase(line, kInclude)) {
            // Trimming has removed trailing blanks, so an include without a name has 8 characters
            // and is dropped. "-include x.txt" has 14 and yields "x.txt".
            if (line.size() > kIncludeLength) {
                lines.push_back({true, std::string(line.substr(kIncludeLength))});
            }
            continue;
        }
        lines.push_back({false, std::string(line)});
    }
    return lines;
}

bool SketchCatalogueIndex::IsWorkbook(std::string_view location) {
    // A query or fragment does not hide the extension: "a.xlsx?v=1" is a workbook. The endings are
    // compared in lower case only.
    const std::string_view name = location.substr(0, location.find_first_of("?#"));
    return EndsWith(name, ".xlsx") || EndsWith(name, ".xls");
}

void SketchCatalogueIndex::Read(std::shared_ptr<const ModelFilePathProvider> paths, AttributeSource source,
                                SketchCatalogueFetch fetch,
                                std::function<void(std::shared_ptr<const SketchCatalogueIndex>)> done) {
    if (!paths || !paths->ModelPath()) {
        done(std::make_shared<SketchCatalogueIndex>());
        return;
    }
    // Resolved in a statement of its own, because the next call moves `paths` away.
    auto root = paths->GetSketchCatalogueFile(source);
    InitialiseCatalogue(std::move(paths), std::move(root), std::move(fetch), std::move(done));
}

void SketchCatalogueIndex::InitialiseCatalogue(std::shared_ptr<const ModelFilePathProvider> paths,
                                               platform::RequestPath root, SketchCatalogueFetch fetch,
                                               std::function<void(std::shared_ptr<const SketchCatalogueIndex>)> done) {
    auto walk = std::make_shared<Walk>();
    walk->Paths = std::move(paths);
    walk->Fetch = std::move(fetch);
    walk->Done = std::move(done);
    // The root counts as followed from the start, so an include that leads back to it is not read
    // again.
    walk->Followed.insert(root.Url);
    Fetch(walk, root, true);
}

// --- Pictures ----------------------------------------------------------------------------------------

std::size_t SketchCatalogueImageLoader::GetCutLength(std::string_view location) {
    const std::string lower = base::Ascii::Lower(location);
    return EndsWith(lower, ".xlsx") ? 5 : 4;
}

std::string SketchCatalogueImageLoader::PrepareImagePath(std::string_view location, std::string_view extension) {
    // The cut is at most five characters, so this guard keeps the subtraction from going below
    // zero. "Data/pump.xlsx" with "jpg" gives "Data/pump.jpg"; a shorter location comes back
    // unchanged, without the picture extension.
    if (location.size() < 5) {
        return std::string(location);
    }
    return std::string(location.substr(0, location.size() - GetCutLength(location))) + "." +
           std::string(extension);
}

std::string SketchCatalogueImageLoader::PrepareHelpMediaPath(std::string_view location,
                                                        std::string_view extension) {
    if (location.size() < 5) {
        return std::string(location);
    }
    return std::string(location.substr(0, location.size() - GetCutLength(location))) + "_media." +
           std::string(extension);
}

std::string SketchCatalogueImageLoader::AsWorkbookLocation(std::string_view location) {
    const std::size_t dot = location.find_last_of('.');
    const std::size_t slash = location.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, so "a.b/pump" becomes "a.b/pump.xlsx",
    // while "Data/pump.obj" has its extension replaced.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::string(location) + ".xlsx";
    }
    return std::string(location.substr(0, dot)) + ".xlsx";
}

void SketchCatalogueImageLoader::InitImageLoader(SketchCatalogueFetch fetch,
                                                 std::shared_ptr<const ModelFilePathProvider> paths) {
    _fetch = std::move(fetch);
    _modelFilePathProvider = std::move(paths);
}

void SketchCatalogueImageLoader::LoadImage(const std::string& location, std::function<void()> done) {
    // Clears the result of the previous search, so an empty ImagePath after `done` means no icon.
    // The loader has a single result field and therefore serves one search at a time.
    ImagePath.clear();
    if (!_fetch || !_modelFilePathProvider) {
        done();
        return;
    }
    TryImage(location, 0, std::move(done));
}

// Each miss calls this again with the next index; index 3 is past the last extension and ends the
// search with ImagePath still empty.
void SketchCatalogueImageLoader::TryImage(std::string location, std::size_t extension,
                                          std::function<void()> done) {
    if (extension >= std::size(Extensions)) {
        done();
        return;
    }
    std::string icon = PrepareImagePath(location, Extensions[extension]);
    const platform::RequestPath request = _modelFilePathProvider->AsOptionalConfig(icon);
    // The callback holds a plain `this`, so the loader must outlive the request. Collection
    // ensures this by owning the loader and being captured in `done`.
    _fetch(request, [this, location = std::move(location), extension, icon = std::move(icon),
                     done = std::move(done)](std::optional<std::string> text, std::string) mutable {
        if (text) {
            ImagePath = std::move(icon);
            done();
            return;
        }
        TryImage(std::move(location), extension + 1, std::move(done));
    });
}

// --- The offline list -------------------------------------------------------------------------------

namespace {

struct Collection {
    std::shared_ptr<const SketchCatalogueIndex> Index;
    std::shared_ptr<const ModelFilePathProvider> Paths;
    std::function<void(std::vector<platform::RequestPath>)> Done;
    std::vector<platform::RequestPath> FileList;
    std::unordered_set<std::string> Urls;
    SketchCatalogueImageLoader ImageLoader;
    std::size_t Entry = 0;
    // The item's file is listed and its icon looked for.
    bool Listed = false;
    // Set while Step runs: an answer that comes at once is taken by its loop, so that the stack does not
    // grow with the number of items.
    bool Stepping = false;
    // Set by the icon search's callback; Step clears it before each search and reads it afterwards
    // to tell whether the answer has already come.
    bool Answered = false;

    // Keeps the first occurrence of each address, so the list stays in the order of discovery.
    void Add(platform::RequestPath path) {
        if (Urls.insert(path.Url).second) {
            FileList.push_back(std::move(path));
        }
    }
};

// Passes each entry twice: first to list its file and start the icon search, then, with Listed
// set, to move on. A late answer finds Stepping false and calls Step again, which starts with that
// second pass. The flags have no lock, so an answer must not arrive on another thread while Step
// runs.
void Step(const std::shared_ptr<Collection>& c) {
    c->Stepping = true;
    while (c->Entry < c->Index->Entries.size()) {
        const SketchCatalogueEntry& entry = c->Index->Entries[c->Entry];
        if (!c->Listed) {
            c->Listed = true;
            c->Add(c->Paths->AsOptionalConfig(entry.Location));
            // Must come before LoadImage, since an immediate answer sets the flag during that call
            // and clearing it later would leave the run waiting for good.
            c->Answered = false;
            c->ImageLoader.LoadImage(entry.Location, [c] {
                if (!c->ImageLoader.ImagePath.empty()) {
                    c->Add(c->Paths->AsOptionalConfig(c->ImageLoader.ImagePath));
                }
                c->Answered = true;
                if (!c->Stepping) {
                    Step(c);
                }
            });
            if (!c->Answered) {
                c->Stepping = false;
                return;
            }
            continue;
        }
        ++c->Entry;
        c->Listed = false;
    }
    c->Stepping = false;
    if (c->Done) {
        auto done = std::move(c->Done);
        done(std::move(c->FileList));
    }
}

}  // namespace

void CacheCatalogue::CatalogueIntitialiser(std::shared_ptr<const SketchCatalogueIndex> index,
                                           std::shared_ptr<const ModelFilePathProvider> paths,
                                           SketchCatalogueFetch fetch,
                                           std::function<void(std::vector<platform::RequestPath>)> FileList) {
    auto c = std::make_shared<Collection>();
    c->Index = std::move(index);
    // Copied here because the loader takes the original pointer two lines further down.
    c->Paths = paths;
    c->Done = std::move(FileList);
    c->ImageLoader.InitImageLoader(std::move(fetch), std::move(paths));
    // Index files go in first and so lead the list; the index must be present, as it is read here
    // directly.
    for (const platform::RequestPath& file : c->Index->IndexFiles) {
        c->Add(file);
    }
    Step(c);
}

}  // namespace qzr::model
