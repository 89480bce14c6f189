/*
 * Finds the elements of a mapped custom value by going back through the source values tied to it.
 * The dictionary fixes its keys when constructed but derives the elements anew on every request,
 * handing each mapping a helper that joins a lazily made reverse map with the source attribute's
 * set. Single lookups and ForEach share AppendElements, which drops an element already met under
 * the same value. ForEachInOnePass walks the source values once per mapping instead, and turns to
 * lookups by key where a mapping declines the pass.
 */
#include "attributes/keys_and_sets/CustomAttributeSet.h"

#include <algorithm>
#include <unordered_map>

#include "base/Errors.h"

namespace qzr::attributes {

TempCustomAttributeSetHelper::TempCustomAttributeSetHelper(
    std::shared_ptr<const IGroupValueToCustomValueMapping> mapping,
    std::shared_ptr<const IAttributeSet> sourceAttributeSet)
    : _mappingReference(std::move(mapping)), _sourceAttributeSet(std::move(sourceAttributeSet)) {
    if (!_mappingReference) {
        throw base::ArgumentNullError("mapping");
    }
}

const ReverseMapping& TempCustomAttributeSetHelper::TmpReverseMap() const {
    // Const callers on several threads get one map between them. If making it throws, the flag
    // stays unset and the next call tries again.
    std::call_once(_reverseMapMade,
                   [this] { _tmpReverseMap = _mappingReference->GetDerivedReverseMapping(); });
    return _tmpReverseMap;
}

ElementList TempCustomAttributeSetHelper::ElementsOf(const std::string& customValue) const {
    ElementList elements;
    const auto& reverse = TmpReverseMap();
    auto it = reverse.find(customValue);
    // A null source set counts as having no elements; only the mapping is mandatory.
    if (it == reverse.end() || !_sourceAttributeSet) {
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
        // Most entries share one value object, the default's: it is looked up again only when it changes.
        const ChangedCustomValue* last = nullptr;
        // Keys are taken even from a mapping whose helper is null, so a value can be a key and
        // still have no elements. Entries Vessel to Tank, Drum to Tank and Beam to Steel leave the
        // keys Tank, Steel, in the order first met.
        mapping->ForEachMappingEntry([this, &last](const std::string&, const CustomValueState& state) {
            if (state.Current.get() == last) {
                return;
            }
            last = state.Current.get();
            const std::string& customValue = state.Current->CustomValue ? *state.Current->CustomValue : "";
            if (!_keySet.contains(customValue)) {
                _keySet.insert(customValue);
                _keys.push_back(customValue);
            }
        });
    }
}

bool DerivedAttributeValueToObjectDictionary::ContainsKey(const AttributeValue& value) const {
    return value && _keySet.contains(*value);
}

bool DerivedAttributeValueToObjectDictionary::TryGetValue(const AttributeValue& value,
                                                          ElementList& elements) const {
    // On false the caller's list is left as it was; on true it is replaced, possibly by an empty
    // one.
    if (!ContainsKey(value)) {
        return false;
    }
    elements = At(value);
    return true;
}

// The elements met so far: in a pass over every value the 3D elements by their index (the marks taken back
// after each value), any other element in a table.
class SeenElements {
public:
    explicit SeenElements(bool byIndex) : _byIndex(byIndex) {}

    bool Insert(const ElementIdentifier& element) {
        // A negative id cannot serve as an index, so such an element goes to the table with the
        // non-3D ones.
        if (_byIndex && element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
            const auto index = static_cast<std::size_t>(element.Id());
            if (index >= _threeD.size()) {
                // Doubling keeps ascending ids from resizing at every step: with 10 marks, index
                // 10 grows the table to 20, while index 50 grows it to 51.
                _threeD.resize(std::max(index + 1, _threeD.size() * 2));
            }
            if (_threeD[index]) {
                return false;
            }
            _threeD[index] = true;
            return true;
        }
        return _others.insert(element).second;
    }
    // Expects the elements for which Insert returned true since the last call, so their indexes
    // are within the table. Taking back just those marks costs the length of one value's list, not
    // of the whole table.
    void Forget(const ElementList& elements) {
        if (_byIndex) {
            for (const auto& element : elements) {
                if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
                    _threeD[static_cast<std::size_t>(element.Id())] = false;
                }
            }
        }
        _others.clear();
    }

private:
    bool _byIndex;
    std::vector<bool> _threeD;
    std::unordered_set<ElementIdentifier> _others;
};

