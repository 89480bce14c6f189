#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/custom/CodeList.h"
#include "attributes/custom/LinkedCodeListStore.h"
#include "core/messages/Event.h"
#include "core/time/DateTime.h"
#include "model/files/AttributeSource.h"
#include "model/ids/ElementIdentifier.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

using model::AttributeSource;
using model::elements::ElementIdentifier;

// How the values of a custom attribute come about.
enum class CustomAttributeDataType : std::int32_t {
    Calculation = 0,
    CodeList = 1,
    FreeText = 2,
    Numeric = 3,
    Unknown = 4,
    Color = 5
};

struct CustomAttributeSourceDefinition {
    std::string SourceAttribute{};
    // The key of the values in attribute state workbooks and changesets.
    std::int32_t Id = 0;
    // A query text or the name of a filter group; blank: every element.
    std::string Filter{};
    std::string DefaultValue{};

    friend bool operator==(const CustomAttributeSourceDefinition&,
                           const CustomAttributeSourceDefinition&) = default;
};

struct CustomAttributeDefinition {
    std::string Name{};
    CustomAttributeDataType Mode = CustomAttributeDataType::Unknown;
    model::AttributeSource AttributeSource = model::AttributeSource::Default;
    bool ReadOnly = false;
    std::vector<CustomAttributeSourceDefinition> SourceDefinitions{};
    std::string TargetAttribute{};
    std::string Parameter1{};
    std::string Parameter2{};
    std::string Parameter3{};
    std::string AutoLabeling_Filter{};
    // The resolved list of a code-list attribute.
    std::shared_ptr<const attributes::CodeList> CodeList{};
};

class TempCustomAttributeSetHelper;

// A custom value as set at one moment; never changed once made and shared by reference, so that two
// values are the same only when they are the same instance.
struct ChangedCustomValue {
    std::optional<std::string> CustomValue{};
    // Set since the program started (by the user, or by an integrated changeset line).
    bool IsSessionChange = false;
    // Who set it: only for values loaded from a workbook or a changeset, as they claim.
    std::optional<std::string> User{};
    std::optional<core::DateTime> TimestampUtc{};
};
using ChangedCustomValueRef = std::shared_ptr<const ChangedCustomValue>;

enum class MergeTypes : std::int32_t { Take = 0, Leave = 1, Approved = 2, Conflict = 3, Unchanged = 4 };

// The state of one source value's mapping; `Current` is the custom value in force.
class CustomValueState {
public:
    explicit CustomValueState(ChangedCustomValueRef current) : Current(std::move(current)) {}
    CustomValueState(ChangedCustomValue current)
        : Current(std::make_shared<const ChangedCustomValue>(std::move(current))) {}

    ChangedCustomValueRef Current;
    MergeTypes MergeType = MergeTypes::Unchanged;

    const std::vector<ChangedCustomValueRef>& IncomingChanges() const;
    bool HasIncomingList() const { return _incomingValues.has_value(); }
    std::size_t AddIncomingChange(const ChangedCustomValueRef& change);
    void SelectIncomingValue(const ChangedCustomValueRef& change);
    ChangedCustomValueRef SelectedChangedCustomValue() const;
    void Commit();
    void Rollback();
    void Leave();
    void SetConflicting();
    // "-n.a.-" without incoming values, else "[a;b]".
    std::string OverviewLabel() const;

    // The writes of the mappings.
    void ApplyLocalEdit(const ChangedCustomValueRef& value);
    void ApplyInitialChange(const ChangedCustomValueRef& value);
    void ApplyForcedChange(const ChangedCustomValueRef& value);
    void ApplyMerge(const ChangedCustomValueRef& incoming);

private:
    std::optional<std::vector<ChangedCustomValueRef>> _incomingValues;
    std::int32_t _selectedIncomingValue = -1;
};

// Each current custom value to the source values mapped to it (each source value once).
using ReverseMapping = std::unordered_map<std::string, std::vector<std::string>>;

// One value mapping of a changeable custom attribute: source values of one source attribute mapped to
// the custom values the user gave them.
class IGroupValueToCustomValueMapping {
public:
    virtual ~IGroupValueToCustomValueMapping() = default;
    virtual const CustomAttributeSourceDefinition& SourceDefinition() const = 0;
    // (source value, its state) of every entry.
    virtual std::vector<std::pair<std::string, CustomValueState>> AllMappingEntries() const = 0;
    // Each current custom value to the source values mapped to it (compared exactly).
    virtual ReverseMapping GetDerivedReverseMapping() const = 0;
    // The elements of every source value that the helper's reverse map ties to the custom value
    // (TempCustomAttributeSetHelper::ElementsOf gives the usual answer).
    virtual std::vector<ElementIdentifier> GetElementsByCustomValue(
        const std::string& customValue, const TempCustomAttributeSetHelper& data) const = 0;

