/*
 * Groups selected elements in three nested maps and works out the one custom value a group shows.
 * AddElement builds the levels as elements arrive; CalculateCustomAttributeValue then asks the
 * group's custom attribute once per source value and compares the answers.
 */
#include "attributes/customattributes/SourceToCustomAttribute.h"

#include <vector>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "base/Errors.h"

namespace qzr::attributes {

std::unordered_set<ElementIdentifier> SourceValueToElements::AllElements() const {
    std::unordered_set<ElementIdentifier> all;
    for (const auto& [sourceValue, elements] : *this) {
        all.insert(elements.begin(), elements.end());
    }
    return all;
}

std::optional<std::string> SourceValueToElements::CalculateCustomAttributeValue() const {
    if (!_customAttribute || empty()) {
        throw base::ArgumentError("a group of custom values needs its attribute and a source value");
    }
    // The outer optional tells whether a source value was asked yet, the inner one is the answer,
    // which may itself be no value. If A answers none and B answers X, the result is "*"; with a
    // single optional, A would count as not asked and X would be shown.
    std::optional<std::optional<std::string>> shared;
    for (const auto& [sourceValue, elements] : *this) {
        // Needs a non-empty element set; AddElement keeps to this by inserting an element as soon
        // as it creates a source value.
        auto value = _customAttribute->GetCustomValue(sourceValue, *elements.begin());
        if (!shared) {
            shared = std::move(value);
        } else if (*shared != value) {
            return "*";
        }
    }
    return *shared;
}

void SourceToCustomAttribute::AddElement(const std::string& sourceAttribute,
                                         const std::shared_ptr<ChangeableCustomAttribute>& customAttribute,
                                         const std::string& attributeValue,
                                         const ElementIdentifier& element) {
    auto& custom = (*this)[sourceAttribute];
    const std::string& key = customAttribute->Definition().Name;
    auto group = custom.find(key);
    // Built by hand because operator[] would create a group without its custom attribute, on which
    // CalculateCustomAttributeValue throws. Later calls with the same name in any letter case
    // reuse the group and the attribute it was made with.
    if (group == custom.end()) {
        group = custom.emplace(key, SourceValueToElements(customAttribute)).first;
    }
    group->second[attributeValue].insert(element);
}

std::string SourceToCustomAttribute::ToString() const {
    std::string text;
    for (const auto& [source, custom] : *this) {
        text += "source:" + source + "\n";
        for (const auto& [key, group] : custom) {
            text += key + ": ";
            for (const auto& [sourceValue, elements] : group) {
                for (const auto& element : elements) {
                    text += element.ToString() + "/ ";
                }
            }
            text += "\n";
        }
        text += "---------------------------------\n";
    }
    return text;
}

}  // namespace qzr::attributes
