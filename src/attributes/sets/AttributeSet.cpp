#include "attributes/sets/AttributeSet.h"

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

std::size_t AttributeValueHash::operator()(const AttributeValue& value) const {
    if (!value) {
        return 0x9e3779b9U;
    }
    return IgnoreCase ? shared::IgnoreCaseHash()(*value) : std::hash<std::string>()(*value);
}

bool AttributeValueEqual::operator()(const AttributeValue& a, const AttributeValue& b) const {
    if (!a || !b) {
        return !a && !b;
    }
    return IgnoreCase ? shared::IgnoreCaseEqual()(*a, *b) : *a == *b;
}

AttributeValueDictionary::AttributeValueDictionary(bool ignoreCase)
    : _index(0, AttributeValueHash{ignoreCase}, AttributeValueEqual{ignoreCase}) {}

ElementList& AttributeValueDictionary::operator[](const AttributeValue& value) {
    if (auto* found = Find(value)) {
        return *found;
    }
    _index.emplace(value, _entries.size());
    _entries.push_back(Entry{value, {}, false});
    return _entries.back().Elements;
}

ElementList* AttributeValueDictionary::Find(const AttributeValue& value) {
    auto it = _index.find(value);
    return it == _index.end() ? nullptr : &_entries[it->second].Elements;
}

const ElementList* AttributeValueDictionary::Find(const AttributeValue& value) const {
    auto it = _index.find(value);
    return it == _index.end() ? nullptr : &_entries[it->second].Elements;
}

bool AttributeValueDictionary::Add(const AttributeValue& value, ElementList elements) {
    if (!_index.try_emplace(value, _entries.size()).second) {
        return false;
    }
    _entries.push_back(Entry{value, std::move(elements), false});
    return true;
}

bool AttributeValueDictionary::Remove(const AttributeValue& value) {
    auto it = _index.find(value);
    if (it == _index.end()) {
        return false;
    }
    auto& entry = _entries[it->second];
    entry.Removed = true;
    entry.Elements = {};
    _index.erase(it);
    return true;
}

void AttributeValueDictionary::Reserve(std::size_t count) {
    _entries.reserve(count);
    _index.reserve(count);
}

bool AttributeValueDictionary::TryGetValue(const AttributeValue& value, ElementList& elements) const {
    const auto* found = Find(value);
    if (!found) {
        return false;
    }
    elements = *found;
    return true;
}

ElementList AttributeValueDictionary::At(const AttributeValue& value) const {
    const auto* found = Find(value);
    if (!found) {
        throw base::KeyNotFoundError("The given key '" + value.value_or("null") +
                                     "' was not present in the dictionary.");
    }
    return *found;
}

std::vector<AttributeValue> AttributeValueDictionary::Keys() const {
    std::vector<AttributeValue> keys;
    keys.reserve(_index.size());
    for (const auto& entry : _entries) {
        if (!entry.Removed) {
            keys.push_back(entry.Value);
        }
    }
    return keys;
}

void AttributeValueDictionary::ForEach(
    const std::function<void(const AttributeValue&, const ElementList&)>& visit) const {
    for (const auto& entry : _entries) {
        if (!entry.Removed) {
            visit(entry.Value, entry.Elements);
        }
    }
}

AttributeSet::AttributeSet(std::string key, std::shared_ptr<IAttributeValueMap> attributeValueIds)
    : _key(std::move(key)), _attributeValueIds(std::move(attributeValueIds)) {
    if (!_attributeValueIds) {
        _attributeValueIds = std::make_shared<AttributeValueDictionary>();
    }
}

AttributeSet::AttributeSet(std::string key, AttributeValueDictionary attributeValueIds)
    : _key(std::move(key)),
      _attributeValueIds(std::make_shared<AttributeValueDictionary>(std::move(attributeValueIds))) {}

CalculatedCustomAttributeSet::CalculatedCustomAttributeSet(std::string key, const ICustomAttribute& attribute)
    : _key(std::move(key)) {
    if (auto values = attribute.GetAttributeValues()) {
        for (auto& [value, elements] : *values) {
            _attributeValueIds.Add(value, std::move(elements));
        }
    }
}

}  // namespace qzr::attributes
