#include "attributes/keys_and_sets/CustomAttributeSet.h"

#include "base/Errors.h"

namespace qzr::attributes {

TempCustomAttributeSetHelper::TempCustomAttributeSetHelper(
    std::shared_ptr<const ICustomValueMapping> mapping,
    std::shared_ptr<const IAttributeSet> sourceAttributeSet)
    : _mappingReference(std::move(mapping)), _sourceAttributeSet(std::move(sourceAttributeSet)) {
    if (!_mappingReference) {
        throw base::ArgumentNullError("mapping");
    }
    _tmpReverseMap = _mappingReference->GetDerivedReverseMapping();
}

ElementList TempCustomAttributeSetHelper::ElementsOf(const std::string& customValue) const {
    ElementList elements;
    auto it = _tmpReverseMap.find(customValue);
    if (it == _tmpReverseMap.end() || !_sourceAttributeSet) {
        return elements;
    }
    ElementList part;
    for (const auto& sourceValue : it->second) {
        if (_sourceAttributeSet->AttributeValueIds().TryGetValue(sourceValue, part)) {
            elements.insert(elements.end(), part.begin(), part.end());
        }
    }
    return elements;
}

DerivedAttributeValueToObjectDictionary::DerivedAttributeValueToObjectDictionary(
    MappingsWithTempData mappingWithTempData)
    : _mappingWithTempData(std::move(mappingWithTempData)) {
    for (const auto& [mapping, data] : _mappingWithTempData) {
        for (const auto& [sourceValue, state] : mapping->AllMappingEntries()) {
            const std::string customValue = state.Current->CustomValue.value_or("");
            if (_keySet.insert(customValue).second) {
                _keys.push_back(customValue);
            }
        }
    }
}

bool DerivedAttributeValueToObjectDictionary::ContainsKey(const AttributeValue& value) const {
    return value && _keySet.contains(*value);
}

bool DerivedAttributeValueToObjectDictionary::TryGetValue(const AttributeValue& value,
                                                          ElementList& elements) const {
    if (!ContainsKey(value)) {
        return false;
    }
    elements = At(value);
    return true;
}

ElementList DerivedAttributeValueToObjectDictionary::At(const AttributeValue& value) const {
    ElementList result;
    if (!ContainsKey(value)) {
        return result;
    }
    std::unordered_set<ElementIdentifier> seen;
    for (const auto& [mapping, data] : _mappingWithTempData) {
        if (!data) {
            continue;
        }
        for (const auto& element : mapping->GetElementsByCustomValue(*value, *data)) {
            if (seen.insert(element).second) {
                result.push_back(element);
            }
        }
    }
    return result;
}

std::vector<AttributeValue> DerivedAttributeValueToObjectDictionary::Keys() const {
    return std::vector<AttributeValue>(_keys.begin(), _keys.end());
}

void DerivedAttributeValueToObjectDictionary::ForEach(
    const std::function<void(const AttributeValue&, const ElementList&)>& visit) const {
    for (const auto& key : _keys) {
        visit(key, At(key));
    }
}

}  // namespace qzr::attributes
