/*
 * Answers questions about attributes by reading the registered element stores each time, so values
 * are not cached here. What is cached is the collection of attribute names: taking a store away
 * marks it stale, and the next call that needs the names gathers them again and re-initialises the
 * custom attributes. Stores are held as plain pointers and must stay alive while registered. Above
 * the single repositories, a master forwards their change events and merges their sets by name,
 * and a manager holds one master per source.
 */
#include "attributes/changeable/ChangeableAttributeRepository.h"

#include <unordered_set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::attributes {

namespace {

// "*" stands for any run of characters and "?" for one; letters compare ignoring case.
bool WildcardMatch(std::string_view text, std::string_view pattern) {
    const std::string upperText = core::Utf8::ToUpperInvariant(text);
    const std::string upperPattern = core::Utf8::ToUpperInvariant(pattern);
    std::size_t t = 0, p = 0, star = std::string::npos, mark = 0;
    while (t < upperText.size()) {
        if (p < upperPattern.size() && (upperPattern[p] == '?' || upperPattern[p] == upperText[t])) {
            ++t;
            ++p;
        } else if (p < upperPattern.size() && upperPattern[p] == '*') {
            star = p++;
            // mark is the text position where the part after the star is tried next; each failed
            // try moves it on by one.
            mark = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so the remaining pattern may hold nothing but stars, each standing for
    // an empty run.
    while (p < upperPattern.size() && upperPattern[p] == '*') {
        ++p;
    }
    return p == upperPattern.size();
}

// Decides between wildcard matching and a plain comparison in ContainsFilteredElement.
bool ContainsPatterns(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

bool AttributeSetMerger::ContainsKey(const AttributeValue& value) const {
    for (const auto& set : _attributeSets) {
        if (set->AttributeValueIds().ContainsKey(value)) {
            return true;
        }
    }
    return false;
}

// Looks before it reads because At throws for an absent value. On a miss, elements is left as it
// was.
bool AttributeSetMerger::TryGetValue(const AttributeValue& value, ElementList& elements) const {
    if (!ContainsKey(value)) {
        return false;
    }
    elements = At(value);
    return true;
}

ElementList AttributeSetMerger::At(const AttributeValue& value) const {
    ElementList result;
    // Tracked apart from the result, since a value can be present with an empty element list, and
    // that must not be reported as a missing key.
    bool found = false;
    ElementList part;
    for (const auto& set : _attributeSets) {
        if (set->AttributeValueIds().TryGetValue(value, part)) {
            result.insert(result.end(), part.begin(), part.end());
            found = true;
        }
    }
    if (!found) {
        throw base::KeyNotFoundError("The given key '" + value.value_or("null") +
                                     "' was not present in the dictionary.");
    }
    return result;
}

std::vector<AttributeValue> AttributeSetMerger::Keys() const {
    std::vector<AttributeValue> keys;
    // The 0 is only the bucket count, needed to reach the hash and equality arguments. Keys come
    // out in the order they are first met.
    std::unordered_set<AttributeValue, AttributeValueHash, AttributeValueEqual> seen(
        0, AttributeValueHash{false}, AttributeValueEqual{false});
    for (const auto& set : _attributeSets) {
        for (auto& key : set->AttributeValueIds().Keys()) {
            // insert copies the key into seen, so the key itself can then be moved into the
            // result.
            if (seen.insert(key).second) {
                keys.push_back(std::move(key));
            }
        }
    }
    return keys;
}

void AttributeSetMerger::ForEach(
    const std::function<void(const AttributeValue&, ElementListView)>& visit) const {
    for (const auto& key : Keys()) {
        // The list from At is a temporary that lives until visit returns; a visitor that keeps the
        // elements must copy them.
        visit(key, At(key));
    }
}

MergedAttributeSet::MergedAttributeSet(std::string key,
                                       std::vector<std::shared_ptr<const IAttributeSet>> attributeSets)
    : _key(std::move(key)), _attributeValueIds(attributeSets) {
    // The sets are copied, not moved, into the merger because their number is read here. Fewer
    // than two is logged but still works: with none, the set simply has no values.
    if (attributeSets.size() < 2) {
        core::Logger().LogWarning(
            "Using a merged attributeset with less than 2 underlying attributesets is useless");
    }
}

ChangeableAttributeRepository::ChangeableAttributeRepository(
    std::shared_ptr<CustomAttributeStore> customAttributeStore)
    : _customAttributeStore(std::move(customAttributeStore)) {
    // Checked once here, as the other methods use the store without a null check.
    if (!_customAttributeStore) {
        throw base::ArgumentNullError("customAttributeStore");
    }
}

// A second store with the same ObjectId replaces the first. The store's attribute names are not
// gathered here; RegisterValues does that.
void ChangeableAttributeRepository::Register(IElementAttributeProvider& store) {
    _values.insert_or_assign(store.ObjectId(), &store);
}

void ChangeableAttributeRepository::RegisterValues(IElementAttributeProvider& store) {
    for (const auto& [name, value] : store.Get()) {
        // The name goes first, so the custom attributes have been initialised for a new name
        // before its value is registered.
        RegisterAttributeKey(name);
        _customAttributeStore->Register(name, value);
    }
}

void ChangeableAttributeRepository::RegisterAttributeKey(const std::string& name) {
    // Must come before the insert: a rebuild clears the names, so a pending one run later would
    // drop a name added here that no store holds yet.
    UpdateStaleAttributeKeys();
    if (_attributeKeys.insert(name).second) {
        _customAttributeStore->InitSourceAttributesToCustomAttributes();
    }
}

void ChangeableAttributeRepository::Unregister(IElementAttributeProvider& store) {
    auto it = _values.find(store.ObjectId());
    // The address is compared as well as the id. If store B has replaced store A under one id,
    // unregistering A logs a warning and leaves B in place.
    if (it == _values.end() || it->second != &store) {
        core::Logger().LogWarning("Unregister on provider failed - No matching provider found");
        return;
    }
    _values.erase(it);
    _attributeKeysStale = true;
}

void ChangeableAttributeRepository::AddAttributeKey(const std::string& name) {
    // Settles a pending rebuild first, for the same reason as in RegisterAttributeKey.
    UpdateStaleAttributeKeys();
    _attributeKeys.insert(name);
}

const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>&
ChangeableAttributeRepository::AttributeKeys() const {
    // A const call can thus rebuild the names and reach the custom attribute store. The returned
    // reference shows later changes too, so copy it to keep a fixed list.
    UpdateStaleAttributeKeys();
    return _attributeKeys;
}

void ChangeableAttributeRepository::UpdateStaleAttributeKeys() const {
    if (!_attributeKeysStale) {
        return;
    }
    // Cleared before the work, so a call back into AttributeKeys during the initialisation below
    // returns at once and does not start another rebuild.
    _attributeKeysStale = false;
    // Starts from nothing, so names that no remaining store holds disappear, including those added
    // by name alone.
    _attributeKeys.clear();
    for (const auto& [element, store] : _values) {
        for (const auto& [name, value] : store->Get()) {
            _attributeKeys.insert(name);
        }
    }
    _customAttributeStore->InitSourceAttributesToCustomAttributes();
}

void ChangeableAttributeRepository::RecalculateAttributeKeys() {
    // Forces the rebuild even if no store was taken away, which picks up names that the stores
    // gained or lost by themselves.
    _attributeKeysStale = true;
    UpdateStaleAttributeKeys();
}

IElementAttributeProvider* ChangeableAttributeRepository::GetElement(const ElementIdentifier& element) const {
    auto it = _values.find(element);
    if (it == _values.end()) {
        // An unknown element gives a warning and null, so callers must check the result.
        // TryGetAttributeProvider treats the same case as ordinary and logs nothing.
        core::Logger().LogWarning("No IElementAttributeProvider found: " + element.ToString());
        return nullptr;
    }
    return it->second;
}

bool ChangeableAttributeRepository::TryGetAttributeProvider(const ElementIdentifier& element,
                                                            const std::string& attributeName,
                                                            IAttributeValueProvider*& provider) const {
    // Set first, so provider is null on both failing paths. On success it points to an object the
    // element's store owns.
    provider = nullptr;
    auto it = _values.find(element);
    if (it == _values.end()) {
        return false;
    }
    auto found = it->second->Attributes().find(attributeName);
    if (found == it->second->Attributes().end()) {
        return false;
    }
    provider = found->second.get();
    return true;
}

void ChangeableAttributeRepository::Set(const ElementIdentifier& element, const std::string& attributeName,
                                        const std::optional<std::string>& value) {
    RegisterAttributeKey(attributeName);
    auto it = _values.find(element);
    // Unlike the reading methods, which return an empty answer, writing to an unregistered element
    // is an error.
    if (it == _values.end()) {
        throw base::KeyNotFoundError("The given key '" + element.ToString() +
                                     "' was not present in the dictionary.");
    }
    it->second->Set(attributeName, value);
}

void ChangeableAttributeRepository::RegisterCustomValue(const std::string& attributeName,
                                                        const std::optional<std::string>& value) {
    // An unset value is dropped here, whereas RegisterValues passes unset values on to the custom
    // store.
    if (value) {
        _customAttributeStore->Register(attributeName, value);
    }
}

AttributeValues ChangeableAttributeRepository::GetAttributeLookupGroup(
    const ElementIdentifier& element) const {
    auto it = _values.find(element);
    if (it == _values.end()) {
        core::Logger().LogWarning("Element not found: " + element.ToString());
        return {};
    }
    return it->second->Get();
}

LookupResult ChangeableAttributeRepository::GetAttributeLookupGroup() const {
    LookupResult result;
    for (const auto& [element, store] : _values) {
        // The outer order is that of registration, and GetAttributeSets inherits it for its sets
        // and their elements.
        result.insert_or_assign(element, store->Get());
    }
    return result;
}

// An unset value stands under the missing value, as values read from files do.
std::shared_ptr<IAttributeSet> ChangeableAttributeRepository::GetAttributeSet(
    const std::string& attributeName) const {
    // An unknown name gives null, but a known name that no store holds at present gives a set
    // without values.
    if (!AttributeKeys().contains(attributeName)) {
        return nullptr;
    }
    auto set = std::make_shared<ChangeableAttributeSet>(attributeName);
    for (const auto& [element, store] : _values) {
        for (const auto& [name, value] : store->Get()) {
            // The stores' names are compared ignoring case, while the set keeps the spelling the
            // caller asked for.
            if (shared::IgnoreCaseEqual()(name, attributeName)) {
                set->Values()[value].push_back(store->ObjectId());
            }
        }
    }
    return set;
}

std::vector<std::shared_ptr<IAttributeSet>> ChangeableAttributeRepository::GetAttributeSets() const {
    core::OrderedMap<std::string, std::shared_ptr<ChangeableAttributeSet>, shared::IgnoreCaseHash,
                     shared::IgnoreCaseEqual>
        sets;
    for (const auto& [element, values] : GetAttributeLookupGroup()) {
        for (const auto& [name, value] : values) {
            // Creates an empty entry on first sight of a name. If P1 has "State" and P2 has
            // "state", both elements go into one set, which is called "State".
            auto& set = sets[name];
            if (!set) {
                set = std::make_shared<ChangeableAttributeSet>(name);
            }
            set->Values()[value].push_back(element);
        }
    }
    std::vector<std::shared_ptr<IAttributeSet>> result;
    for (auto& [name, set] : sets) {
        result.push_back(set);
    }
    return result;
}

bool ChangeableAttributeRepository::ContainsFilteredElement(
    const ElementIdentifier& element, const std::vector<std::string>* filterClauses) const {
    auto it = _values.find(element);
    if (it == _values.end()) {
        return false;
    }
    if (!filterClauses) {
        return true;
    }
    const AttributeValues values = it->second->Get();
    // Clauses are alternatives, while the conditions within one clause must all hold. A clause
    // that yields no conditions passes.
    for (const auto& clause : *filterClauses) {
        bool passes = true;
        for (const auto& [name, pattern] : shared::PredicateParser::ParseAttributes(clause)) {
            auto found = values.find(name);
            if (found == values.end()) {
                passes = false;
                break;
            }
            // A name without "=" asks only for the attribute to be there.
            if (!pattern) {
                continue;
            }
            // An unset value is compared as empty text: it fits the pattern "*", but not "?",
            // which needs a character.
            const std::string value = found->second.value_or("");
            const bool match = ContainsPatterns(*pattern) ? WildcardMatch(value, *pattern)
                                                          : core::Utf8::EqualsIgnoreCase(value, *pattern);
            if (!match) {
                passes = false;
                break;
            }
        }
        if (passes) {
            return true;
        }
    }
    return false;
}

void ChangeableAttributeMasterRepository::Register(
    std::shared_ptr<ChangeableAttributeRepository> repository) {
    if (!repository) {
        throw base::ArgumentNullError("repository");
    }
    // The handler captures this, so the master must keep its address while subscribed. _forwarding
    // is declared after _repositories and so is destroyed first, ending the subscriptions before
    // the repositories are released.
    _forwarding.emplace_back(repository->AttributeValueChanged,
                             [this](const std::string& name, const std::optional<std::string>& value) {
                                 AttributeValueChanged(name, value);
                             });
    _repositories.push_back(std::move(repository));
}

std::vector<std::string> ChangeableAttributeMasterRepository::AttributeKeys() const {
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    // Names from earlier repositories come first; within one repository the order is that of a
    // hash set and cannot be relied on.
    for (const auto& repository : _repositories) {
        for (const auto& key : repository->AttributeKeys()) {
            if (seen.insert(key).second) {
                keys.push_back(key);
            }
        }
    }
    return keys;
}

std::shared_ptr<IAttributeSet> ChangeableAttributeMasterRepository::GetAttributeSet(
    const std::string& attributeName) const {
    // Null is possible in this branch alone. With no repository or several, the caller gets a
    // merged set even if nobody knows the name; if one of three repositories knows it, the set
    // wraps that one and logs the warning about fewer than two.
    if (_repositories.size() == 1) {
        return _repositories.front()->GetAttributeSet(attributeName);
    }
    std::vector<std::shared_ptr<const IAttributeSet>> sets;
    for (const auto& repository : _repositories) {
        if (auto set = repository->GetAttributeSet(attributeName)) {
            sets.push_back(std::move(set));
        }
    }
    return std::make_shared<MergedAttributeSet>(attributeName, std::move(sets));
}

ChangeableAttributeMasterRepositoryManager::ChangeableAttributeMasterRepositoryManager() {
    // All masters are made up front, so the const lookup below never has to create one. Holding
    // them by pointer keeps their addresses fixed, which the forwarding handlers depend on.
    for (auto source : AllAttributeSources) {
        _store[source] = std::make_unique<ChangeableAttributeMasterRepository>();
    }
}

ChangeableAttributeMasterRepository& ChangeableAttributeMasterRepositoryManager::operator[](
    AttributeSource source) const {
    // Runs before the lookup, so a source outside the enumeration is refused here and at() finds
    // its entry.
    CheckAttributeSource(source);
    return *_store.at(source);
}

}  // namespace qzr::attributes
