/*
 * Merges attribute values from several origins into one lookup per element and passes value
 * changes on to registered listeners. The merging helpers keep no state: they work on the maps and
 * repositories handed in, or fetch those of a source from the shared services, and mostly build on
 * one overwriting merge, so the order of the inputs decides which value stays. The event handler
 * subscribes to the custom and the changeable store of one source and sends both through the same
 * dispatch, which picks listeners by attribute name. The manager at the end owns one such handler
 * per source.
 */
#include "attributes/keys_and_sets/AttributeUtils.h"

#include "attributes/keys_and_sets/AttributeServices.h"
#include "core/services/InitializationObserver.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::attributes {

void AttributeUtils::AppendChangeableAttributes(LookupResult& lookup,
                                                const ChangeableRepositories& repositories,
                                                const ElementFilter* filter) {
    for (const auto& repository : repositories) {
        for (auto& [element, values] : repository->GetAttributeLookupGroup()) {
            // A null filter lets every element pass, while an empty one lets none pass.
            if (filter && !filter->contains(element)) {
                continue;
            }
            auto found = lookup.find(element);
            if (found == lookup.end()) {
                // An element the lookup lacks is added with its changeable values, so the result
                // can hold more elements than came in.
                lookup.insert_or_assign(element, values);
                continue;
            }
            MergeInto(values, found->second);
        }
    }
}

void AttributeUtils::AppendChangeableAttributes(LookupResult& lookup, AttributeSource source) {
    AppendChangeableAttributes(lookup, AttributeServices::ChangeableAttributes()[source].Repositories(),
                               nullptr);
}

void AttributeUtils::AppendCustomAttributes(LookupResult& lookup, IAttributeKeyRepository& keyRepository) {
    for (auto& [element, values] : lookup) {
        std::vector<std::pair<std::string, std::string>> produced;
        // Each pair is added before the next is made, so a later custom attribute sees an earlier one.
        for (auto&& pair : keyRepository.GetCustomAttributes(element, values)) {
            // A name held with a null value counts as present. Nulls therefore have to be filled
            // in after this step: done before it, they would keep out a custom value for any name
            // that another element already has.
            if (!values.contains(pair.first)) {
                values.insert_or_assign(pair.first, std::optional<std::string>(pair.second));
            }
        }
    }
}

// Gives all elements the same set of names. With element 1 holding only A and element 2 only B,
// element 1 gains a null B and element 2 a null A. The names are gathered in a first pass because
// the full set is known only once every element has been seen.
void AttributeUtils::FillEmptyAttributesWithNull(LookupResult& lookup) {
    std::vector<std::string> names;
    NameSet seen;
    for (const auto& [element, values] : lookup) {
        for (const auto& [name, value] : values) {
            if (seen.insert(name).second) {
                names.push_back(name);
            }
        }
    }
    for (auto& [element, values] : lookup) {
        for (const auto& name : names) {
            if (!values.contains(name)) {
                values.insert_or_assign(name, std::nullopt);
            }
        }
    }
}

LookupResult AttributeUtils::MergeLookupGroups(const std::vector<const LookupResult*>& lookups) {
    LookupResult merged;
    for (const auto* lookup : lookups) {
        for (const auto& [element, values] : *lookup) {
            // Indexing creates the element on first sight, so one without any values still appears
            // in the result. For a name in two lookups the later lookup wins.
            MergeInto(values, merged[element]);
        }
    }
    return merged;
}

AttributeValues AttributeUtils::AppendAllAttributes(const ElementIdentifier& element,
                                                    std::optional<AttributeValues> values, AttributeSource,
                                                    const ChangeableRepositories& repositories,
                                                    IAttributeKeyRepository& keyRepository) {
    for (const auto& repository : repositories) {
        auto own = repository->GetAttributeLookupGroup(element);
        // Without starting values the first repository's map is taken over whole; later ones are
        // merged on top.
        if (!values) {
            values = std::move(own);
        } else {
            MergeInto(own, *values);
        }
    }
    if (!values) {
        values.emplace();
    }
    // The custom pairs are collected before any is stored, so the map stays unchanged while the
    // key repository reads it. Storing them then overwrites a value of the same name, unlike the
    // lookup-wide variant, which keeps the existing one.
    std::vector<std::pair<std::string, std::string>> custom;
    for (auto&& pair : keyRepository.GetCustomAttributes(element, *values)) {
        custom.push_back(std::move(pair));
    }
    for (auto& [name, value] : custom) {
        values->insert_or_assign(name, std::optional<std::string>(std::move(value)));
    }
    return std::move(*values);
}

// Null values are copied like any other, so a null in the source replaces a text in the target.
void AttributeUtils::MergeInto(const AttributeValues& source, AttributeValues& target) {
    for (const auto& [name, value] : source) {
        target.insert_or_assign(name, value);
    }
}

std::vector<ChangeableSetDictionary> AttributeUtils::GenerateAttributeSetsForAllChangeableAttributes(
    AttributeSource source) {
    return ChangeableSetsPerRepository(AttributeServices::ChangeableAttributes()[source]);
}

