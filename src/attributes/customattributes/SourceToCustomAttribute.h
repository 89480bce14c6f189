#pragma once

// The selected elements grouped for one view of their custom values: source attribute name, then the key
// of each custom attribute derived from it, then each source value with the elements that carry it. A
// row of custom values stands for one innermost group, shows the one value its source values share, and
// writes an edit to every one of them.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/ids/ElementIdentifier.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

class ChangeableCustomAttribute;
using model::elements::ElementIdentifier;

// Source value (letter case matters) to the elements that carry it, for one custom attribute.
class SourceValueToElements : public std::map<std::string, std::unordered_set<ElementIdentifier>> {
public:
    SourceValueToElements() = default;
    explicit SourceValueToElements(std::shared_ptr<ChangeableCustomAttribute> customAttribute)
        : _customAttribute(std::move(customAttribute)) {}

    const std::shared_ptr<ChangeableCustomAttribute>& CustomAttribute() const { return _customAttribute; }
    std::unordered_set<ElementIdentifier> AllElements() const;
    // The custom value the source values share (each asked at its first element); "*" when they differ.
    // Needs a custom attribute and at least one source value.
    std::optional<std::string> CalculateCustomAttributeValue() const;

private:
    std::shared_ptr<ChangeableCustomAttribute> _customAttribute;
};

// Custom attribute key (any letter case) to its group.
class CustomAttributeToValue : public std::unordered_map<std::string, SourceValueToElements,
                                                         shared::IgnoreCaseHash, shared::IgnoreCaseEqual> {
public:
    // The source attribute's value as shown for the whole selection.
    std::string AggregatedSourceValue;
};

// Source attribute name (any letter case) to its custom attributes.
class SourceToCustomAttribute : public std::unordered_map<std::string, CustomAttributeToValue,
                                                          shared::IgnoreCaseHash, shared::IgnoreCaseEqual> {
public:
    // Files the element under the source attribute, the custom attribute's name and the source value.
    void AddElement(const std::string& sourceAttribute,
                    const std::shared_ptr<ChangeableCustomAttribute>& customAttribute,
                    const std::string& attributeValue, const ElementIdentifier& element);
    // A diagnostic text of the whole grouping.
    std::string ToString() const;
};

}  // namespace qzr::attributes
