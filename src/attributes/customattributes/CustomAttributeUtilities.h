#pragma once

// Copying and setting the custom values of P&ID elements: a line split in two keeps its values on both
// halves, and symbols or comments that come back restore the values they were saved with.

#include <functional>
#include <string>
#include <unordered_map>

#include "attributes/custom/CustomAttributeStore.h"

namespace qzr::attributes {

class CustomAttributeUtilities {
public:
    // For every custom attribute reading `sourceAttributeName`: the custom value the original element has
    // for its source value becomes the new element's value for the new source value.
    static void CopyCustomAttributeValues(const std::string& sourceAttributeName,
                                          const ElementIdentifier& originalId, const ElementIdentifier& newId,
                                          const std::string& originalSourceValue,
                                          const std::string& newSourceValue);
    // Sets `newValue` for the element's source value in the attribute named `newValueKey` (any letter
    // case), when the store has one. `customAttributeName` is not read.
    static void SetCustomAttributeValues(const std::string& customAttributeName,
                                         const ElementIdentifier& identifier,
                                         const std::string& originalSourceValue, const std::string& newValue,
                                         const std::string& newValueKey);
    // The value under `customAttributeName` is the element's source value; every pair of the map is set
    // as the value of the attribute its key names. Without such a value only `callback` runs.
    static void UpdateCustomAttributes(const std::string& customAttributeName,
                                       const ElementIdentifier& identifier,
                                       const std::unordered_map<std::string, std::string>& customAttributes,
                                       const std::function<void()>& callback);
};

}  // namespace qzr::attributes
