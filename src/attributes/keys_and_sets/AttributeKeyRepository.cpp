/*
 * Keeps the attribute keys of each source and answers which of them are real, custom, changeable,
 * active or priority keys. The combined list of real and custom keys is built on demand and
 * cached; new real keys, another custom attribute store or a changed definition drop the cache.
 * The active and priority lists are filtered through that combined list when they are set, so the
 * available keys have to be set before them. Names are compared ignoring letter case. A small
 * cache of parsed attribute sets and the manager that owns one repository per source complete it.
 */
#include "attributes/keys_and_sets/AttributeKeyRepository.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/text/SearchRegex.h"

namespace qzr::attributes {

// The changeable attributes are held by reference and must outlive this repository.
AttributeKeyRepository::AttributeKeyRepository(AttributeSource source,
                                               ChangeableAttributeMasterRepository& changeableAttributes)
    : _changeableAttributeMasterRepository(changeableAttributes),
      _customAttributeStore(std::make_shared<CustomAttributeStore>(source)),
      _source(source) {
    Listen(*_customAttributeStore);
}

// Assigning the member replaces the earlier subscription, so one store at a time is listened to.
// The handler just drops the cached list; the next call of AllAttributeKeysList builds it again.
void AttributeKeyRepository::Listen(CustomAttributeStore& store) {
    _definitionChanged =
        core::ScopedSubscription<>(store.DefinitionChanged, [this] { _allAttributes.reset(); });
}

void AttributeKeyRepository::SetCustomAttributeStore(std::shared_ptr<CustomAttributeStore> store) {
    if (!store) {
        throw base::ArgumentNullError("value");
    }
    // The old store's subscription ends while that store still exists.
    Listen(*store);
    _customAttributeStore = std::move(store);
    _allAttributes.reset();
}

void AttributeKeyRepository::SortKeys(std::vector<std::string>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        // Names that differ only in case are ordered by their first differing byte, the larger one
        // first: "tag" comes before "Tag" because 't' is 116 and 'T' is 84. Identical names return
        // false, as a sort comparison must.
        const int folded = core::Utf8::CompareIgnoreCase(a, b);
        if (folded != 0) {
            return folded < 0;
        }
        // Same letters: lower case first, as text is ordered for people.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i]) {
                return a[i] > b[i];
            }
        }
        return false;
    });
}

KeyList AttributeKeyRepository::AllAttributeKeysList() {
    if (_allAttributes) {
        return _allAttributes;
    }
    std::vector<std::string> keys;
    NameSet seen;
    // Real keys go in first, so their spelling wins: with a real key "Type" and a custom attribute
    // "TYPE" the list holds just "Type".
    for (const auto& key : *_realAttributes) {
        if (seen.insert(key).second) {
            keys.push_back(key);
        }
    }
    for (const auto& attribute : _customAttributeStore->GetCustomAttributes()) {
        const auto& name = attribute->Definition().Name;
        if (seen.insert(name).second) {
            keys.push_back(name);
        }
    }
    SortKeys(keys);
    // A new list is made each time instead of changing the old one, which callers may still hold.
    _allAttributes = std::make_shared<const std::vector<std::string>>(std::move(keys));
    return _allAttributes;
}

std::vector<std::string> AttributeKeyRepository::ChangeableAttributeKeyList() const {
    return _changeableAttributeMasterRepository.AttributeKeys();
}

namespace {
// The keys of `all`, in their order, that are not in `left`, ignoring letter case.
std::vector<std::string> Without(const std::vector<std::string>& all, const std::vector<std::string>& left) {
    NameSet out(left.begin(), left.end());
    std::vector<std::string> result;
    for (const auto& key : all) {
        if (!out.contains(key)) {
            result.push_back(key);
        }
    }
    return result;
}
}  // namespace

std::vector<std::string> AttributeKeyRepository::InactiveAttributeKeys() {
    return Without(*AllAttributeKeysList(), *_activeAttributeKeys);
}

std::vector<std::string> AttributeKeyRepository::PriorityAttributeKeys() const {
    // Until priority keys are set this is an empty list, and NonPriorityAttributeKeys then returns
    // all keys.
    return _priorityAttributeKeys.value_or(std::vector<std::string>{});
}

std::vector<std::string> AttributeKeyRepository::NonPriorityAttributeKeys() {
    return Without(*AllAttributeKeysList(), PriorityAttributeKeys());
}

void AttributeKeyRepository::SetAvailableAttributes(std::vector<std::string> keys) {
    // The set has to be filled before the next line moves the keys away.
    _realAttributeSet = NameSet(keys.begin(), keys.end());
    _realAttributes = std::make_shared<const std::vector<std::string>>(std::move(keys));
    _allAttributes.reset();
}

// One pair for each source definition that yields a value, so an attribute with several sources
// can appear more than once. The values are held by reference and must live until the walk ends;
// the local store pointer keeps the store alive even if it is replaced meanwhile.
base::Generator<std::pair<std::string, std::string>> AttributeKeyRepository::GetCustomAttributes(
    ElementIdentifier element, const AttributeValues& values) const {
    // The store and the values are read while the caller walks the sequence.
    const auto store = _customAttributeStore;
    for (const auto& attribute : store->GetCustomAttributes()) {
        const auto& definition = attribute->Definition();
        for (const auto& source : definition.SourceDefinitions) {
            std::optional<std::string> value;
            // A blank source attribute means there is no source value to look up, so the attribute
            // is asked by the element alone.
            if (core::Utf8::Trim(source.SourceAttribute).empty()) {
                value = attribute->GetCustomValue(std::nullopt, element);
            } else {
                auto found = values.find(source.SourceAttribute);
                // The element lacks this source attribute. With sources Type and Area and values
                // for Type only, Area is passed over and adds no pair.
                if (found == values.end()) {
                    continue;
                }
                value = attribute->GetCustomValue(found->second, element);
            }
            if (value) {
                co_yield std::pair<std::string, std::string>(definition.Name, *value);
            }
        }
    }
}

