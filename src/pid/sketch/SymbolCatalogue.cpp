/*
 * Walks the catalogue's index files depth first and collects the symbol files they name. Load
 * starts a Walk and fetches the first index; each finished fetch pushes the lines it read as a
 * frame, and Continue works on the innermost frame until it meets an include, which starts the
 * next fetch. One file is read at a time, which keeps the symbols in catalogue order. The Walk is
 * shared with the pending job's callback and so lives until the last read is done.
 */
#include "pid/sketch/SymbolCatalogue.h"

#include <algorithm>
#include <utility>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::pid::sketch {

namespace {

constexpr std::string_view kInclude = "Include ";

// The indexes still being gone through, innermost last, and what they gave so far.
struct Walk {
    std::shared_ptr<const model::ModelFilePathProvider> Paths;
    core::ExecutionController* Jobs = nullptr;
    // Each frame holds an index's lines and the position of the next one to handle.
    std::vector<std::pair<std::vector<SymbolCatalogue::Line>, std::size_t>> Frames;
    std::vector<std::string> Indexes;
    std::vector<std::string> Symbols;
    std::function<void(std::vector<std::string>)> Done;
};

// Fetch and Continue call each other, so one has to be declared ahead.
void Continue(const std::shared_ptr<Walk>& walk);

void Fetch(const std::shared_ptr<Walk>& walk, platform::RequestPath path) {
    path.IsOptionalFile = true;
    auto job = std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(std::move(path)),
        platform::FileDownload::DownloaderCallback([walk](std::shared_ptr<platform::IFileDownloader> file) {
            const auto error = file->ErrorMessage();
            if (!error || error->empty()) {
                // A failed read pushes no frame, and the walk simply resumes in the index that
                // included the file.
                walk->Frames.emplace_back(SymbolCatalogue::ReadIndex(file->Text()), 0);
            }
            Continue(walk);
        }));
    walk->Jobs->EnqueueJob(job);
}

void Continue(const std::shared_ptr<Walk>& walk) {
    while (!walk->Frames.empty()) {
        auto& [lines, next] = walk->Frames.back();
        if (next >= lines.size()) {
            walk->Frames.pop_back();
            continue;
        }
        // The position moves on before the line is handled, so the walk resumes after an include
        // and not on it. For A, Include X, B, where X lists C, the result is A, C, B.
        const SymbolCatalogue::Line line = lines[next++];
        if (line.Include) {
            const bool seen =
                std::find(walk->Indexes.begin(), walk->Indexes.end(), line.Name) != walk->Indexes.end();
            if (seen || walk->Indexes.size() >= SymbolCatalogue::MaxIndexFiles) {
                continue;
            }
            // The name is noted before the file is read, so an index that includes itself,
            // directly or through another, is passed over the second time.
            walk->Indexes.push_back(line.Name);
            Fetch(walk, walk->Paths->GetAbsolutePath(line.Name));
            return;
        }
        if (SymbolCatalogue::IsSymbolFile(line.Name) && walk->Symbols.size() < SymbolCatalogue::MaxEntries &&
            std::find(walk->Symbols.begin(), walk->Symbols.end(), line.Name) == walk->Symbols.end()) {
            walk->Symbols.push_back(line.Name);
        }
    }
    // Reached once every frame is used up, and also when the first index couldn't be read; then
    // the list is empty, but the callback still runs.
    if (walk->Done) {
        auto done = std::move(walk->Done);
        done(std::move(walk->Symbols));
    }
}

}  // namespace

std::vector<SymbolCatalogue::Line> SymbolCatalogue::ReadIndex(std::string_view text) {
    std::vector<Line> out;
    std::size_t start = 0;
    while (start < text.size() && out.size() < MaxEntries) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = base::Ascii::Trim(text.substr(start, end - start));
        // With "\r\n" the search stops at "\r", and the "\n" then yields an empty line, which is
        // dropped below.
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // Trimming takes the blank off a bare "Include", so it no longer matches the prefix with
        // its space and would otherwise be listed as an item file.
        if (base::Ascii::EqualsIgnoreCase(line, base::Ascii::Trim(kInclude))) {
            continue;
        }
        if (base::Ascii::StartsWithIgnoreCase(line, kInclude)) {
            const std::string_view name = base::Ascii::Trim(line.substr(kInclude.size()));
            if (!name.empty()) {
                out.push_back({true, std::string(name)});
            }
            continue;
        }
        out.push_back({false, std::string(line)});
    }
    return out;
}

bool SymbolCatalogue::IsSymbolFile(std::string_view name) {
    const std::string lower = base::Ascii::Lower(name);
    // The length test refuses a bare ".svg", which has no file name in front of the ending.
    return lower.size() > 4 && lower.ends_with(".svg") && CustomSymbolItem::SafeSymbolPath(name).has_value();
}

void SymbolCatalogue::Load(std::shared_ptr<const model::ModelFilePathProvider> paths,
                           core::ExecutionController* jobs,
                           std::function<void(std::vector<std::string>)> done) {
    if (!paths || jobs == nullptr) {
        if (done) {
            // Without paths or jobs the callback runs before Load returns; otherwise the result
            // comes by way of the jobs.
            done({});
        }
        return;
    }
    auto walk = std::make_shared<Walk>();
    walk->Paths = paths;
    walk->Jobs = jobs;
    walk->Done = std::move(done);
    Fetch(walk, paths->GetSketchCatalogueFile(model::AttributeSource::SorviPid));
}

}  // namespace qzr::pid::sketch
