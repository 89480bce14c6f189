#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "base/Generator.h"
#include "core/messages/Event.h"

namespace qzr::attributes {

// How a search term is matched.
enum class SearchMode : std::int32_t { Standard = 0, UseWildcards = 1, Loose = 2, Compare = 3 };

struct AttributeKeyInfo {
    bool IsModelAttribute = false;
    bool IsChangeableAttribute = false;
    bool IsCustomAttribute = false;
};

using KeyList = std::shared_ptr<const std::vector<std::string>>;
using NameSet = std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

class IAttributeKeyRepository {
public:
    virtual ~IAttributeKeyRepository() = default;
    virtual AttributeSource Source() const = 0;
    virtual const std::shared_ptr<CustomAttributeStore>& GetCustomAttributeStore() const = 0;
    virtual void SetCustomAttributeStore(std::shared_ptr<CustomAttributeStore> store) = 0;
    // Lists handed out are never changed afterwards: a holder keeps a consistent snapshot.
    virtual KeyList AllAttributeKeysList() = 0;
    virtual KeyList RealAttributeKeyList() const = 0;
    virtual KeyList ActiveAttributeKeys() const = 0;
    virtual std::vector<std::string> ChangeableAttributeKeyList() const = 0;
    virtual std::vector<std::string> InactiveAttributeKeys() = 0;
    virtual std::vector<std::string> PriorityAttributeKeys() const = 0;
    virtual std::vector<std::string> NonPriorityAttributeKeys() = 0;
    virtual void SetAvailableAttributes(std::vector<std::string> keys) = 0;
    // Walked lazily; every walk starts afresh.
    virtual base::Generator<std::pair<std::string, std::string>> GetCustomAttributes(
        ElementIdentifier element, const AttributeValues& values) const = 0;
    virtual bool IsCustomAttribute(const std::string& name) const = 0;
    virtual AttributeKeyInfo GetAttributeKeyInfo(const std::string& name) = 0;
    virtual std::vector<std::string> ExcludeInvalidActiveAttributes(
        const std::vector<std::string>& names) = 0;
    virtual void SetAttributeKeys(const std::vector<std::string>& names) = 0;
    virtual void SetPriorityAttributes(const std::vector<std::string>& names) = 0;
    virtual NameSet ExcludedSearchAttributes(const std::vector<std::string>& searchAttributeKeys,
                                             SearchMode mode) const = 0;

    core::Event<IAttributeKeyRepository&> AttributeKeysChanged;
};

// The attribute keys of one source: real keys of the package, custom, changeable, active (the levels of
// the model hierarchy) and priority keys. Main thread only.
class AttributeKeyRepository final : public IAttributeKeyRepository {
public:
    AttributeKeyRepository(AttributeSource source, ChangeableAttributeMasterRepository& changeableAttributes);

    AttributeSource Source() const override { return _source; }
    const std::shared_ptr<CustomAttributeStore>& GetCustomAttributeStore() const override {
        return _customAttributeStore;
    }
    void SetCustomAttributeStore(std::shared_ptr<CustomAttributeStore> store) override;
    KeyList AllAttributeKeysList() override;
    KeyList RealAttributeKeyList() const override { return _realAttributes; }
    KeyList ActiveAttributeKeys() const override { return _activeAttributeKeys; }
    std::vector<std::string> ChangeableAttributeKeyList() const override;
    std::vector<std::string> InactiveAttributeKeys() override;
    std::vector<std::string> PriorityAttributeKeys() const override;
    std::vector<std::string> NonPriorityAttributeKeys() override;
    void SetAvailableAttributes(std::vector<std::string> keys) override;
    base::Generator<std::pair<std::string, std::string>> GetCustomAttributes(
        ElementIdentifier element, const AttributeValues& values) const override;
    bool IsCustomAttribute(const std::string& name) const override;
    AttributeKeyInfo GetAttributeKeyInfo(const std::string& name) override;
    std::vector<std::string> ExcludeInvalidActiveAttributes(const std::vector<std::string>& names) override;
    void SetAttributeKeys(const std::vector<std::string>& names) override;
    void SetPriorityAttributes(const std::vector<std::string>& names) override;
    NameSet ExcludedSearchAttributes(const std::vector<std::string>& searchAttributeKeys,
                                     SearchMode mode) const override;

    // Sorted as the key lists are shown: letters compared ignoring case first; equal keys keep their order.
    static void SortKeys(std::vector<std::string>& keys);

private:
    void Listen(CustomAttributeStore& store);

    ChangeableAttributeMasterRepository& _changeableAttributeMasterRepository;
    std::shared_ptr<CustomAttributeStore> _customAttributeStore;
    core::ScopedSubscription<> _definitionChanged;
    KeyList _realAttributes = std::make_shared<const std::vector<std::string>>();
    KeyList _allAttributes;
    NameSet _realAttributeSet;
    KeyList _activeAttributeKeys = std::make_shared<const std::vector<std::string>>();
    std::optional<std::vector<std::string>> _priorityAttributeKeys;
    AttributeSource _source;
};

// One key repository per source.
// The model attribute sets of one package read whole from its files, each parsed once: a query that asks
// for the same attribute again takes the set from here. The few used last are kept; main thread only.
class ParsedAttributeSets {
public:
    // Null when the set is not kept.
    std::shared_ptr<IAttributeSet> Find(AttributeSource source, const std::string& name);
    void Keep(AttributeSource source, const std::string& name, std::shared_ptr<IAttributeSet> set);

private:
    // Enough for a query of a few conditions and a colouring beside it: a set of a large package holds
    // tens of megabytes.
    static constexpr std::size_t kKept = 6;
    struct Entry {
        AttributeSource Source;
        std::string Name;
        std::shared_ptr<IAttributeSet> Set;
    };
    std::vector<Entry> _entries;  // the one used last first
};

class AttributeKeyManager {
public:
    explicit AttributeKeyManager(const ChangeableAttributeMasterRepositoryManager& changeableAttributes);
    // A source outside the enumeration is a base::KeyNotFoundError.
    IAttributeKeyRepository& operator[](AttributeSource source) const;
    // The parsed sets of the package whose keys these are.
    ParsedAttributeSets& ParsedSets() const { return *_parsedSets; }

private:
    std::unordered_map<AttributeSource, std::unique_ptr<IAttributeKeyRepository>> _repositories;
    std::unique_ptr<ParsedAttributeSets> _parsedSets = std::make_unique<ParsedAttributeSets>();
};

}  // namespace qzr::attributes