bool AttributeKeyRepository::IsCustomAttribute(const std::string& name) const {
    for (const auto& attribute : _customAttributeStore->GetCustomAttributes()) {
        if (core::Utf8::EqualsIgnoreCase(attribute->Definition().Name, name)) {
            return true;
        }
    }
    return false;
}

// Changeable is independent of the other two flags. A name that is both a real and a custom key is
// reported as a model attribute only, and an unknown name leaves all three flags false.
AttributeKeyInfo AttributeKeyRepository::GetAttributeKeyInfo(const std::string& name) {
    AttributeKeyInfo info;
    for (const auto& key : ChangeableAttributeKeyList()) {
        if (core::Utf8::EqualsIgnoreCase(key, name)) {
            info.IsChangeableAttribute = true;
            break;
        }
    }
    info.IsModelAttribute = _realAttributeSet.contains(name);
    if (!info.IsModelAttribute) {
        info.IsCustomAttribute = IsCustomAttribute(name);
    }
    return info;
}

std::vector<std::string> AttributeKeyRepository::ExcludeInvalidActiveAttributes(
    const std::vector<std::string>& names) {
    const auto all = AllAttributeKeysList();
    const NameSet known(all->begin(), all->end());
    NameSet taken;
    std::vector<std::string> result;
    for (const auto& name : names) {
        // The result keeps the order and the spelling of the input: with a known key "Tag", the
        // names "tag", "Other", "TAG" give just "tag" if "Other" is unknown.
        if (known.contains(name) && taken.insert(name).second) {
            result.push_back(name);
        }
    }
    return result;
}

void AttributeKeyRepository::SetAttributeKeys(const std::vector<std::string>& names) {
    _activeAttributeKeys =
        std::make_shared<const std::vector<std::string>>(ExcludeInvalidActiveAttributes(names));
    // Raised after the new list is in place, so that listeners reading ActiveAttributeKeys see it.
    AttributeKeysChanged(*this);
}

void AttributeKeyRepository::SetPriorityAttributes(const std::vector<std::string>& names) {
    _priorityAttributeKeys = ExcludeInvalidActiveAttributes(names);
}

NameSet AttributeKeyRepository::ExcludedSearchAttributes(const std::vector<std::string>& searchAttributeKeys,
                                                         SearchMode mode) const {
    // Checked before the mode, so an unsupported source throws in every search mode, not just in
    // the loose one.
    if (_source != AttributeSource::Default && _source != AttributeSource::SorviPid) {
        throw base::NotSupportedError("The attribute source has no excluded search attributes");
    }
    if (mode != SearchMode::Loose) {
        return {};
    }
    if (_source == AttributeSource::Default) {
        return {"Uid", "OID", "Linkage"};
    }
    // Static, so the expression is built on first use and then shared by later calls.
    static const shared::SearchRegex identifiers("^.*_sp_.*id$|^.*_ConnectedItemID$|^SP_ID$");
    NameSet excluded;
    for (const auto& key : searchAttributeKeys) {
        if (identifiers.IsMatch(key)) {
            excluded.insert(key);
        }
    }
    return excluded;
}

std::shared_ptr<IAttributeSet> ParsedAttributeSets::Find(AttributeSource source, const std::string& name) {
    for (auto at = _entries.begin(); at != _entries.end(); ++at) {
        if (at->Source == source && core::Utf8::EqualsIgnoreCase(at->Name, name)) {
            // Moves the hit to the front and shifts those before it back by one: A, B, C becomes
            // C, A, B when C is found. Afterwards `at` no longer points to the hit, hence the
            // front entry is returned.
            std::rotate(_entries.begin(), at, at + 1);
            return _entries.front().Set;
        }
    }
    return nullptr;
}

void ParsedAttributeSets::Keep(AttributeSource source, const std::string& name,
                               std::shared_ptr<IAttributeSet> set) {
    // An earlier entry for the same attribute goes first, so a name is held once per source and
    // the new set replaces the old.
    std::erase_if(_entries, [&](const Entry& entry) {
        return entry.Source == source && core::Utf8::EqualsIgnoreCase(entry.Name, name);
    });
    _entries.insert(_entries.begin(), Entry{source, name, std::move(set)});
    if (_entries.size() > kKept) {
        // Cuts off the entry whose last use is longest ago; a seventh set pushes out the sixth in
        // line. A caller that still shares the dropped set keeps it alive.
        _entries.resize(kKept);
    }
}

AttributeKeyManager::AttributeKeyManager(
    const ChangeableAttributeMasterRepositoryManager& changeableAttributes) {
    // Every listed source gets its repository here, which the lookup in operator[] relies on.
    for (auto source : AllAttributeSources) {
        _repositories[source] =
            std::make_unique<AttributeKeyRepository>(source, changeableAttributes[source]);
    }
}

IAttributeKeyRepository& AttributeKeyManager::operator[](AttributeSource source) const {
    // Turns away a source outside the enumeration before the map is asked. The returned reference
    // is valid as long as this manager lives.
    CheckAttributeSource(source);
    return *_repositories.at(source);
}

}  // namespace qzr::attributes
