/*
 * Loads the mapping between 3D objects and drawings in the background and answers lookups in both
 * directions. Start registers the instance and runs a routine that downloads the file, has a
 * worker decode it and then applies the result itself, after which observers are notified. What it
 * applies is a list of drawings and a table that gives, per object, positions in that list, so the
 * two belong together and SetDrawingMapping replaces both. A failed download or a broken file also
 * ends in the ready state, with whatever mapping was there before the failure.
 */
#include "pid/repositories/DrawingRepository.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ZipUtils.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::pid {

DrawingRepository::DrawingRepository(
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
    std::shared_ptr<const model::ModelFilePathProvider> paths,
    std::shared_ptr<model::elements::MasterElementStorage> masterElementStorage)
    : _downloaders(std::move(downloaders)),
      _paths(std::move(paths)),
      _masterElementStorage(std::move(masterElementStorage)) {}

DrawingRepository::~DrawingRepository() {
    // A load still running would step on in a repository that is gone.
    core::ExecutionController::StopRoutine(_load);
    // Otherwise the locator would keep handing out an object that is gone.
    core::InstanceLocator::UnregisterInstance<DrawingRepository>(this);
}

// Registered before the load begins, so the instance can be found while it is still loading.
void DrawingRepository::Start() {
    core::InstanceLocator::RegisterInstance<DrawingRepository>(this, false);
    StartLoad();
}

// A load already running is stopped first, because two at once would share `_downloader` and both
// apply a mapping.
void DrawingRepository::StartLoad() {
    core::ExecutionController::StopRoutine(_load);
    _load = core::ExecutionController::StartRoutine(LoadDrawingMapping());
}

platform::RequestPath DrawingRepository::GetDrawingMappingFilePath() const {
    return _paths->GetDrawingMappingFilePath();
}

void DrawingRepository::NotifyObserver() {
    core::InitializationObserver::Notify<DrawingRepository>(this);
}

core::Routine DrawingRepository::LoadDrawingMapping() {
    _downloader = _downloaders->Create();
    _downloader->Init(std::make_shared<platform::RequestPath>(GetDrawingMappingFilePath()));
    while (!_downloader->IsDone()) {
        // Gives control back between checks instead of blocking the thread that runs the routine.
        co_yield nullptr;
    }
    const auto error = _downloader->ErrorMessage();
    // After a failed download the decoding is skipped and the current mapping stays; Finish below
    // still reports the repository as ready.
    if (!error || error->empty()) {
        // Shared with the worker, which may outlive this routine when the repository goes first.
        struct Decoding {
            ApplyStep apply;
            std::exception_ptr failure;
        };
        // The worker writes these fields and the routine reads them only once the job is done, so
        // they need no lock.
        auto decoding = std::make_shared<Decoding>();
        // The worker holds the downloaded bytes alone, and lets them go once they are decoded.
        auto buffer = _downloader->Buffer();
        _downloader.reset();
        // The job captures no `this`: decoder, file name and buffer are taken beforehand, so it
        // can run on when the repository has been destroyed.
        auto job = std::make_shared<core::VoidAsyncJob>(
            [decoding, decoder = DownloadDecoder(), buffer = std::move(buffer),
             fileName = GetDrawingMappingFilePath().FileName()]() mutable {
                // An exception is carried over to the routine, which throws it again where it can
                // finish the load first.
                try {
                    // The container's chunks are decoded from the downloaded ones as the decoder reads
                    // them: a large plant's plain bytes, several times the file's size, are never all
                    // held at once.
                    auto plain = buffer ? model::ZipUtils::Unzip(
                                              std::make_shared<shared::ChunkedStream>(std::move(buffer)))
                                        : model::ZipUtils::Unzip(std::vector<std::uint8_t>());
                    // Decoding does not touch the repository. It yields a step that the routine
                    // runs later, so the mapping is changed there and not on the worker.
                    decoding->apply = decoder(std::move(plain), fileName);
                } catch (...) {
                    decoding->failure = std::current_exception();
                }
                buffer.reset();
            });
        job->Start();
        while (!job->IsDone()) {
            co_yield nullptr;
        }
        // Covers a failure of the worker as well as one while the result is applied.
        try {
            if (decoding->failure) {
                std::rethrow_exception(decoding->failure);
            }
            if (decoding->apply) {
                decoding->apply(*this);
            }
        } catch (...) {
            // A broken file: the repository still becomes ready, and the runner logs the error.
            Finish();
            throw;
        }
    }
    Finish();
}

// The common end of a load that was not stopped: success, failed download or broken file. The flag
// is set before observers are told, so they find the repository ready. Ready means that loading is
// over, not that there are drawings.
void DrawingRepository::Finish() {
    _downloader.reset();
    _isReady = true;
    NotifyObserver();
}

// Null when the repository was created without a master storage. The storage belongs to the
// master, so the pointer must not be kept longer than that.
const model::elements::ElementStorage* DrawingRepository::ThreeDStorage() const {
    return _masterElementStorage ? &_masterElementStorage->GetThreeDElementStorage() : nullptr;
}

