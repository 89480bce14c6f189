/*
 * Registers a custom attribute manager with the instance locator for as long as a fixture lives,
 * and fills one of its stores with attributes built from literal test data. An Add call turns
 * value and index pairs into an attribute set, wraps it in a definition with a single source, and
 * puts the finished attribute into the store. The mappings receive raw pointers to the set and the
 * store, both held by the fixture, so attributes must not be used after the fixture is gone.
 */
#pragma once

// A store of custom attributes for the tests: one changeable attribute over a source attribute whose
// values and elements the test gives, registered as the custom attribute manager.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/sets/AttributeSet.h"
#include "core/services/InstanceLocator.h"

namespace qzr::attributes::test {

inline ElementIdentifier Element(std::int32_t index) {
    return ElementIdentifier(index, model::elements::ElementSource::ThreeD);
}

struct StoreFixture {
    std::shared_ptr<CustomAttributeRepositoryManager> Manager =
        std::make_shared<CustomAttributeRepositoryManager>();
    std::shared_ptr<CustomAttributeStore> Store;
    std::vector<std::shared_ptr<AttributeSet>> Sets;
    // Stamped on the elements that Add creates; a test has to ask with identifiers of the same
    // source.
    model::elements::ElementSource Elements = model::elements::ElementSource::ThreeD;

    // The attributes go into the store of `source`; the sheets' store numbers P&ID elements.
    explicit StoreFixture(AttributeSource source = AttributeSource::Default) : Store((*Manager)[source]) {
        if (source == AttributeSource::SorviPid) {
            Elements = model::elements::ElementSource::SorviPid;
        }
        core::InstanceLocator::RegisterInstance(Manager, false);
    }
    // The body runs before the members are destroyed, so the manager still exists while it is
    // taken out of the locator.
    ~StoreFixture() { core::InstanceLocator::UnregisterInstance(Manager.get()); }

    // A changeable attribute; `values` gives each source value its elements.
    std::shared_ptr<ChangeableCustomAttribute> Add(
        const std::string& name, std::int32_t id, const std::string& sourceAttribute,
        const std::string& defaultValue,
        const std::vector<std::pair<std::string, std::vector<std::int32_t>>>& values,
        std::shared_ptr<const CodeList> codeList = nullptr) {
        AttributeValueDictionary dictionary(false);
        for (const auto& [value, indices] : values) {
            ElementList elements;
            for (const auto index : indices) {
                elements.push_back(ElementIdentifier(index, Elements));
            }
            dictionary.Add(value, elements);
        }
        auto set = std::make_shared<AttributeSet>(sourceAttribute, std::move(dictionary));
        // Keeps the set alive: the static mapping below gets just its raw pointer.
        Sets.push_back(set);
        CustomAttributeDefinition definition;
        definition.Name = name;
        definition.Mode = codeList ? CustomAttributeDataType::CodeList : CustomAttributeDataType::FreeText;
        // Moved after the mode is chosen, since a pointer already moved from would test as null
        // and give FreeText.
        definition.CodeList = std::move(codeList);
        CustomAttributeSourceDefinition source;
        source.Id = id;
        source.SourceAttribute = sourceAttribute;
        source.DefaultValue = defaultValue;
        definition.SourceDefinitions = {source};
        std::vector<std::shared_ptr<BaseGroupValueToCustomValueMapping>> mappings{
            std::make_shared<StaticGroupValueToCustomValueMapping>(source, std::nullopt, set.get()),
            std::make_shared<DynamicGroupValueToCustomValueMapping>(source, nullptr, Store.get())};
        auto attribute =
            std::make_shared<ChangeableCustomAttribute>(definition, std::move(mappings), Store.get());
        Store->Add(attribute);
        return attribute;
    }
};

}  // namespace qzr::attributes::test
