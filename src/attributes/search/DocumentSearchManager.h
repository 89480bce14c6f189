#pragma once

#include <memory>
#include <string>

#include "attributes/search/DocumentSearch.h"
#include "attributes/search/SearchManagers.h"
#include "core/jobs/ExecutionController.h"

namespace qzr::attributes {

// The PDF viewer as the document search uses it; the window registers it in the service locator.
class IDocumentPdfViewer {
public:
    virtual ~IDocumentPdfViewer() = default;
    // Opens the file in a PDF tab (a document's tab or a drawing's), or shows the tab that has it open.
    virtual void OpenPdf(const platform::RequestPath& path, const std::string& tabName, bool isDocument,
                         std::shared_ptr<model::SerializationModel::DrawingElement> drawing) = 0;
    // Starts the viewer's text search for the text in its current view; false while no view is current.
    virtual bool SearchInCurrentView(const std::string& text) = 0;
};

// The searches of one kind of PDF file (documents or drawings) through the package's search index: a
// category per file, which opens the file and searches it in the PDF viewer.
class DocumentSearchManager final : public SearchManager {
public:
    // How long the viewer's search waits for the opened file's view to become current.
    static constexpr double PdfViewWaitSeconds = 10.0;

    DocumentSearchManager(SearchTypes searchType, DocumentRepository documentRepository,
                          platform::RequestPath documentsFilePath,
                          interaction::CameraFittingController* fitting, SearchServices services);
    ~DocumentSearchManager() override;

    // Categories arrive after the finished callback, once the index is read; those of a search that was
    // aborted or followed by another are dropped.
    void StartSearch(const std::string& searchValue, SearchCategoryCallback resultCallback,
                     std::function<void()> finishedCallback, ProgressCallback onProgressChanged) override;
    bool AbortSearch() override;
    void SelectActiveCategory() override;
    void FitSelection(const SearchResultItem& selection) override;
    core::Routine SetTextInPdfSearchField();

    const std::string& SearchValue() const { return _searchValue; }
    const std::shared_ptr<DocumentSearch>& CurrentDocumentSearch() const { return _currentSearch; }

protected:
    // Document hits have no elements.
    void SelectAndFit(const ElementIdentifier&) override {}

private:
    std::shared_ptr<model::SerializationModel::DrawingElement> FindDrawing(
        const PdfSearchCategory& category) const;

    std::string _searchValue;
    SearchTypes _searchType;
    DocumentRepository _documentRepository;
    platform::RequestPath _documentsFilePath;
    std::shared_ptr<DocumentSearch> _currentSearch;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::attributes
