#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/sets/AttributeSet.h"
#include "core/collections/OrderedMap.h"

namespace qzr::attributes {

// Element to its attributes, in the order the elements were entered.
using LookupResult = core::OrderedMap<ElementIdentifier, AttributeValues>;

// A snapshot set built from element stores (values compared ignoring case).
class ChangeableAttributeSet final : public IAttributeSet {
public:
    explicit ChangeableAttributeSet(std::string key) : _key(std::move(key)) {}
    const std::string& Key() const override { return _key; }
    const IAttributeValueMap& AttributeValueIds() const override { return _attributeValueIds; }
    AttributeValueDictionary& Values() { return _attributeValueIds; }

private:
    std::string _key;
    AttributeValueDictionary _attributeValueIds{true};
};

// A read-only view over several attribute sets of one name; every answer is computed from them when
// asked. An element under the value in two underlying sets appears twice.
class AttributeSetMerger final : public IAttributeValueMap {
public:
    explicit AttributeSetMerger(std::vector<std::shared_ptr<const IAttributeSet>> attributeSets)
        : _attributeSets(std::move(attributeSets)) {}
    bool ContainsKey(const AttributeValue& value) const override;
    bool TryGetValue(const AttributeValue& value, ElementList& elements) const override;
    ElementList At(const AttributeValue& value) const override;
    // Compared exactly across the underlying sets.
    std::vector<AttributeValue> Keys() const override;
    std::size_t Count() const override { return Keys().size(); }
    void ForEach(const std::function<void(const AttributeValue&, ElementListView)>& visit) const override;

private:
    std::vector<std::shared_ptr<const IAttributeSet>> _attributeSets;
};

class MergedAttributeSet final : public IAttributeSet {
public:
    MergedAttributeSet(std::string key, std::vector<std::shared_ptr<const IAttributeSet>> attributeSets);
    const std::string& Key() const override { return _key; }
    const IAttributeValueMap& AttributeValueIds() const override { return _attributeValueIds; }

private:
    std::string _key;
    AttributeSetMerger _attributeValueIds;
};

class IChangeableAttributeRepository {
public:
    virtual ~IChangeableAttributeRepository() = default;
    virtual AttributeValues GetAttributeLookupGroup(const ElementIdentifier& element) const = 0;
    virtual LookupResult GetAttributeLookupGroup() const = 0;
    virtual std::vector<std::shared_ptr<IAttributeSet>> GetAttributeSets() const = 0;
    virtual std::shared_ptr<IAttributeSet> GetAttributeSet(const std::string& attributeName) const = 0;
    // Clauses: none passes every registered element; an empty list passes none.
    virtual bool ContainsFilteredElement(const ElementIdentifier& element,
                                         const std::vector<std::string>* filterClauses) const = 0;
    virtual void RegisterCustomValue(const std::string& attributeName,
                                     const std::optional<std::string>& value) = 0;
};

// The element stores of one kind of element. Every answer is rebuilt from the stores. Main thread only:
// work on other threads takes what it needs here before it starts.
class ChangeableAttributeRepository final : public IChangeableAttributeRepository {
public:
    explicit ChangeableAttributeRepository(std::shared_ptr<CustomAttributeStore> customAttributeStore);

    AttributeSource GetAttributeSource() const { return _customAttributeStore->GetAttributeSource(); }
    CustomAttributeStore& GetCustomAttributeStore() { return *_customAttributeStore; }
    const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>& AttributeKeys()
        const;

    void Register(IElementAttributeProvider& store);
    void RegisterValues(IElementAttributeProvider& store);
    void RegisterAttributeKey(const std::string& name);
    // Adds a name without the custom attribute re-initialisation.
    void AddAttributeKey(const std::string& name);
    // The keys are gathered again from the remaining stores when they are next needed, so that taking
    // many stores away (a sheet closing) costs once, not once per store.
    void Unregister(IElementAttributeProvider& store);
    void RecalculateAttributeKeys();
    bool ContainsElement(const ElementIdentifier& element) const { return _values.contains(element); }
    IElementAttributeProvider* GetElement(const ElementIdentifier& element) const;
    bool TryGetAttributeProvider(const ElementIdentifier& element, const std::string& attributeName,
                                 IAttributeValueProvider*& provider) const;
    void Set(const ElementIdentifier& element, const std::string& attributeName,
             const std::optional<std::string>& value);
    void RegisterCustomValue(const std::string& attributeName,
                             const std::optional<std::string>& value) override;
    void TriggerAttributeValueChange(const std::string& attributeName,
                                     const std::optional<std::string>& value) {
        AttributeValueChanged(attributeName, value);
    }

    AttributeValues GetAttributeLookupGroup(const ElementIdentifier& element) const override;
    LookupResult GetAttributeLookupGroup() const override;
    std::vector<std::shared_ptr<IAttributeSet>> GetAttributeSets() const override;
    std::shared_ptr<IAttributeSet> GetAttributeSet(const std::string& attributeName) const override;
    bool ContainsFilteredElement(const ElementIdentifier& element,
                                 const std::vector<std::string>* filterClauses) const override;

    core::Event<const std::string&, const std::optional<std::string>&> AttributeValueChanged;

private:
    // Gathers the keys again when a store was taken away since they were last gathered.
    void UpdateStaleAttributeKeys() const;

    std::shared_ptr<CustomAttributeStore> _customAttributeStore;
    core::OrderedMap<ElementIdentifier, IElementAttributeProvider*> _values;
    mutable std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> _attributeKeys;
    mutable bool _attributeKeysStale = false;
};

// The changeable attribute repositories of one source, in registration order; never removed.
class ChangeableAttributeMasterRepository {
public:
    void Register(std::shared_ptr<ChangeableAttributeRepository> repository);
    const std::vector<std::shared_ptr<ChangeableAttributeRepository>>& Repositories() const {
        return _repositories;
    }
    // The union of the names of every repository (any letter case, first spelling kept).
    std::vector<std::string> AttributeKeys() const;
    // One repository: its set or none; otherwise a merged set over the sets the repositories have.
    std::shared_ptr<IAttributeSet> GetAttributeSet(const std::string& attributeName) const;

    core::Event<const std::string&, const std::optional<std::string>&> AttributeValueChanged;

private:
    std::vector<std::shared_ptr<ChangeableAttributeRepository>> _repositories;
    std::vector<core::ScopedSubscription<const std::string&, const std::optional<std::string>&>> _forwarding;
};

// One master repository per source, made at construction.
class ChangeableAttributeMasterRepositoryManager {
public:
    ChangeableAttributeMasterRepositoryManager();
    // A source outside the enumeration is a base::KeyNotFoundError.
    ChangeableAttributeMasterRepository& operator[](AttributeSource source) const;

private:
    std::unordered_map<AttributeSource, std::unique_ptr<ChangeableAttributeMasterRepository>> _store;
};

}  // namespace qzr::attributes
