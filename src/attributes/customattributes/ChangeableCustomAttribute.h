#pragma once

// Changeable custom attributes: every value of a source attribute (a source value) gets a custom value of
// the user's, shared by all elements that carry it. Each source definition has two mappings of source
// values to value states: a static one over the model's attribute set and a dynamic one over the elements
// whose attributes change while the program runs.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"

namespace qzr::attributes {

class IAttributeSet;
class ChangeableAttributeMasterRepository;

// Custom values changed since the last load or export of the attribute state (both sources).
inline std::atomic<bool> CustomAttributeValuesDirty{false};

class BaseGroupValueToCustomValueMapping : public IGroupValueToCustomValueMapping {
public:
    explicit BaseGroupValueToCustomValueMapping(CustomAttributeSourceDefinition sourceDefinition);

    std::int32_t Id() const { return _sourceDefinition.Id; }
    const CustomAttributeSourceDefinition& SourceDefinition() const override { return _sourceDefinition; }
    const ChangedCustomValueRef& DefaultCustomValue() const { return _defaultCustomValue; }

    std::vector<std::pair<std::string, CustomValueState>> AllMappingEntries() const override;
    void ForEachMappingEntry(
        const std::function<void(const std::string&, const CustomValueState&)>& visit) const override;
    std::vector<std::pair<std::string, CustomValueState>> MappingEntriesWithSessionChanges() const;
    ReverseMapping GetDerivedReverseMapping() const override;
    std::vector<ElementIdentifier> GetElementsByCustomValue(
        const std::string& customValue, const TempCustomAttributeSetHelper& data) const override;
    bool ForEachSourceValueElements(
        const TempCustomAttributeSetHelper& data,
        const std::function<void(const std::string&, std::span<const ElementIdentifier>)>& visit)
        const override;
    virtual std::vector<ElementIdentifier> GetElementsBySourceValue(const std::string& sourceValue,
                                                                    const IAttributeSet* sourceSet) const;
    bool TryGetCurrentCustomValue(const std::string& sourceValue, ChangedCustomValueRef& value) const;
    CustomValueState* GetCustomValueState(const std::string& sourceValue) override;
    std::vector<std::string> GetSourceValues(const std::optional<std::string>& customValue) const;
    std::size_t Count() const { return _internalMapping.size(); }

    void SetCustomValue(const std::string& sourceValue, const ChangedCustomValueRef& value);
    void ImportInitialChange(const std::string& sourceValue, const ChangedCustomValueRef& value);
    void ForceSetChange(const std::string& sourceValue, const ChangedCustomValueRef& value);
    void ImportChange(const std::string& sourceValue, const ChangedCustomValueRef& value);
    // One source value back to the default; every one when none is given.
    void SetToDefault(const std::optional<std::string>& sourceValue);

protected:
    // Whether every element of a source value belongs to the mapping, without asking each.
    virtual bool IncludesEveryElement() const { return false; }

    std::unordered_map<std::string, CustomValueState> _internalMapping;
    ChangedCustomValueRef _defaultCustomValue;

private:
    CustomAttributeSourceDefinition _sourceDefinition;
};

// The values of the model's attribute set of the source attribute, optionally narrowed to the elements of
// a filter.
class StaticGroupValueToCustomValueMapping final : public BaseGroupValueToCustomValueMapping {
public:
    StaticGroupValueToCustomValueMapping(
        CustomAttributeSourceDefinition sourceDefinition,
        std::optional<std::unordered_set<ElementIdentifier>> relevantElements,
        const IAttributeSet* sourceAttributeSet);
    bool IsElementIncluded(const ElementIdentifier& element) const override;
    std::vector<ElementIdentifier> GetElementsBySourceValue(const std::string& sourceValue,
                                                            const IAttributeSet* sourceSet) const override;

protected:
    bool IncludesEveryElement() const override { return !_relevantElements; }

private:
    std::optional<std::unordered_set<ElementIdentifier>> _relevantElements;
};

// Source values met on elements whose attributes change at run time; learnt one by one.
class DynamicGroupValueToCustomValueMapping final : public BaseGroupValueToCustomValueMapping {
public:
    DynamicGroupValueToCustomValueMapping(CustomAttributeSourceDefinition sourceDefinition,
                                          ChangeableAttributeMasterRepository* dataSource,
                                          CustomAttributeStore* store);
    void RegisterSourceValue(const std::string& sourceValue);
    bool IsElementIncluded(const ElementIdentifier& element) const override;

private:
    ChangeableAttributeMasterRepository* _dataSource;
    CustomAttributeStore* _customAttributeStore;
};

// The user-editable custom attribute.
class ChangeableCustomAttribute final : public ICustomAttribute,
                                        public std::enable_shared_from_this<ChangeableCustomAttribute> {
public:
    ChangeableCustomAttribute(CustomAttributeDefinition definition,
                              std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>> mappings,
                              CustomAttributeStore* store);

    const CustomAttributeDefinition& Definition() const override { return _definition; }
    const std::string& Key() const { return _definition.Name; }
    std::vector<std::string> SourceKeys() const;
    bool IsReadOnly() const override { return false; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& sourceValue,
                                              const ElementIdentifier& element) const override;
    void SetCustomValue(const void* sender, const std::string& sourceValue,
                        const std::optional<std::string>& customValue,
                        const std::unordered_set<ElementIdentifier>& sourceValueElementGroup,
                        bool notify) override;
    void RegisterValue(const std::string& sourceValue) override;
    void SetToDefault(const std::optional<std::string>& sourceValue);
    void NotifyForBulkChanges(const void* sender);
    bool IsIncluded(const ElementIdentifier& element) const override;
    bool HasCorrespondingMapping(const std::unordered_set<ElementIdentifier>& group) const override;
    std::vector<std::string> GetSourceValues(const std::optional<std::string>& customValue) const;

    const std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>>* AttributeSourceMappings()
        const override {
        return &_interfaceMappings;
    }
    const std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>>& Mappings() const {
        return _mappings;
    }

    // (attribute, sender, source value, custom value); no source and no custom value: many changed.
    core::Event<ChangeableCustomAttribute&, const void*, const std::optional<std::string>&,
                const std::optional<std::string>&>
        OnCustomValueChanged;

private:
    CustomAttributeDefinition _definition;
    std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>> _mappings;
    std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>> _interfaceMappings;
    CustomAttributeStore* _store;
};

}  // namespace qzr::attributes