    // Every (source value, state) without copying them.
    virtual void ForEachMappingEntry(
        const std::function<void(const std::string&, const CustomValueState&)>& visit) const {
        for (const auto& [sourceValue, state] : AllMappingEntries()) {
            visit(sourceValue, state);
        }
    }
    // Whether the mapping covers the element; the state of a source value, null when it holds none.
    virtual bool IsElementIncluded(const ElementIdentifier&) const { return true; }
    virtual CustomValueState* GetCustomValueState(const std::string&) { return nullptr; }
    // Each value of the helper's source set that the mapping holds, with its current custom value and
    // the elements the mapping covers: what GetElementsByCustomValue gives for every custom value, in one
    // pass over the set. False when the set's values do not name the mapping's source values one to one
    // (then what was visited is to be dropped and the values asked one by one); false by default.
    virtual bool ForEachSourceValueElements(
        const TempCustomAttributeSetHelper&,
        const std::function<void(const std::string& customValue, std::span<const ElementIdentifier>)>&)
        const {
        return false;
    }
};

// A user-defined attribute; the custom attributes subsystem gives the kinds their behaviour.
class ICustomAttribute {
public:
    virtual ~ICustomAttribute() = default;
    virtual const CustomAttributeDefinition& Definition() const = 0;
    // The custom value for the element given the value of one source attribute (none: no source value).
    virtual std::optional<std::string> GetCustomValue(const std::optional<std::string>& sourceValue,
                                                      const ElementIdentifier& element) const = 0;
    // Hands a value of a source attribute to the attribute, which adds it to the source values it knows.
    virtual void RegisterValue(const std::string& sourceValue) {}
    // Sets the custom value of a source-value group; `sender` names who changed it (null: nobody in
    // particular). Read-only kinds throw base::NotSupportedError.
    virtual void SetCustomValue(const void* sender, const std::string& sourceValue,
                                const std::optional<std::string>& customValue,
                                const std::unordered_set<ElementIdentifier>& sourceValueElementGroup,
                                bool notify);
    virtual bool IsReadOnly() const { return true; }
    // Whether the attribute applies to the element.
    virtual bool IsIncluded(const ElementIdentifier&) const { return true; }
    // Whether one mapping covers the whole group.
    virtual bool HasCorrespondingMapping(const std::unordered_set<ElementIdentifier>&) const { return true; }

    // A changeable custom attribute: its value mappings; none for the other kinds.
    virtual const std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>>* AttributeSourceMappings()
        const {
        return nullptr;
    }
    // A calculated custom attribute: calculated value (case-sensitive) to its elements; none otherwise.
    virtual std::optional<std::unordered_map<std::string, std::vector<ElementIdentifier>>>
    GetAttributeValues() const {
        return std::nullopt;
    }
};

// The custom attributes of one source, in the order they were made.
class CustomAttributeStore {
public:
    explicit CustomAttributeStore(AttributeSource source);

    AttributeSource GetAttributeSource() const { return _source; }
    const std::vector<std::shared_ptr<ICustomAttribute>>& GetCustomAttributes() const { return _attributes; }
    // The attribute of the name, any letter case; null when there is none.
    std::shared_ptr<ICustomAttribute> Find(std::string_view name) const;
    // False while a definition workbook of the source loads and while the store is initialised.
    bool IsAvailable() const { return _isAvailable && !_isLoading && _runningDefinitionLoads == 0; }
    void SetIsAvailable(bool value) { _isAvailable = value; }
    void SetIsLoading(bool value) { _isLoading = value; }
    void AddRunningDefinitionLoad(int delta) { _runningDefinitionLoads += delta; }

    // Replaces the definitions and reports it.
    void SetCustomAttributes(std::vector<std::shared_ptr<ICustomAttribute>> attributes);
    // Adds one attribute without reporting; one of the same name (any letter case) is replaced.
    void Add(std::shared_ptr<ICustomAttribute> attribute);
    void Clear() { _attributes.clear(); }

