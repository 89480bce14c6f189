#pragma once

#include <memory>
#include <utility>

#include "attributes/search/DocumentSearch.h"
#include "attributes/search/SearchManagers.h"

namespace qzr::attributes {

// Makes the search manager of a result group anew for every search, so that the managers of one search
// never see the categories of another. The start-up registers one; the libraries that own the PDF lists
// hand in what the document and drawing searches read. The 3D model's searches select their hits in
// `selection`, which outlives the factory; every manager fits the camera with `fitting`.
class SearchManagerFactory {
public:
    // The managers it makes reach the open model through `services`.
    SearchManagerFactory(interaction::Selection& selection, interaction::CameraFittingController* fitting,
                         SearchServices services)
        : _selection(selection), _fitting(fitting), _services(std::move(services)) {}

    // The package's PDF documents and drawings as their repositories list them; empty lists until set.
    DocumentRepository Documents;
    DocumentRepository Drawings;

    virtual ~SearchManagerFactory() = default;

    // A manager for the group; None (or a value outside the enumeration) is a base::NotSupportedError.
    virtual std::unique_ptr<ISearchManager> Create(SearchTypes searchType) const;

private:
    interaction::Selection& _selection;
    interaction::CameraFittingController* _fitting;
    SearchServices _services;
};

}  // namespace qzr::attributes
