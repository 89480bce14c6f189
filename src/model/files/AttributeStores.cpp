#include "model/files/AttributeStores.h"

#include <string>

#include "base/Errors.h"

namespace qzr::model {

void AttributeStores::CheckSource(AttributeSource attributeSource) {
    if (attributeSource != AttributeSource::Default && attributeSource != AttributeSource::SorviPid) {
        throw base::ArgumentOutOfRangeError("attributeSource: " +
                                            std::to_string(static_cast<std::int32_t>(attributeSource)));
    }
}

elements::IElementStorage& AttributeStores::ElementStorage(AttributeSource attributeSource) const {
    CheckSource(attributeSource);
    auto* storage =
        attributeSource == AttributeSource::SorviPid ? SorviPidElementStorage : ThreeDElementStorage;
    if (storage == nullptr) {
        throw base::InvalidOperationError("The element storage of attribute source " +
                                          std::to_string(static_cast<std::int32_t>(attributeSource)) +
                                          " is not loaded");
    }
    return *storage;
}

}  // namespace qzr::model
