#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/changeable/AttributeSetDeserializeHandlerAppender.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "core/messages/Lifetime.h"

namespace qzr::attributes {

using ElementFilter = std::unordered_set<ElementIdentifier>;
using ChangeableRepositories = std::vector<std::shared_ptr<ChangeableAttributeRepository>>;

// Helpers that combine attribute values from the files, the changeable repositories and the custom
// attributes. Main thread.
struct AttributeUtils {
    // Changeable values replace file values of the same name; later repositories win.
    static void AppendChangeableAttributes(LookupResult& lookup, const ChangeableRepositories& repositories,
                                           const ElementFilter* filter);
    static void AppendChangeableAttributes(LookupResult& lookup, AttributeSource source);
    // Custom values never replace a value already there.
    static void AppendCustomAttributes(LookupResult& lookup, IAttributeKeyRepository& keyRepository);
    static void FillEmptyAttributesWithNull(LookupResult& lookup);
    static LookupResult MergeLookupGroups(const std::vector<const LookupResult*>& lookups);
    static AttributeValues AppendAllAttributes(const ElementIdentifier& element,
                                               std::optional<AttributeValues> values, AttributeSource source,
                                               const ChangeableRepositories& repositories,
                                               IAttributeKeyRepository& keyRepository);
    static void MergeInto(const AttributeValues& source, AttributeValues& target);

    static std::vector<ChangeableSetDictionary> GenerateAttributeSetsForAllChangeableAttributes(
        AttributeSource source);
    static std::shared_ptr<IAttributeSet> MergeChangeableAttributes(
        std::shared_ptr<IAttributeSet> set, const std::vector<ChangeableSetDictionary>& dictionaries);
    static std::vector<std::shared_ptr<IAttributeSet>> AppendAllChangeableAttributes(
        const std::vector<std::shared_ptr<IAttributeSet>>& sets, AttributeSource source);
};

// Tells registered listeners of changes of custom and changeable values of some attribute names.
class AttributeEventHandler {
public:
    struct AttributeEventRegistration {
        std::function<void(const std::string&, const std::optional<std::string>&)> CallbackAction;
        std::optional<NameSet> RelevantAttributes;  // none: every name
    };
    using Registration = std::shared_ptr<AttributeEventRegistration>;
    using Callback = std::function<void(const std::string&, const std::optional<std::string>&)>;

    explicit AttributeEventHandler(AttributeSource source);
    ~AttributeEventHandler();
    AttributeEventHandler(const AttributeEventHandler&) = delete;
    AttributeEventHandler& operator=(const AttributeEventHandler&) = delete;

    Registration Register(std::optional<NameSet> attributeNames, Callback callback);
    // The attribute names of a query text ("Name=P-101&Tag=X"), compared ignoring case.
    Registration Register(const std::string& query, Callback callback);
    void Deregister(const Registration& registration);
    // A registration added or removed by a callback takes effect from the next change.
    void OnAttributeValueChanged(const std::string& name, const std::optional<std::string>& value);

    // Expires when the handler goes: a registration may outlive it.
    core::OwnerToken Lifetime() const { return _lifetime.Token(); }

    // Subscribes to the value changes of the stores of this source; `owners`, when given, keeps them for
    // as long as the handler listens.
    void Listen(CustomAttributeStore& customAttributes,
                ChangeableAttributeMasterRepository& changeableAttributes,
                std::shared_ptr<const void> owners = nullptr);

private:
    AttributeSource _source;
    std::vector<Registration> _registrations;
    // Declared before the subscriptions, so that it goes after them.
    std::shared_ptr<const void> _owners;
    core::ScopedSubscription<const std::string&, const std::optional<std::string>&> _custom;
    core::ScopedSubscription<const std::string&, const std::optional<std::string>&> _changeable;
    core::Lifetime _lifetime;
};

class AttributeEventManager {
public:
    AttributeEventManager();
    // A source outside the enumeration is a base::KeyNotFoundError.
    AttributeEventHandler& operator[](AttributeSource source) const;

private:
    std::unordered_map<AttributeSource, std::unique_ptr<AttributeEventHandler>> _handlers;
};

}  // namespace qzr::attributes
