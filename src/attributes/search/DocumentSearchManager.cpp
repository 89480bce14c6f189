/*
 * Runs the text search over one kind of PDF file and brings a chosen hit up in the PDF viewer.
 * Starting a search replaces the current one with a new job on the executor, and the job hands its
 * categories back through callbacks. Choosing a category looks up its drawing and opens the file;
 * fitting a selection then starts a coroutine that repeats the search text in the viewer. Jobs and
 * coroutines can outlive the manager, so they hold a weak reference to its alive token and check
 * it before they touch the manager.
 */
#include "attributes/search/DocumentSearchManager.h"

#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "core/time/Time.h"
#include "model/files/ModelFilePathProvider.h"

namespace qzr::attributes {

namespace SM = model::SerializationModel;

DocumentSearchManager::DocumentSearchManager(SearchTypes searchType, DocumentRepository documentRepository,
                                             platform::RequestPath documentsFilePath,
                                             interaction::CameraFittingController* fitting,
                                             SearchServices services)
    : SearchManager(AttributeSource::Default, fitting, std::move(services)),
      _searchType(searchType),
      _documentRepository(std::move(documentRepository)),
      _documentsFilePath(std::move(documentsFilePath)) {}

DocumentSearchManager::~DocumentSearchManager() {
    *_alive = false;
    // The executor may still hold the job, so it is told to stop here; dropping the pointer alone
    // would not end it.
    AbortSearch();
}

void DocumentSearchManager::StartSearch(const std::string& searchValue, SearchCategoryCallback resultCallback,
                                        std::function<void()> finishedCallback, ProgressCallback) {
    AbortSearch();
    if (!_searchCategories.empty()) {
        EndSearch();
    }
    _searchValue = searchValue;
    auto* executor = Services().Executor();
    if (executor == nullptr) {
        return;
    }
    // A weak reference, because a shared copy in the callbacks would keep the token from ever
    // expiring.
    std::weak_ptr<bool> alive = _alive;
    auto search = std::make_shared<DocumentSearch>(
        *executor, _documentRepository, _searchType, _documentsFilePath, searchValue,
        [this, alive,
         resultCallback = std::move(resultCallback)](std::shared_ptr<PdfSearchCategory> category) {
            if (alive.expired()) {
                return;
            }
            // The category is stored before it is reported, so a callback that reads the manager's
            // categories already finds it there.
            _searchCategories.push_back(category);
            if (resultCallback) {
                resultCallback(std::move(category));
            }
        },
        [alive, finishedCallback = std::move(finishedCallback)] {
            if (alive.expired()) {
                return;
            }
            if (finishedCallback) {
                finishedCallback();
            }
        },
        [services = Services()](const char* term) { ShowSearchRefusal(services, term); });
    // Kept before the job is queued, so that AbortSearch can reach it from the start.
    _currentSearch = search;
    executor->EnqueueJob(search);
}

// True means that a job was held, which may already have finished, since finishing does not clear
// the pointer.
bool DocumentSearchManager::AbortSearch() {
    if (!_currentSearch) {
        return false;
    }
    // The index may still be in transfer; its categories no longer reach this manager.
    _currentSearch->SetAbort(true);
    _currentSearch.reset();
    return true;
}

std::shared_ptr<SM::DrawingElement> DocumentSearchManager::FindDrawing(
    const PdfSearchCategory& category) const {
    if (!_documentRepository) {
        return nullptr;
    }
    // Without a folder just the bare file name is compared, so "sub/A.docx" is looked up as
    // "A.docx"; with a folder the whole path must match. The first match wins.
    std::string fileName = category.PdfFileName;
    if (const auto slash = fileName.find_last_of("/\\"); slash != std::string::npos) {
        fileName.erase(0, slash + 1);
    }
    const std::string path = category.PdfFolder + "\\" + category.PdfFileName;
    for (const auto& drawing : _documentRepository()) {
        if (!drawing) {
            continue;
        }
        if (!category.PdfFolder.empty()
                ? core::Utf8::EqualsIgnoreCase(drawing->Path(), path)
                : core::Utf8::EqualsIgnoreCase(drawing->FileName.value_or(""), fileName)) {
            return drawing;
        }
    }
    return nullptr;
}

void DocumentSearchManager::SelectActiveCategory() {
    // The cast also gives null when no category is active.
    const auto* category = dynamic_cast<const PdfSearchCategory*>(ActiveSearchCategory().get());
    if (!category) {
        return;
    }
    const auto drawing = FindDrawing(*category);
    auto* viewer = Services().PdfViewer();
    const auto* paths = Services().Paths();
    if (!drawing || !viewer || !paths) {
        return;
    }
    const bool isDocument = _searchType == SearchTypes::Documents;
    const auto fileName = drawing->FileName.value_or("");
    viewer->OpenPdf(
        isDocument ? paths->GetDocumentPdfFilePath(fileName) : paths->GetDrawingPdfFilePath(fileName),
        drawing->DisplayName.value_or(""), isDocument, drawing);
}

void DocumentSearchManager::FitSelection(const SearchResultItem&) {
    core::ExecutionController::StartCoroutine(SetTextInPdfSearchField());
}

core::Routine DocumentSearchManager::SetTextInPdfSearchField() {
    if (_searchValue.empty()) {
        co_return;
    }
    // Copied, because a later StartSearch changes the member while this coroutine waits.
    const std::string text = _searchValue;
    std::weak_ptr<bool> alive = _alive;
    co_yield nullptr;
    // The deadline counts from the first resumption, and each pass tries the viewer before
    // checking it, so at least one attempt is made.
    const double giveUpAt = core::Time::UnscaledTime() + PdfViewWaitSeconds;
    while (!alive.expired()) {
        // Asked for again on each pass, since the viewer may be registered or go away during the
        // wait.
        auto* viewer = Services().PdfViewer();
        if (viewer && viewer->SearchInCurrentView(text)) {
            co_return;
        }
        if (core::Time::UnscaledTime() >= giveUpAt) {
            core::Logger().LogWarning("No PDF view became current to search for the text");
            co_return;
        }
        co_yield nullptr;
    }
}

}  // namespace qzr::attributes