std::shared_ptr<IAttributeSet> AttributeUtils::MergeChangeableAttributes(
    std::shared_ptr<IAttributeSet> set, const std::vector<ChangeableSetDictionary>& dictionaries) {
    // The given set comes first and the changeable ones follow in dictionary order. It must not be
    // null, as its key drives the search.
    std::vector<std::shared_ptr<const IAttributeSet>> sets{set};
    for (const auto& dictionary : dictionaries) {
        auto found = dictionary.find(set->Key());
        if (found != dictionary.end()) {
            sets.push_back(found->second);
        }
    }
    // No dictionary knows the key, so the caller gets its own set back, not a wrapper.
    if (sets.size() == 1) {
        return set;
    }
    return std::make_shared<MergedAttributeSet>(set->Key(), std::move(sets));
}

std::vector<std::shared_ptr<IAttributeSet>> AttributeUtils::AppendAllChangeableAttributes(
    const std::vector<std::shared_ptr<IAttributeSet>>& sets, AttributeSource source) {
    // Built once and shared by all the sets, which keep their order and number in the result.
    const auto dictionaries = GenerateAttributeSetsForAllChangeableAttributes(source);
    std::vector<std::shared_ptr<IAttributeSet>> result;
    for (const auto& set : sets) {
        result.push_back(MergeChangeableAttributes(set, dictionaries));
    }
    return result;
}

AttributeEventHandler::AttributeEventHandler(AttributeSource source) : _source(source) {
    auto token = _lifetime.Token();
    // Subscribing happens inside the observer callbacks, where the manager is at hand. They
    // capture this handler, so they are registered under its lifetime token, by which the
    // destructor removes them.
    core::InitializationObserver::Observe<CustomAttributeRepositoryManager>(
        [this](CustomAttributeRepositoryManager* manager) {
            auto store = (*manager)[_source];
            _custom = {store->AttributeValueChanged,
                       [this](const std::string& name, const std::optional<std::string>& value) {
                           OnAttributeValueChanged(name, value);
                       }};
        },
        token);
    core::InitializationObserver::Observe<ChangeableAttributeMasterRepositoryManager>(
        [this](ChangeableAttributeMasterRepositoryManager* manager) {
            _changeable = {(*manager)[_source].AttributeValueChanged,
                           [this](const std::string& name, const std::optional<std::string>& value) {
                               OnAttributeValueChanged(name, value);
                           }};
        },
        token);
}

AttributeEventHandler::~AttributeEventHandler() {
    core::InitializationObserver::RemoveObserve(_lifetime.Token());
    _lifetime.End();
}

void AttributeEventHandler::Listen(CustomAttributeStore& customAttributes,
                                   ChangeableAttributeMasterRepository& changeableAttributes,
                                   std::shared_ptr<const void> owners) {
    // The old subscriptions are dropped before the owners are replaced, since the previous owners
    // may be all that keeps the old stores alive.
    _custom.Reset();
    _changeable.Reset();
    _owners = std::move(owners);
    auto forward = [this](const std::string& name, const std::optional<std::string>& value) {
        OnAttributeValueChanged(name, value);
    };
    _custom = {customAttributes.AttributeValueChanged, forward};
    _changeable = {changeableAttributes.AttributeValueChanged, forward};
}

AttributeEventHandler::Registration AttributeEventHandler::Register(std::optional<NameSet> attributeNames,
                                                                    Callback callback) {
    auto registration = std::make_shared<AttributeEventRegistration>(
        AttributeEventRegistration{std::move(callback), std::move(attributeNames)});
    // The list shares ownership, so dropping the returned handle does not end the registration;
    // only deregistering does.
    _registrations.push_back(registration);
    return registration;
}

AttributeEventHandler::Registration AttributeEventHandler::Register(const std::string& query,
                                                                    Callback callback) {
    NameSet names;
    // Only the names count and the values are ignored: "Name=P-101&Tag=X" listens to every change
    // of Name and Tag. A query without names gives an empty set, which matches nothing, whereas an
    // absent set matches every name.
    for (const auto& [name, value] : shared::PredicateParser::ParseAttributes(query)) {
        names.insert(name);
    }
    return Register(std::move(names), std::move(callback));
}

void AttributeEventHandler::Deregister(const Registration& registration) {
    // Matches by pointer, so the handle from registering is needed; one that is not in the list
    // changes nothing.
    std::erase(_registrations, registration);
}

void AttributeEventHandler::OnAttributeValueChanged(const std::string& name,
                                                    const std::optional<std::string>& value) {
    // A copy: callbacks may register or deregister while the change is told.
    const auto registrations = _registrations;
    // The copied pointers also keep a registration alive when a callback removes it, and it is
    // still called in this round.
    for (const auto& registration : registrations) {
        if (!registration->RelevantAttributes || registration->RelevantAttributes->contains(name)) {
            registration->CallbackAction(name, value);
        }
    }
}

AttributeEventManager::AttributeEventManager() {
    for (auto source : AllAttributeSources) {
        _handlers[source] = std::make_unique<AttributeEventHandler>(source);
    }
}

AttributeEventHandler& AttributeEventManager::operator[](AttributeSource source) const {
    // Checked first so that an unknown source raises the documented error, not the
    // std::out_of_range of the map.
    CheckAttributeSource(source);
    return *_handlers.at(source);
}

}  // namespace qzr::attributes
