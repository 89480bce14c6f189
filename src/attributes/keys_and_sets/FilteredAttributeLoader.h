#pragma once

#include <functional>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/sets/AttributeSet.h"
#include "core/collections/OrderedMap.h"

namespace qzr::attributes {

// Per element, the values of the attributes asked for; names compared exactly.
using ElementAttributeValues = core::OrderedMap<std::string, AttributeValue>;
using FilteredAttributes = core::OrderedMap<ElementIdentifier, ElementAttributeValues>;

// The values of a few named attributes for every element that has them, one whole set after the other.
// Names that are no key of the source are passed over; an element without any of them is not listed.
// A set that cannot be delivered ends the job without a result (the error is logged).
class FilteredAttributeLoader final : public AttributeJob {
public:
    using Callback = std::function<void(FilteredAttributes)>;

    FilteredAttributeLoader(std::vector<std::string> attributesToLoad, AttributeSource source,
                            Callback resultAction, bool supplementChangeableAttributes);

    core::Routine Execute() override;

    // Enters one set's values into the result, element by element. An element listed under a second
    // value of the same attribute keeps its first and the repeat is logged as a warning.
    static void AppendDictIdToAttributes(FilteredAttributes& result, const std::string& attributeName,
                                         const IAttributeValueMap& values);

private:
    std::vector<std::string> _attributesToLoad;
    Callback _resultAction;
    AttributeSource _attributeSource;
    bool _supplementChangeableAttributes;
};

}  // namespace qzr::attributes
