/*
 * Searches the package's document index for a text and hands out one category for each matching
 * entry. Execute checks the text and queues the download of the index; when the bytes arrive,
 * ProcessSearchIndexFile starts ReadSearchIndex, which unzips and matches in a worker job and
 * reports afterwards. The search settings travel in a shared copy of the handler, so they do not
 * depend on the job that asked. What still ties the job to later results is the shared abort flag,
 * read as each category is delivered.
 */
#include "attributes/search/DocumentSearch.h"

#include <exception>

#include "attributes/search/SearchRunParser.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/text/Utf8.h"
#include "model/files/ZipUtils.h"
#include "platform/access/FileDownload.h"

namespace qzr::attributes {

namespace SM = model::SerializationModel;

namespace {

// The name without folder (either separator) and without extension.
std::string Stem(std::string_view fileName) {
    // The folder goes first, so a dot in a folder name is not taken for the start of an extension:
    // "rev.2/sheet" gives "sheet".
    if (const auto slash = fileName.find_last_of("/\\"); slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    // Only the last extension is cut, so "GA-100.v2.pdf" gives "GA-100.v2". A dot in first place
    // is kept, so ".pdf" does not become empty.
    if (const auto dot = fileName.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
        fileName = fileName.substr(0, dot);
    }
    return std::string(fileName);
}

}  // namespace

DocumentSearchHandler::DeserializeHandler::DeserializeHandler(DocumentRepository documentRepository,
                                                              SearchTypes searchTypes,
                                                              std::string searchValue,
                                                              PdfSearchResultAction searchResultAction)
    : _searchTypes(searchTypes),
      _searchValue(std::move(searchValue)),
      _documentRepository(std::move(documentRepository)),
      _searchResultAction(std::move(searchResultAction)) {}

// Does both steps at once on the calling thread. ReadSearchIndex calls Matches and Report
// separately instead, because they belong to different threads.
void DocumentSearchHandler::DeserializeHandler::HandleEntry(SM::DocumentSearchIndexEntry entry) {
    if (Matches(entry)) {
        Report(entry);
    }
}

bool DocumentSearchHandler::DeserializeHandler::Matches(const SM::DocumentSearchIndexEntry& entry) const {
    // An entry without text holds nothing to find.
    return entry.TextContent && core::Utf8::ContainsIgnoreCase(*entry.TextContent, _searchValue);
}

// Looks for the drawing that belongs to the entry by comparing names without folder, extension or
// letter case, so "GA-100.pdf" fits a drawing stored as "plans/ga-100.dwg". The result action is
// called without a check and must not be empty.
void DocumentSearchHandler::DeserializeHandler::Report(const SM::DocumentSearchIndexEntry& entry) const {
    const auto fileName = entry.FileName.value_or("");
    const auto name = Stem(fileName);
    std::shared_ptr<SM::DrawingElement> match;
    int matches = 0;
    if (_documentRepository) {
        for (const auto& drawing : _documentRepository()) {
            if (drawing &&
                (core::Utf8::EqualsIgnoreCase(Stem(drawing->FileName.value_or("")), name) ||
                 core::Utf8::EqualsIgnoreCase(Stem(drawing->OriginalFileName.value_or("")), name))) {
                // Keeps the last match, which is used only when it is also the only one.
                match = drawing;
                ++matches;
            }
        }
    }
    // With no match or several the drawing is unclear, so the entry's own name and folder are
    // used. Two drawings called "GA-100" in different folders give matches == 2 and a category
    // named "GA-100" in the folder of the index entry.
    const bool one = matches == 1;
    const auto folder = entry.Folder.value_or("");
    _searchResultAction(std::make_shared<PdfSearchCategory>(
        fileName, one ? match->DisplayName.value_or("") : name, one ? match->Path() : folder, folder,
        std::nullopt, _searchTypes, true));
}

void DocumentSearchHandler::Deserialize(core::ExecutionController& executor,
                                        DocumentRepository documentRepository, platform::RequestPath filePath,
                                        SearchTypes searchTypes, std::string searchValue,
                                        PdfSearchResultAction searchResultAction) {
    _documentRepository = std::move(documentRepository);
    _searchTypes = searchTypes;
    _searchValue = std::move(searchValue);
    _searchResultAction = std::move(searchResultAction);
    // The handler may be a temporary, as it is in Execute, so the download callback holds a copy.
    // The copy is made after the members are set, or it would carry the old settings.
    auto self = std::make_shared<DocumentSearchHandler>(*this);
    executor.EnqueueJob(std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(std::move(filePath)),
        platform::FileDownload::BytesCallback(
            [self](shared::ChunkedData data) { self->ProcessSearchIndexFile(data); })));
}

void DocumentSearchHandler::ProcessSearchIndexFile(const shared::ChunkedData& data) const {
    if (!data || data->Length == 0) {
        return;
    }
    core::ExecutionController::StartRoutine(ReadSearchIndex(data));
}

// What is needed after the pause is held in shared locals, so nothing past the co_yield reads the
// members of this object.
core::Routine DocumentSearchHandler::ReadSearchIndex(shared::ChunkedData data) const {
    // What the worker hands over: the matching entries without their texts, and how the reading ended.
    struct Read {
        std::vector<SM::DocumentSearchIndexEntry> Hits;
        std::exception_ptr Failure;
    };
    class Collect final : public model::IDocumentSearchIndexDeserializeHandler {
    public:
        Collect(const DeserializeHandler& test, Read& read) : _test(test), _read(read) {}
        void HandleEntry(SM::DocumentSearchIndexEntry entry) override {
            if (_test.Matches(entry)) {
                // Report does not need the text, so dropping it here keeps the texts of matching
                // documents from piling up until the job ends.
                entry.TextContent = std::string();
                _read.Hits.push_back(std::move(entry));
            }
        }

    private:
        const DeserializeHandler& _test;
        Read& _read;
    };
    const auto handler = std::make_shared<DeserializeHandler>(_documentRepository, _searchTypes, _searchValue,
                                                              _searchResultAction);
    const auto read = std::make_shared<Read>();
    // The job holds its own shares of the data, the handler and the result, so they live as long
    // as the worker uses them.
    auto job = std::make_shared<core::VoidAsyncJob>([data, handler, read] {
        try {
            auto stream = model::ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(data));
            // Closes the stream when the deserializer throws as well. It is declared after the
            // stream and so is destroyed before it.
            struct Close {
                shared::Stream& Stream;
                ~Close() { Stream.Close(); }
            } close{*stream};
            Collect collect(*handler, *read);
            model::DocumentSearchIndexDeserializer::Deserialize(*stream, collect);
        } catch (...) {
            // The failure is stored instead of leaving the worker, so the hits found before it can
            // still be reported.
            read->Failure = std::current_exception();
        }
    });
    job->Start();
    // The routine goes on when the job is done. The worker writes the result before this point and
    // the routine reads it after, so no lock is needed.
    co_yield job;
    for (const auto& hit : read->Hits) {
        handler->Report(hit);
    }
    // Thrown only after the loop: if the fourth entry is damaged and two of the first three
    // matched, two categories come first and then the exception.
    if (read->Failure) {
        std::rethrow_exception(read->Failure);
    }
}

