/*
 * Chooses the manager class for a result group and hands it the camera fitting and services it
 * works with. The document and drawing groups share one class and differ in the list and the index
 * path they are given; both are looked up at the moment of the call, so a repository set later
 * reaches just the managers made afterwards.
 */
#include "attributes/search/SearchManagerFactory.h"

#include "attributes/search/DocumentSearchManager.h"
#include "base/Errors.h"
#include "model/files/ModelFilePathProvider.h"

namespace qzr::attributes {

namespace {

DocumentRepository OrEmpty(const DocumentRepository& repository) {
    // Calling an empty std::function throws, so an unset repository is replaced by one that lists
    // nothing.
    if (repository) {
        return repository;
    }
    return [] { return std::vector<std::shared_ptr<model::SerializationModel::DrawingElement>>(); };
}

platform::RequestPath IndexPath(const model::ModelFilePathProvider* paths, SearchTypes searchType) {
    // Without a path provider the manager is still made.
    if (paths == nullptr) {
        return platform::RequestPath(std::string_view());
    }
    return searchType == SearchTypes::Documents ? paths->GetDocumentSearchIndexMappingFileName()
                                                : paths->GetDrawingSearchIndexMappingFileName();
}

}  // namespace

std::unique_ptr<ISearchManager> SearchManagerFactory::Create(SearchTypes searchType) const {
    switch (searchType) {
        case SearchTypes::Default:
            return std::make_unique<DefaultSearchManager>(_selection, _fitting, _services);
        case SearchTypes::SorviPid:
            return std::make_unique<SorviPidSearchManager>(_fitting, _services);
        case SearchTypes::Documents:
            return std::make_unique<DocumentSearchManager>(searchType, OrEmpty(Documents),
                                                           IndexPath(_services.Paths(), searchType), _fitting,
                                                           _services);
        case SearchTypes::Drawings:
            return std::make_unique<DocumentSearchManager>(
                searchType, OrEmpty(Drawings), IndexPath(_services.Paths(), searchType), _fitting, _services);
        default:
            // The message carries the number of the value, since it may lie outside the
            // enumeration.
            throw base::NotSupportedError("The search type " + std::to_string(static_cast<int>(searchType)) +
                                          " is not implemented");
    }
}

}  // namespace qzr::attributes
