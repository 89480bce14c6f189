#pragma once

// The full-text search of the package's PDF documents and drawings: one category per file whose indexed
// text holds the search text, found through the package's search index.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attributes/search/SearchCategory.h"
#include "attributes/search/SearchRunParser.h"
#include "core/jobs/IExecutable.h"
#include "model/files/DocumentSearchIndexDeserializer.h"
#include "model/schema/DrawingElement.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::attributes {

// The drawings (or documents) of one kind, as their repository lists them now.
using DocumentRepository =
    std::function<std::vector<std::shared_ptr<model::SerializationModel::DrawingElement>>()>;
using PdfSearchResultAction = std::function<void(std::shared_ptr<PdfSearchCategory>)>;

class DocumentSearchHandler {
public:
    // Matches one index entry against the search text and reports a hit.
    class DeserializeHandler final : public model::IDocumentSearchIndexDeserializeHandler {
    public:
        DeserializeHandler(DocumentRepository documentRepository, SearchTypes searchTypes,
                           std::string searchValue, PdfSearchResultAction searchResultAction);
        void HandleEntry(model::SerializationModel::DocumentSearchIndexEntry entry) override;
        // Whether the entry's text holds the search text (ignoring case); any thread.
        bool Matches(const model::SerializationModel::DocumentSearchIndexEntry& entry) const;
        // The category of a matching entry, named after its drawing; main thread.
        void Report(const model::SerializationModel::DocumentSearchIndexEntry& entry) const;

    private:
        SearchTypes _searchTypes;
        std::string _searchValue;
        DocumentRepository _documentRepository;
        PdfSearchResultAction _searchResultAction;
    };

    DocumentSearchHandler() = default;

    // Queues the download of the index on `executor`; its entries are read when it arrives.
    void Deserialize(core::ExecutionController& executor, DocumentRepository documentRepository,
                     platform::RequestPath filePath, SearchTypes searchTypes, std::string searchValue,
                     PdfSearchResultAction searchResultAction);
    // No data (a missing file or failed download) or an empty file reports nothing. Otherwise the index is
    // decompressed and its texts searched on a worker thread, keeping only the names of the matching
    // files; the categories follow on the main thread. A damaged file fails after the entries before the
    // damage have been reported.
    void ProcessSearchIndexFile(const shared::ChunkedData& data) const;
    core::Routine ReadSearchIndex(shared::ChunkedData data) const;

private:
    DocumentRepository _documentRepository;
    SearchTypes _searchTypes = SearchTypes::Documents;
    std::string _searchValue;
    PdfSearchResultAction _searchResultAction;
};

// A search job of one step: it checks the search text (`refused` is told why one is refused) and queues
// the reading of the index. Categories
// arrive later, after the finished callback. Aborting it drops the categories still to come. The download
// runs on `executor`, which outlives the job.
class DocumentSearch final : public core::IExecutable {
public:
    DocumentSearch(core::ExecutionController& executor, DocumentRepository documentRepository,
                   SearchTypes searchType, platform::RequestPath documentsFilePath, std::string searchValue,
                   PdfSearchResultAction searchResultAction, std::function<void()> finishedCallback,
                   SearchRefusal refused);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return *_abort; }
    void SetAbort(bool value) override { *_abort = value; }
    core::Routine Execute() override;

private:
    core::ExecutionController& _executor;
    // Told why a search text was refused.
    SearchRefusal _refused;
    bool _isRunning = false;
    bool _isFinished = false;
    // Shared with the result action, which outlives the job.
    std::shared_ptr<bool> _abort = std::make_shared<bool>(false);
    SearchTypes _searchType;
    std::string _searchValue;
    platform::RequestPath _documentsFilePath;
    PdfSearchResultAction _searchResultAction;
    std::function<void()> _finishedCallback;
    DocumentRepository _documentRepository;
};

}  // namespace qzr::attributes
