/*
 * Holds the named values of one element and reports changes to a shared repository. A value goes
 * from the store's Set to the provider of that key, which records it, registers it through its
 * element and then raises its own events; after that the store tells the repository of the change.
 * An attribute has to be created before it can be set. The variant for parametric symbols adds a
 * key prefix and a mapping to display settings, and its Set leaves out the last repository step.
 */
#include "attributes/changeable/ElementAttributeStore.h"

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "base/Errors.h"

namespace qzr::attributes {

AttributeValueProvider::AttributeValueProvider(IElementAttributeProvider& assignedElement,
                                               std::string attributeKey)
    : _assignedElement(assignedElement), _attributeKey(std::move(attributeKey)) {
    // Free text is only the starting mode; SetDefinition or the writable Definition() can replace
    // it later.
    _definition.Mode = CustomAttributeDataType::FreeText;
    _definition.AttributeSource = assignedElement.GetAttributeSource();
}

bool AttributeValueProvider::Store(const std::optional<std::string>& value) {
    // No value and an empty string are different, so going from one to the other is a change. An
    // equal value stops here, so a listener that writes the same value back starts no loop.
    if (value == _value) {
        return false;
    }
    // The value is in place before the element hears of it, so code that reads Value() during the
    // registration or in an event handler sees the new one.
    _value = value;
    _assignedElement.RegisterCustomValue(_attributeKey, value);
    return true;
}

void AttributeValueProvider::SetValue(const std::optional<std::string>& value) {
    if (Store(value)) {
        _valueChanged(value);
        _updateInputfieldValue(value);
    }
}

void AttributeValueProvider::SetValueSilently(const std::optional<std::string>& value) {
    if (Store(value)) {
        _updateInputfieldValue(value);
    }
}

ElementAttributeStore::ElementAttributeStore(ChangeableAttributeRepository& repository,
                                             ElementIdentifier element)
    : _objectId(element), _assignedRepository(repository) {
    // Runs inside the base constructor, so a virtual call made on the store during Register
    // reaches this class's methods, not a derived store's.
    _assignedRepository.Register(*this);
}

AttributeValues ElementAttributeStore::Get() const {
    AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        values.insert_or_assign(key, provider->Value());
    }
    return values;
}

IAttributeValueProvider& ElementAttributeStore::Provider(const std::string& key) {
    auto it = _attributes.find(key);
    if (it == _attributes.end()) {
        throw base::KeyNotFoundError("The given key '" + key + "' was not present in the dictionary.");
    }
    return *it->second;
}

void ElementAttributeStore::Set(const std::string& key, const std::optional<std::string>& value) {
    Provider(key).SetValue(value);
    // The repository is told even when the value was equal and the provider raised nothing.
    _assignedRepository.TriggerAttributeValueChange(key, value);
}

IAttributeValueProvider& ElementAttributeStore::CreateAttribute(const std::string& key) {
    auto it = _attributes.find(key);
    // Keys match in any letter case: after "Name", a request for "name" returns the first provider
    // with its first spelling.
    if (it != _attributes.end()) {
        return *it->second;
    }
    auto provider = std::make_shared<AttributeValueProvider>(*this, key);
    // Taken while the local pointer still holds the provider, since the next line moves that
    // pointer into the map.
    auto& result = *provider;
    _attributes.insert_or_assign(key, std::move(provider));
    _assignedRepository.AddAttributeKey(key);
    return result;
}

AttributeSource ElementAttributeStore::GetAttributeSource() const {
    return _assignedRepository.GetAttributeSource();
}

AttributeValues ElementAttributeStore::Serialize() const {
    AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        if (!provider->SerializeDisabled()) {
            values.insert_or_assign(key, provider->Value());
        }
    }
    return values;
}

AttributeProviderMap ElementAttributeStore::SerializableAttributes() const {
    AttributeProviderMap providers;
    for (const auto& [key, provider] : _attributes) {
        if (!provider->SerializeDisabled()) {
            providers.insert_or_assign(key, provider);
        }
    }
    return providers;
}

