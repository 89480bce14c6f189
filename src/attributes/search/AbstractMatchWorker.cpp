/*
 * Holds the state that match workers share and translates the attribute source into the search
 * type.
 */
#include "attributes/search/AbstractMatchWorker.h"

namespace qzr::attributes {

// The set copies the keys before the vector is moved from; this relies on AttributesKeys being
// declared before OrderedAttributeKeys, as members are initialized in declaration order.
AbstractMatchWorker::AbstractMatchWorker(SearchConfiguration searchConfiguration,
                                         std::vector<std::string> attributeKeys,
                                         SearchCategoryCallback searchResultCallback,
                                         AttributeSource attributeSource)
    : AttributesKeys(attributeKeys.begin(), attributeKeys.end()),
      OrderedAttributeKeys(std::move(attributeKeys)),
      Configuration(std::move(searchConfiguration)),
      SearchResultCallback(std::move(searchResultCallback)),
      Source(attributeSource) {}

SearchTypes AbstractMatchWorker::SearchType() const {
    switch (Source) {
        case AttributeSource::Default:
            return SearchTypes::Default;
        case AttributeSource::SorviPid:
            return SearchTypes::SorviPid;
        default:
            return SearchTypes::None;
    }
}

}  // namespace qzr::attributes
