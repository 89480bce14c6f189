/*
 * Holds the custom value that stands for each source value of an attribute, and lets callers read,
 * edit, import and reset it. ChangeableCustomAttribute works through a list of mappings, each a
 * table from source value to CustomValueState with a test of which elements it covers. A static
 * mapping fills its table from a source set on construction; a dynamic one starts empty and gains
 * entries through RegisterSourceValue. Edits and imports reach only source values already in the
 * table, so registration has to come first. Unless asked to stay silent, an edit ends by telling
 * the attribute's followers and the store.
 */
#include "attributes/customattributes/ChangeableCustomAttribute.h"

#include <algorithm>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/CustomAttributeSet.h"
#include "attributes/sets/AttributeSet.h"

namespace qzr::attributes {

namespace {

// Returned by reference so that the conditional expressions below can choose between it and a held
// custom value without copying a string.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// The one object made here is shared by all entries of a mapping that still have their default, so
// it must not be changed in place. An edit supplies an object of its own.
ChangedCustomValueRef MakeDefault(const CustomAttributeSourceDefinition& definition) {
    auto value = std::make_shared<ChangedCustomValue>();
    value->CustomValue = definition.DefaultValue;
    return value;
}

}  // namespace

// The default must be built before `sourceDefinition` is moved from. Members are initialised in
// the order of their declaration, whatever the order written here, so _defaultCustomValue has to
// be declared before _sourceDefinition.
BaseGroupValueToCustomValueMapping::BaseGroupValueToCustomValueMapping(
    CustomAttributeSourceDefinition sourceDefinition)
    : _defaultCustomValue(MakeDefault(sourceDefinition)), _sourceDefinition(std::move(sourceDefinition)) {}

std::vector<std::pair<std::string, CustomValueState>> BaseGroupValueToCustomValueMapping::AllMappingEntries()
    const {
    std::vector<std::pair<std::string, CustomValueState>> entries;
    entries.reserve(_internalMapping.size());
    for (const auto& [sourceValue, state] : _internalMapping) {
        entries.emplace_back(sourceValue, state);
    }
    return entries;
}

// Visits the entries in place, without the copies that AllMappingEntries makes. The visitor must
// not add entries to this mapping, as that could invalidate the loop's iterator.
void BaseGroupValueToCustomValueMapping::ForEachMappingEntry(
    const std::function<void(const std::string&, const CustomValueState&)>& visit) const {
    for (const auto& [sourceValue, state] : _internalMapping) {
        visit(sourceValue, state);
    }
}

// Selects by the flag on the current value, which ChangeableCustomAttribute::SetCustomValue sets
// on each value it makes.
std::vector<std::pair<std::string, CustomValueState>>
BaseGroupValueToCustomValueMapping::MappingEntriesWithSessionChanges() const {
    std::vector<std::pair<std::string, CustomValueState>> entries;
    for (const auto& [sourceValue, state] : _internalMapping) {
        if (state.Current->IsSessionChange) {
            entries.emplace_back(sourceValue, state);
        }
    }
    return entries;
}

// Turns the table round, from custom value to the source values that have it. An unset custom
// value is filed under the empty string: A and B with "x" and C unset give "x" with A and B, and
// "" with C.
ReverseMapping BaseGroupValueToCustomValueMapping::GetDerivedReverseMapping() const {
    // The entries' source values are distinct already; most map to few custom values, so the value met
    // last is looked up again only when it changes.
    ReverseMapping reverse;
    // Both point into `reverse` and are set again right after each try_emplace, the only call that
    // can move its entries. `last` is null until the first entry, and is tested first so that
    // `lastValue` is not dereferenced then.
    std::vector<std::string>* last = nullptr;
    const std::string* lastValue = nullptr;
    for (const auto& [sourceValue, state] : _internalMapping) {
        const std::string& customValue = state.Current->CustomValue ? *state.Current->CustomValue : Empty();
        if (last == nullptr || *lastValue != customValue) {
            const auto entry = reverse.try_emplace(customValue).first;
            last = &entry->second;
            lastValue = &entry->first;
        }
        last->push_back(sourceValue);
    }
    return reverse;
}

// The value must be in this mapping as well as in the set; one that only the set knows gives an
// empty result. Of the elements found, those the mapping does not cover are dropped.
std::vector<ElementIdentifier> BaseGroupValueToCustomValueMapping::GetElementsBySourceValue(
    const std::string& sourceValue, const IAttributeSet* sourceSet) const {
    std::vector<ElementIdentifier> result;
    if (!_internalMapping.contains(sourceValue) || sourceSet == nullptr) {
        return result;
    }
    ElementList elements;
    if (!sourceSet->AttributeValueIds().TryGetValue(sourceValue, elements)) {
        return result;
    }
    for (const auto& element : elements) {
        if (IsElementIncluded(element)) {
            result.push_back(element);
        }
    }
    return result;
}

// Goes from the custom value to its source values through the helper's reverse map, then to
// elements through the helper's source set. If "x" stands for A and B, the result is the included
// elements of A followed by those of B.
std::vector<ElementIdentifier> BaseGroupValueToCustomValueMapping::GetElementsByCustomValue(
    const std::string& customValue, const TempCustomAttributeSetHelper& data) const {
    std::vector<ElementIdentifier> result;
    const auto it = data.TmpReverseMap().find(customValue);
    if (it == data.TmpReverseMap().end()) {
        return result;
    }
    for (const auto& sourceValue : it->second) {
        auto part = GetElementsBySourceValue(sourceValue, data.SourceAttributeSet().get());
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

// Walks the set once instead of looking up each source value, and calls `visit` once per entry
// met, so a custom value shared by several source values comes several times. The result says
// whether all entries were met: with three entries of which two are met, it is false, but the two
// visits have been made by then.
bool BaseGroupValueToCustomValueMapping::ForEachSourceValueElements(
    const TempCustomAttributeSetHelper& data,
    const std::function<void(const std::string&, std::span<const ElementIdentifier>)>& visit) const {
    const IAttributeSet* set = data.SourceAttributeSet().get();
    // Without a set there are no elements to visit, so nothing is missing and the result is true.
    // GetElementsBySourceValue likewise finds nothing then.
    if (set == nullptr) {
        return true;
    }
    // The set holds each value once in any letter case; when every source value is met exactly, each is
    // the one a lookup of it would find.
    std::size_t met = 0;
    const bool everyElement = IncludesEveryElement();
    std::vector<ElementIdentifier> included;
    set->AttributeValueIds().ForEach([&](const AttributeValue& value, ElementListView elements) {
        if (!value) {
            return;
        }
        const auto it = _internalMapping.find(*value);
        if (it == _internalMapping.end()) {
            return;
        }
        ++met;
        const std::string& customValue =
            it->second.Current->CustomValue ? *it->second.Current->CustomValue : Empty();
        // When the mapping covers every element, the set's own list is passed on without a copy or
        // a test per element.
        if (everyElement) {
            visit(customValue, elements.Span());
            return;
        }
        // The buffer is reused for the next value, so the span given to the visitor holds only
        // during the call, and a visitor that keeps elements must copy them. The span can be empty
        // when none of the value's elements is included.
        included.clear();
        for (const auto& element : elements) {
            if (IsElementIncluded(element)) {
                included.push_back(element);
            }
        }
        visit(customValue, included);
    });
    return met == _internalMapping.size();
}

// A miss also clears `value`, so that a result left from an earlier call cannot be taken for this
// one.
bool BaseGroupValueToCustomValueMapping::TryGetCurrentCustomValue(const std::string& sourceValue,
                                                                  ChangedCustomValueRef& value) const {
    const auto it = _internalMapping.find(sourceValue);
    if (it == _internalMapping.end()) {
        value = nullptr;
        return false;
    }
    value = it->second.Current;
    return true;
}

// The pointer leads into the table itself, so writing through it changes the entry. The writers
// below all go through here: a change for a source value that has no entry is dropped and does not
// create one.
CustomValueState* BaseGroupValueToCustomValueMapping::GetCustomValueState(const std::string& sourceValue) {
    const auto it = _internalMapping.find(sourceValue);
    return it == _internalMapping.end() ? nullptr : &it->second;
}

// Compares the optionals themselves, so an unset value matches only unset ones. This differs from
// GetDerivedReverseMapping, where unset and empty share a key.
std::vector<std::string> BaseGroupValueToCustomValueMapping::GetSourceValues(
    const std::optional<std::string>& customValue) const {
    std::vector<std::string> values;
    for (const auto& [sourceValue, state] : _internalMapping) {
        if (state.Current->CustomValue == customValue) {
            values.push_back(sourceValue);
        }
    }
    return values;
}

// This and the next three writers differ only in the CustomValueState method that receives the
// value: a local edit, an initial change, a forced change or a merge.
void BaseGroupValueToCustomValueMapping::SetCustomValue(const std::string& sourceValue,
                                                        const ChangedCustomValueRef& value) {
    if (auto* state = GetCustomValueState(sourceValue)) {
        state->ApplyLocalEdit(value);
    }
}

void BaseGroupValueToCustomValueMapping::ImportInitialChange(const std::string& sourceValue,
                                                             const ChangedCustomValueRef& value) {
    if (auto* state = GetCustomValueState(sourceValue)) {
        state->ApplyInitialChange(value);
    }
}

void BaseGroupValueToCustomValueMapping::ForceSetChange(const std::string& sourceValue,
                                                        const ChangedCustomValueRef& value) {
    if (auto* state = GetCustomValueState(sourceValue)) {
        state->ApplyForcedChange(value);
    }
}

void BaseGroupValueToCustomValueMapping::ImportChange(const std::string& sourceValue,
                                                      const ChangedCustomValueRef& value) {
    if (auto* state = GetCustomValueState(sourceValue)) {
        state->ApplyMerge(value);
    }
}

// Without a source value, every entry is reset. The whole state is replaced and not just its
// current value, so nothing the state recorded before survives, while the entry itself stays and
// can be edited again.
void BaseGroupValueToCustomValueMapping::SetToDefault(const std::optional<std::string>& sourceValue) {
    for (auto& [held, state] : _internalMapping) {
        if (!sourceValue || held == *sourceValue) {
            state = CustomValueState(_defaultCustomValue);
        }
    }
}

// No `relevantElements` means that all elements count, whereas an empty set means that none does.
// Without a source set the table stays empty.
StaticGroupValueToCustomValueMapping::StaticGroupValueToCustomValueMapping(
    CustomAttributeSourceDefinition sourceDefinition,
    std::optional<std::unordered_set<ElementIdentifier>> relevantElements,
    const IAttributeSet* sourceAttributeSet)
    : BaseGroupValueToCustomValueMapping(std::move(sourceDefinition)),
      _relevantElements(std::move(relevantElements)) {
    if (sourceAttributeSet == nullptr) {
        return;
    }
    const auto& values = sourceAttributeSet->AttributeValueIds();
    _internalMapping.reserve(values.Count());
    values.ForEach([this](const AttributeValue& value, ElementListView elements) {
        if (!value) {
            return;
        }
        // A source value gets an entry only if at least one of its elements is relevant. With
        // relevant elements {5}, "Pump" on {1, 2} is skipped and "Valve" on {3, 5} is entered. The
        // test relies on _relevantElements, which the initialiser list has already set.
        if (_relevantElements &&
            std::none_of(elements.begin(), elements.end(),
                         [this](const ElementIdentifier& element) { return IsElementIncluded(element); })) {
            return;
        }
        _internalMapping.emplace(*value, CustomValueState(_defaultCustomValue));
    });
}

bool StaticGroupValueToCustomValueMapping::IsElementIncluded(const ElementIdentifier& element) const {
    return !_relevantElements || _relevantElements->contains(element);
}

// Without a list of relevant elements, every element passes the base's filter, so the set's list
// is returned whole and the test per element is saved.
std::vector<ElementIdentifier> StaticGroupValueToCustomValueMapping::GetElementsBySourceValue(
    const std::string& sourceValue, const IAttributeSet* sourceSet) const {
    if (_relevantElements) {
        return BaseGroupValueToCustomValueMapping::GetElementsBySourceValue(sourceValue, sourceSet);
    }
    ElementList elements;
    if (!_internalMapping.contains(sourceValue) || sourceSet == nullptr ||
        !sourceSet->AttributeValueIds().TryGetValue(sourceValue, elements)) {
        return {};
    }
    return elements;
}

DynamicGroupValueToCustomValueMapping::DynamicGroupValueToCustomValueMapping(
    CustomAttributeSourceDefinition sourceDefinition, ChangeableAttributeMasterRepository* dataSource,
    CustomAttributeStore* store)
    : BaseGroupValueToCustomValueMapping(std::move(sourceDefinition)),
      _dataSource(dataSource),
      _customAttributeStore(store) {}

// try_emplace leaves an existing entry alone, so registering a value again does not undo an edit
// of it.
void DynamicGroupValueToCustomValueMapping::RegisterSourceValue(const std::string& sourceValue) {
    _internalMapping.try_emplace(sourceValue, CustomValueState(_defaultCustomValue));
}

// Without a data source no element is included. Otherwise the filter is worked out anew on each
// call, so a change to the store's group definitions takes effect at once, at the cost of building
// the clauses for each element tested.
bool DynamicGroupValueToCustomValueMapping::IsElementIncluded(const ElementIdentifier& element) const {
    if (_dataSource == nullptr) {
        return false;
    }
    const std::string& filter = SourceDefinition().Filter;
    std::optional<std::vector<std::string>> clauses;
    if (!filter.empty()) {
        clauses.emplace();
        const std::vector<std::optional<std::string>>* group = nullptr;
        if (_customAttributeStore != nullptr) {
            const auto found = _customAttributeStore->FilterGroupDefinitions.find(filter);
            if (found != _customAttributeStore->FilterGroupDefinitions.end()) {
                group = &found->second;
            }
        }
        // A filter that names a group stands for the group's clauses; any other filter text is
        // itself the only clause. If "G" is defined as "a", unset, "b", the clauses are "a" and
        // "b"; if "G" is not defined, the single clause is "G".
        if (group != nullptr) {
            for (const auto& clause : *group) {
                if (clause) {
                    clauses->push_back(*clause);
                }
            }
        } else {
            clauses->push_back(filter);
        }
    }
    // One repository that holds the element is enough. An empty filter is passed as a null
    // pointer, which is distinct from the empty list that a group without set clauses gives.
    for (const auto& repository : _dataSource->Repositories()) {
        if (repository->ContainsFilteredElement(element, clauses ? &*clauses : nullptr)) {
            return true;
        }
    }
    return false;
}

ChangeableCustomAttribute::ChangeableCustomAttribute(
    CustomAttributeDefinition definition,
    std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>> mappings, CustomAttributeStore* store)
    : _definition(std::move(definition)), _mappings(std::move(mappings)), _store(store) {
    // Filled from the member and not from the parameter, which has been moved from by now.
    _interfaceMappings.assign(_mappings.begin(), _mappings.end());
}

std::vector<std::string> ChangeableCustomAttribute::SourceKeys() const {
    std::vector<std::string> keys;
    for (const auto& source : _definition.SourceDefinitions) {
        keys.push_back(source.SourceAttribute);
    }
    return keys;
}

// The first mapping that both knows the source value and includes the element decides, even if its
// custom value is unset. The table lookup comes first because the element test can mean asking the
// repositories, as it does for a dynamic mapping.
std::optional<std::string> ChangeableCustomAttribute::GetCustomValue(
    const std::optional<std::string>& sourceValue, const ElementIdentifier& element) const {
    if (!sourceValue) {
        return std::nullopt;
    }
    for (const auto& mapping : _mappings) {
        ChangedCustomValueRef value;
        if (mapping->TryGetCurrentCustomValue(*sourceValue, value) && mapping->IsElementIncluded(element)) {
            return value->CustomValue;
        }
    }
    return std::nullopt;
}

// The group only selects the mappings. The value is stored per source value, so in a selected
// mapping it applies to every included element with that source value, also to those outside the
// group. All mappings share one value object and so the same timestamp.
void ChangeableCustomAttribute::SetCustomValue(const void* sender, const std::string& sourceValue,
                                               const std::optional<std::string>& customValue,
                                               const std::unordered_set<ElementIdentifier>& group,
                                               bool notify) {
    auto value = std::make_shared<ChangedCustomValue>();
    value->CustomValue = customValue;
    value->IsSessionChange = true;
    value->TimestampUtc = core::DateTime::UtcNow();
    const ChangedCustomValueRef shared = value;
    bool touched = false;
    for (const auto& element : group) {
        for (const auto& mapping : _mappings) {
            if (mapping->IsElementIncluded(element)) {
                mapping->SetCustomValue(sourceValue, shared);
                touched = true;
            }
        }
    }
    if (touched) {
        CustomAttributeValuesDirty = true;
    }
    // A caller that makes many edits can pass false for each and call NotifyForBulkChanges once at
    // the end.
    if (!notify) {
        return;
    }
    if (!OnCustomValueChanged.Empty()) {
        OnCustomValueChanged(*this, sender, sourceValue, customValue);
    }
    // The store tells its own listeners whether or not anyone follows this attribute.
    if (_store != nullptr) {
        _store->TriggerCustomValueChanged(_definition.Name, customValue);
    }
}

// All dynamic mappings register the value before anyone is told, so a follower that reads back
// finds it in each of them. The second loop covers static mappings too and raises one event for
// every mapping that knows the value.
void ChangeableCustomAttribute::RegisterValue(const std::string& sourceValue) {
    for (const auto& mapping : _mappings) {
        if (auto* dynamic = dynamic_cast<DynamicGroupValueToCustomValueMapping*>(mapping.get())) {
            dynamic->RegisterSourceValue(sourceValue);
        }
    }
    for (const auto& mapping : _mappings) {
        ChangedCustomValueRef value;
        if (mapping->TryGetCurrentCustomValue(sourceValue, value) && !OnCustomValueChanged.Empty()) {
            OnCustomValueChanged(*this, this, sourceValue, value->CustomValue);
        }
    }
}

// Followers get the source value as passed in, where none means that all were reset, and no custom
// value, so they have to read the new one themselves. The store is not called here.
void ChangeableCustomAttribute::SetToDefault(const std::optional<std::string>& sourceValue) {
    for (const auto& mapping : _mappings) {
        mapping->SetToDefault(sourceValue);
    }
    if (!OnCustomValueChanged.Empty()) {
        OnCustomValueChanged(*this, this, sourceValue, std::nullopt);
    }
}

// Missing source and custom values tell followers that more than one entry may have changed, so
// they should reread instead of updating a single value. The store is called without naming this
// attribute.
void ChangeableCustomAttribute::NotifyForBulkChanges(const void* sender) {
    if (!OnCustomValueChanged.Empty()) {
        OnCustomValueChanged(*this, sender, std::nullopt, std::nullopt);
    }
    if (_store != nullptr) {
        _store->TriggerCustomValueChanged({}, std::nullopt);
    }
}

bool ChangeableCustomAttribute::IsIncluded(const ElementIdentifier& element) const {
    return std::any_of(_mappings.begin(), _mappings.end(),
                       [&element](const auto& mapping) { return mapping->IsElementIncluded(element); });
}

// One mapping has to include the whole group; several that cover it only together do not count. An
// empty group gives true if there is at least one mapping.
bool ChangeableCustomAttribute::HasCorrespondingMapping(
    const std::unordered_set<ElementIdentifier>& group) const {
    return std::any_of(_mappings.begin(), _mappings.end(), [&group](const auto& mapping) {
        return std::all_of(group.begin(), group.end(), [&mapping](const ElementIdentifier& element) {
            return mapping->IsElementIncluded(element);
        });
    });
}

// Joins the results in the order of the mappings without removing duplicates, so a source value
// with this custom value in two mappings is listed twice.
std::vector<std::string> ChangeableCustomAttribute::GetSourceValues(
    const std::optional<std::string>& customValue) const {
    std::vector<std::string> values;
    for (const auto& mapping : _mappings) {
        auto part = mapping->GetSourceValues(customValue);
        values.insert(values.end(), part.begin(), part.end());
    }
    return values;
}

}  // namespace qzr::attributes