// Works in two stages: the returned function reads the file on the worker, and the step it returns
// is run by the routine. It captures the master storage by shared pointer instead of the
// repository, which may be gone by then.
DrawingRepository::Decoder DrawingRepository::DownloadDecoder() const {
    // The 3D objects' storage is complete before the repository starts, and stays as it is.
    return [master = _masterElementStorage](std::shared_ptr<shared::Stream> plain,
                                            const std::string& fileName) -> ApplyStep {
        // Points into the storage that the captured `master` keeps alive.
        const model::elements::ElementStorage* threeD = master ? &master->GetThreeDElementStorage() : nullptr;
        auto drawings = std::make_shared<DrawingObjectMapping>();
        auto objects = std::make_shared<ObjectDrawingTable>();
        {
            // The file's list of GUIDs goes once its objects are in the table of rows.
            auto file = model::ReadDrawingMappingFile(*plain, fileName);
            // The stream is released before the table is built, so the two need not be in memory
            // together.
            plain.reset();
            *objects = ObjectDrawingTable(file.Mapping, threeD);
            drawings->Drawings = std::move(file.Drawings);
        }
        // The table is moved out of the shared object, so the step is good for one call.
        return [drawings, objects](DrawingRepository& repository) {
            repository.SetDrawingMapping(drawings, std::move(*objects));
        };
    };
}

// For a mapping whose objects are still listed by GUID. Null is logged and leaves the current
// mapping in place. The object passed in is changed: its GUID lists are turned into the table and
// then emptied, and its drawings are replaced by extended ones.
void DrawingRepository::SetDrawingMapping(std::shared_ptr<DrawingObjectMapping> mapping) {
    if (!mapping) {
        core::Logger().LogError(
            "Can't set drawing mapping, given parameter doesn't fit the requirements. A non-nullable value "
            "seems "
            "to be null!");
        return;
    }
    model::GuidLinkList<std::int32_t> objects;
    for (const auto& [guid, indices] : mapping->Mapping) {
        objects.Add(guid, indices);
    }
    // The table now holds the same links, so the GUID lists need not stay in memory beside it.
    mapping->Mapping = {};
    SetDrawingMapping(std::move(mapping), ObjectDrawingTable(objects, ThreeDStorage()));
}

// Both members are set before the conversion, which works on the list in `_mapping`.
void DrawingRepository::SetDrawingMapping(std::shared_ptr<DrawingObjectMapping> mapping,
                                          ObjectDrawingTable objects) {
    _mapping = std::move(mapping);
    _objectDrawings = std::move(objects);
    ConvertToExtendedDrawings();
}

// Builds the extended copies in a list of their own and swaps them in at the end, so an exception
// while copying leaves the drawings as they were. Pointers handed out earlier keep the elements
// they had.
void DrawingRepository::ConvertToExtendedDrawings(bool isSorviPid, bool isDocument) {
    DrawingList converted;
    converted.reserve(_mapping->Drawings.size());
    for (const auto& entry : _mapping->Drawings) {
        if (entry) {
            converted.push_back(std::make_shared<ExtendedDrawingElement>(*entry, isSorviPid, isDocument));
        }
    }
    _mapping->Drawings.clear();
    _mapping->Drawings.insert(_mapping->Drawings.end(), converted.begin(), converted.end());
}

namespace {
// A linear search ignoring case. Where several drawings match, the first in the list wins; null
// means none does. `key` gives the text of a drawing to compare.
template <class Key>
std::shared_ptr<DrawingElement> FirstBy(const DrawingRepository::DrawingList& list, const std::string& text,
                                        Key key) {
    for (const auto& entry : list) {
        if (EqualsIgnoreCase(key(*entry), text)) {
            return entry;
        }
    }
    return nullptr;
}
}  // namespace

std::shared_ptr<DrawingElement> DrawingRepository::GetDrawingByFileName(const std::string& fileName) const {
    return FirstBy(_mapping->Drawings, fileName,
                   [](const DrawingElement& e) { return e.FileName.value_or(""); });
}

std::shared_ptr<DrawingElement> DrawingRepository::GetDrawingByPath(const std::string& path) const {
    return FirstBy(_mapping->Drawings, path, [](const DrawingElement& e) { return e.Path(); });
}

std::shared_ptr<DrawingElement> DrawingRepository::GetDrawingByOriginalOrCurrentFileName(
    const std::string& fileName) const {
    return FirstBy(_mapping->Drawings, fileName,
                   [](const DrawingElement& e) { return e.OriginalOrCurrentFileName(); });
}