void ElementAttributeStore::RegisterCustomValue(const std::string& key,
                                                const std::optional<std::string>& value) {
    _assignedRepository.RegisterCustomValue(key, value);
}

void ElementAttributeStore::Delete(const IAttributeValueProvider& provider) {
    const std::string key = provider.AttributeKey();  // the provider goes with its entry
    _attributes.erase(key);
    _assignedRepository.RecalculateAttributeKeys();
}

bool ElementAttributeStore::TryRemoveAttribute(const std::string& key) {
    // Unlike Delete, does not ask the repository to recalculate its keys.
    return _attributes.erase(key) > 0;
}

void ElementAttributeStore::RegisterToRepository() {
    _assignedRepository.RegisterValues(*this);
}

ParametricSymbolAttributeStore::ParametricSymbolAttributeStore(
    ChangeableAttributeRepository& repository, ElementIdentifier element,
    std::shared_ptr<const SymbolDesignerParameterMapping> mapping)
    : ElementAttributeStore(repository, element), _symbolParameterMapping(std::move(mapping)) {}

bool ParametricSymbolAttributeStore::IsSymbolDesignerParameter(std::string_view key) {
    return key.starts_with(SymbolDesignerCategoryPrefix);
}

std::string ParametricSymbolAttributeStore::AsSymbolDesignerParameter(std::string_view key) {
    return std::string(SymbolDesignerCategoryPrefix) + std::string(key);
}

std::string ParametricSymbolAttributeStore::WithoutPrefixCategory(std::string_view name) {
    return std::string(IsSymbolDesignerParameter(name) ? name.substr(SymbolDesignerCategoryPrefix.size())
                                                       : name);
}

IAttributeValueProvider& ParametricSymbolAttributeStore::CreateSymbolAttribute(const std::string& key) {
    if (!IsSymbolDesignerParameter(key)) {
        return CreateAttribute(key);
    }
    const ParameterDefinition* definition = nullptr;
    if (_symbolParameterMapping) {
        auto it = _symbolParameterMapping->KeyToDefinition.find(key);
        if (it != _symbolParameterMapping->KeyToDefinition.end()) {
            definition = &it->second;
        }
    }
    // The mapping can rename the attribute: if "Symbol Attributes/w" maps to the AttributeKey
    // "Symbol Attributes/Width", only the latter is created, and later calls must use it. Without
    // a definition the requested key stays.
    auto& provider = CreateAttribute(definition ? definition->AttributeKey : key);
    if (definition) {
        // Applied on each call, so an attribute that existed already gets the mapped settings
        // again.
        provider.SetHidden(definition->Hidden);
        provider.Definition().ReadOnly = definition->ReadOnly;
        provider.SetDisplayName(definition->DisplayName);
    }
    return provider;
}

void ParametricSymbolAttributeStore::Set(const std::string& key, const std::optional<std::string>& value) {
    Provider(key).SetValue(value);
}

void ParametricSymbolAttributeStore::SetWithPrefix(const std::string& key,
                                                   const std::optional<std::string>& value) {
    // "Width" becomes "Symbol Attributes/Width", while a key that already has the prefix is passed
    // on unchanged.
    Set(IsSymbolDesignerParameter(key) ? key : AsSymbolDesignerParameter(key), value);
}

AttributeValues ParametricSymbolAttributeStore::Serialize() const {
    return ElementAttributeStore::Serialize();
}

std::unordered_map<std::string, std::optional<std::string>>
ParametricSymbolAttributeStore::SerializeSymbolDesignerParameters() const {
    std::unordered_map<std::string, std::optional<std::string>> parameters;
    for (const auto& [key, value] : Serialize()) {
        if (IsSymbolDesignerParameter(key)) {
            parameters.insert_or_assign(WithoutPrefixCategory(key), value);
        }
    }
    // Looked up among all attributes, so the name is written even if its provider is barred from
    // serializing. It comes after the loop so that it overwrites.
    auto name = Attributes().find("Name");
    if (name != Attributes().end()) {
        parameters.insert_or_assign("Name", name->second->Value());
    }
    return parameters;
}

}  // namespace qzr::attributes
