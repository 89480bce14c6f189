/*
 * Merges the changeable values of a source's repositories into one lookup by element, entirely in
 * the constructor, so BeginDownload has nothing to do and throws.
 */
#include "attributes/search/IDataProvider.h"

#include "base/Errors.h"

namespace qzr::attributes {

ChangeableAttributeLookupGroupProvider::ChangeableAttributeLookupGroupProvider(
    AttributeSource source, const ChangeableAttributeMasterRepositoryManager* manager) {
    if (manager == nullptr) {
        return;
    }
    for (const auto& repository : (*manager)[source].Repositories()) {
        for (const auto& [element, values] : repository->GetAttributeLookupGroup()) {
            auto& merged = AttributeLookupGroup[element];
            for (const auto& [name, value] : values) {
                // The earlier repository wins: with Tag=A in the first and Tag=B in the second,
                // the element keeps A.
                if (!merged.contains(name)) {
                    merged.insert({name, value});
                }
            }
        }
    }
}

void ChangeableAttributeLookupGroupProvider::BeginDownload(std::shared_ptr<model::IDeserializeHandler>) {
    throw base::NotSupportedError("The changeable values are not deserialized");
}

}  // namespace qzr::attributes