// One id per table row that ElementAt can turn into an element; the other rows are left out. The
// master storage has to be set here, whereas ThreeDStorage copes with none.
std::vector<model::elements::ElementIdentifier> DrawingRepository::GetAllObjectsWithDrawings() const {
    std::vector<ElementIdentifier> ids;
    auto& storage = _masterElementStorage->GetThreeDElementStorage();
    for (std::size_t i = 0; i < _objectDrawings.size(); ++i) {
        ElementIdentifier id;
        if (_objectDrawings.ElementAt(i, storage, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The table is searched by GUID, so the element's id is translated first. The positions are
// copied, so the result stays valid when the mapping is replaced.
std::vector<std::int32_t> DrawingRepository::GetDrawingIdsForUid(const ElementIdentifier& elementId) const {
    const core::Guid guid = _masterElementStorage->GetUid(elementId);
    const auto drawings = _objectDrawings.Find(guid, ThreeDStorage());
    return std::vector<std::int32_t>(drawings.begin(), drawings.end());
}

DrawingRepository::DrawingList DrawingRepository::GetDrawingsForUid(
    const ElementIdentifier& elementId) const {
    DrawingList drawings;
    for (const std::int32_t index : GetDrawingIdsForUid(elementId)) {
        // Positions come from the file and may lie outside the list. The sign is tested before the
        // cast, which would turn -1 into a huge number. With three drawings, 0 to 2 pass while -1
        // and 3 are skipped.
        if (index < 0 || static_cast<std::size_t>(index) >= _mapping->Drawings.size()) {
            continue;
        }
        const auto& entry = _mapping->Drawings[static_cast<std::size_t>(index)];
        // Equal drawings are returned once, at the place of the first.
        if (std::none_of(drawings.begin(), drawings.end(),
                         [&](const auto& d) { return d->Equals(*entry); })) {
            drawings.push_back(entry);
        }
    }
    return drawings;
}

// Looks for names that continue with "-Sheet" and falls back to the bare prefix if there are none.
// For "P1", a list of "P1-Sheet1", "P1-Sheet2" and "P10" gives the first two; with "P10" alone,
// the fallback returns that.
DrawingRepository::DrawingList DrawingRepository::GetSheetsForDrawing(const std::string& drawingName) const {
    const auto collect = [&](const std::string& prefix) {
        DrawingList sheets;
        for (const auto& entry : _mapping->Drawings) {
            // A drawing with neither name has nothing to compare and is passed over.
            if ((entry->FileName || entry->OriginalFileName) &&
                StartsWithIgnoreCase(entry->OriginalOrCurrentFileName(), prefix)) {
                sheets.push_back(entry);
            }
        }
        return sheets;
    };
    DrawingList sheets = collect(drawingName + "-Sheet");
    return sheets.empty() ? collect(drawingName) : sheets;
}

// The reverse of GetDrawingsForUid: finds the drawing's position, then scans the whole table for
// rows that list it, as there is no index from drawings to objects. The cost grows with the table,
// not with the number of hits.
std::vector<model::elements::ElementIdentifier> DrawingRepository::GetObjectIds(
    const DrawingElement& element) const {
    std::vector<ElementIdentifier> ids;
    const auto& drawings = _mapping->Drawings;
    const auto found =
        std::find_if(drawings.begin(), drawings.end(), [&](const auto& d) { return d->Equals(element); });
    // A drawing that is not in the list has no position to look for, so the result is empty.
    if (found == drawings.end()) {
        return ids;
    }
    const auto index = static_cast<std::int32_t>(found - drawings.begin());
    auto& storage = _masterElementStorage->GetThreeDElementStorage();
    for (std::size_t i = 0; i < _objectDrawings.size(); ++i) {
        const auto indices = _objectDrawings.ValuesOf(i);
        ElementIdentifier id;
        // The element is looked up only for rows that list the drawing, which the order of the two
        // conditions ensures.
        if (std::find(indices.begin(), indices.end(), index) != indices.end() &&
            _objectDrawings.ElementAt(i, storage, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Splits the path into the names of a new drawing and adds it to the list. A URL of
// "plans/A/P1.2.pdf?v=3" gives the folder "plans/A", the file "P1.2.pdf" and the display name
// "P1.2".
std::shared_ptr<DrawingElement> DrawingRepository::CreateNewDrawing(const std::string& drawingPath) {
    const platform::RequestPath request(drawingPath);
    std::string url = request.Url;
    // The query is cut off before the slash is searched, since it may contain slashes of its own.
    const auto query = url.find_first_of("?#");
    if (query != std::string::npos) {
        url.resize(query);
    }
    // Both kinds of slash separate folders. Without one, the whole text is the file name and the
    // folder stays empty.
    const auto slash = url.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? url : url.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : url.substr(0, slash);
    const auto dot = file.rfind('.');
    auto entry = std::make_shared<DrawingElement>();
    entry->DisplayName = dot == std::string::npos ? file : file.substr(0, dot);
    entry->DrawingFolder = folder;
    entry->FileName = file;
    entry->OriginalFileName = file;
    // Added at the end, so the positions held by the object table still point to the same
    // drawings. No row refers to the new one yet.
    _mapping->Drawings.push_back(entry);
    return entry;
}

void DrawingRepository::DeleteDrawing(const DrawingElement& entry) {
    auto& drawings = _mapping->Drawings;
    const auto found =
        std::find_if(drawings.begin(), drawings.end(), [&](const auto& d) { return d->Equals(entry); });
    if (found != drawings.end()) {
        drawings.erase(found);
    }
}

}  // namespace qzr::pid
