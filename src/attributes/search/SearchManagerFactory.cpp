#include "attributes/search/SearchManagerFactory.h"

#include "attributes/search/DocumentSearchManager.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"

namespace qzr::attributes {

namespace {

DocumentRepository OrEmpty(const DocumentRepository& repository) {
    if (repository) {
        return repository;
    }
    return [] { return std::vector<std::shared_ptr<model::SerializationModel::DrawingElement>>(); };
}

platform::RequestPath IndexPath(SearchTypes searchType) {
    const auto* paths = core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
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
            return std::make_unique<DefaultSearchManager>(_selection, _fitting);
        case SearchTypes::SorviPid:
            return std::make_unique<SorviPidSearchManager>(_fitting);
        case SearchTypes::Documents:
            return std::make_unique<DocumentSearchManager>(searchType, OrEmpty(Documents),
                                                           IndexPath(searchType), _fitting);
        case SearchTypes::Drawings:
            return std::make_unique<DocumentSearchManager>(searchType, OrEmpty(Drawings),
                                                           IndexPath(searchType), _fitting);
        default:
            throw base::NotSupportedError("The search type " + std::to_string(static_cast<int>(searchType)) +
                                          " is not implemented");
    }
}

}  // namespace qzr::attributes