DocumentSearch::DocumentSearch(core::ExecutionController& executor, DocumentRepository documentRepository,
                               SearchTypes searchType, platform::RequestPath documentsFilePath,
                               std::string searchValue, PdfSearchResultAction searchResultAction,
                               std::function<void()> finishedCallback, SearchRefusal refused)
    : _executor(executor),
      _refused(std::move(refused)),
      _searchType(searchType),
      _searchValue(std::move(searchValue)),
      _documentsFilePath(std::move(documentsFilePath)),
      _searchResultAction(std::move(searchResultAction)),
      _finishedCallback(std::move(finishedCallback)),
      _documentRepository(std::move(documentRepository)) {}

core::Routine DocumentSearch::Execute() {
    _isRunning = true;
    // Runs on every way out of the routine, a refused text or an exception included. The callback
    // comes before the flags change, so it still sees the job as running and not finished. It is
    // called from a destructor and must not throw.
    struct Finally {
        DocumentSearch& Job;
        ~Finally() {
            if (Job._finishedCallback) {
                Job._finishedCallback();
            }
            Job._isRunning = false;
            Job._isFinished = true;
        }
    } finally{*this};
    // The text is looked for as it is; the parse only rules out texts the search panel refuses.
    if (SearchRunParser::ParseCommands(_searchValue, nullptr, {}, _refused)) {
        // The lambda takes the shared flag and a copy of the action rather than the job, which may
        // be gone when categories arrive.
        auto abort = _abort;
        DocumentSearchHandler().Deserialize(
            _executor, _documentRepository, _documentsFilePath, _searchType, _searchValue,
            [abort, action = _searchResultAction](std::shared_ptr<PdfSearchCategory> category) {
                // Checked for each category, so an abort after the first of three drops the other
                // two; the download itself is not stopped.
                if (!*abort && action) {
                    action(std::move(category));
                }
            });
    }
    // The only coroutine keyword in the body: without it this would be an ordinary function that
    // returns no routine.
    co_return;
}

}  // namespace qzr::attributes