    // Rebuilds the map from source attribute name (any letter case) to the custom attributes using it.
    void InitSourceAttributesToCustomAttributes();
    void ReleaseMapping() { _mappingBuilt = false; }
    bool IsSourceAttribute(const std::string& attributeName);
    // The custom attributes that read the model attribute (any letter case), in the store's order.
    std::vector<ICustomAttribute*> SourceAttributeToCustomAttributes(const std::string& attributeName);
    // Rebuilds the map, then hands the value to every custom attribute with that source attribute.
    void Register(const std::string& attributeName, const std::optional<std::string>& value);
    // The source attribute of every source definition (with repeats; none for calculations).
    std::vector<std::string> GetSourceDependencies() const;
    std::unordered_set<std::int32_t> GetUsedIds() const;
    // The attributes whose code list has a colour.
    std::vector<std::shared_ptr<ICustomAttribute>> CustomAttributesWithColor() const;

    // Raises AttributeValueChanged (the custom attributes subsystem does when a custom value changes).
    void RaiseAttributeValueChanged(const std::string& name, const std::optional<std::string>& value) {
        AttributeValueChanged(name, value);
    }
    void TriggerCustomValueChanged(const std::string& name, const std::optional<std::string>& value) {
        AttributeValueChanged(name, value);
    }

    // The attribute whose values the user edits.
    const std::shared_ptr<ICustomAttribute>& EditedCustomAttribute() const { return _editedCustomAttribute; }
    void SetEditedCustomAttribute(std::shared_ptr<ICustomAttribute> attribute) {
        _editedCustomAttribute = std::move(attribute);
    }
    bool IsEditing() const { return _editedCustomAttribute != nullptr; }
    void ResetEditMode() { _editedCustomAttribute.reset(); }
    bool IsMarked(const ElementIdentifier& element) const {
        return _editedCustomAttribute && _editedCustomAttribute->IsIncluded(element);
    }

    // The definitions in use.
    std::vector<CustomAttributeDefinition> UsedConfiguration;
    // Named filter groups of the definition workbook: their clauses and, once resolved, their elements.
    std::unordered_map<std::string, std::vector<std::optional<std::string>>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        FilterGroupDefinitions;
    std::unordered_map<std::string, std::unordered_set<ElementIdentifier>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        FilterGroupElements;
    // Mail settings; keys ignore letter case.
    std::unordered_map<std::string, std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>
        MetaConfiguration;
    // The linked code lists of the source (shared with the code lists of its definitions).
    std::vector<std::shared_ptr<LinkedCodeListTree>> LinkedCodeListGraphs;
    // The rows that follow changes made in a panel to their linked lists' predecessors.
    attributes::LinkedCodeListStore& GetLinkedCodeListStore() { return _linkedCodeListStore; }

    core::Event<> DefinitionChanged;
    core::Event<const std::string&, const std::optional<std::string>&> AttributeValueChanged;

private:
    AttributeSource _source;
    std::vector<std::shared_ptr<ICustomAttribute>> _attributes;
    std::unordered_map<std::string, std::vector<ICustomAttribute*>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        _sourceAttributesToCustomAttributes;
    bool _mappingBuilt = false;
    bool _isAvailable = true;
    bool _isLoading = false;
    int _runningDefinitionLoads = 0;
    std::shared_ptr<ICustomAttribute> _editedCustomAttribute;
    attributes::LinkedCodeListStore _linkedCodeListStore{*this};
};

// One store per source, made at construction.
class CustomAttributeRepositoryManager {
public:
    // Hands a source's store to that source's attribute key repository, so that custom attribute names take
    // part in attribute lists and queries (the installer gives it; none: the stores stay unregistered).
    using StoreRegistration = std::function<void(AttributeSource, std::shared_ptr<CustomAttributeStore>)>;

    CustomAttributeRepositoryManager();
    // A source outside the enumeration is a base::KeyNotFoundError.
    std::shared_ptr<CustomAttributeStore> operator[](AttributeSource source) const;
    void Replace(AttributeSource source, std::shared_ptr<CustomAttributeStore> store);

    void SetStoreRegistration(StoreRegistration registration) { _registration = std::move(registration); }
    // Makes the source's store when there is none and registers it with the source's key repository.
    void InitDefinition(AttributeSource source);

private:
    std::unordered_map<AttributeSource, std::shared_ptr<CustomAttributeStore>> _stores;
    StoreRegistration _registration;
};

// Every member of the attribute source enumeration, in its order.
inline constexpr AttributeSource AllAttributeSources[] = {AttributeSource::Default,
                                                          AttributeSource::SorviPid};

// Checks a source read from outside; another value is a base::KeyNotFoundError.
void CheckAttributeSource(AttributeSource source);

}  // namespace qzr::attributes