void DerivedAttributeValueToObjectDictionary::AppendElements(const std::string& value, SeenElements& seen,
                                                             ElementList& result) const {
    for (const auto& [mapping, data] : _mappingWithTempData) {
        if (!data) {
            continue;
        }
        for (const auto& element : mapping->GetElementsByCustomValue(value, *data)) {
            if (seen.Insert(element)) {
                result.push_back(element);
            }
        }
    }
}

ElementList DerivedAttributeValueToObjectDictionary::At(const AttributeValue& value) const {
    ElementList result;
    if (!ContainsKey(value)) {
        return result;
    }
    // For a single value the hash table is enough; marks by index could need a table as long as
    // the highest id.
    SeenElements seen(false);
    AppendElements(*value, seen, result);
    return result;
}

std::vector<AttributeValue> DerivedAttributeValueToObjectDictionary::Keys() const {
    return std::vector<AttributeValue>(_keys.begin(), _keys.end());
}

void DerivedAttributeValueToObjectDictionary::ForEach(
    const std::function<void(const AttributeValue&, ElementListView)>& visit) const {
    // One table of the elements met serves every value.
    SeenElements seen(true);
    for (const auto& key : _keys) {
        ElementList elements;
        AppendElements(key, seen, elements);
        // Without this an element that also belongs to a later key would be missing there.
        seen.Forget(elements);
        visit(key, elements);
    }
}

void DerivedAttributeValueToObjectDictionary::ForEachInOnePass(
    const std::function<void(const std::string&, const ElementList&)>& visit) const {
    // The views point into _keys, which stays unchanged after construction.
    std::unordered_map<std::string_view, std::size_t> position;
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        position.emplace(_keys[i], i);
    }
    std::vector<ElementList> elements(_keys.size());
    for (const auto& [mapping, data] : _mappingWithTempData) {
        if (!data) {
            continue;
        }
        // The lengths before this mapping, so that a pass broken off halfway can be undone without
        // losing what earlier mappings added.
        std::vector<std::size_t> before;
        before.reserve(elements.size());
        for (const auto& list : elements) {
            before.push_back(list.size());
        }
        // Most source values share a few custom values, the default's text mostly.
        const std::string* lastValue = nullptr;
        ElementList* last = nullptr;
        const bool passed = mapping->ForEachSourceValueElements(
            *data, [&](const std::string& customValue, ElementListView found) {
                // Compared by address, which relies on one string object keeping its text
                // throughout the pass.
                if (&customValue != lastValue) {
                    const auto at = position.find(customValue);
                    lastValue = &customValue;
                    last = at == position.end() ? nullptr : &elements[at->second];
                }
                if (last != nullptr) {
                    last->insert(last->end(), found.begin(), found.end());
                }
            });
        if (!passed) {
            for (std::size_t i = 0; i < elements.size(); ++i) {
                // With 3 elements from earlier mappings and 2 from the declined pass, the list is
                // cut back to 3 before the looked-up ones are added.
                elements[i].resize(before[i]);
                const auto found = mapping->GetElementsByCustomValue(_keys[i], *data);
                elements[i].insert(elements[i].end(), found.begin(), found.end());
            }
        }
    }
    // Visiting waits until all mappings are through, since several can add to the same value.
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        visit(_keys[i], elements[i]);
    }
}

}  // namespace qzr::attributes
