/*
 * Defines how an element exposes attributes that can be created, edited and removed while the
 * program runs. A store owns its providers in an ordered map whose keys ignore letter case. The
 * provider knows its element only through an interface and a reference, and uses them to pass on
 * value changes and its own deletion. The store likewise keeps a reference to its repository. The
 * repository must therefore outlive the store, and the store must outlive any use of its
 * providers, even of one kept alive by a shared pointer taken from the map.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "attributes/custom/CustomAttributeStore.h"
#include "core/collections/OrderedMap.h"
#include "core/messages/Event.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

// Attribute name (any letter case) to value, in the order the names came; the shape of one element's
// attributes everywhere values of elements are combined.
using AttributeValues = model::AttributeTable;

class ChangeableAttributeRepository;
class IElementAttributeProvider;

// The unit of a value written as a bare number.
enum class DefaultUnits : std::int32_t { SI = 0, Deg = 1 };

// One attribute of an element whose attributes change at run time: the current value and what an editor
// needs to show and edit it.
class IAttributeValueProvider {
public:
    virtual ~IAttributeValueProvider() = default;
    virtual const CustomAttributeDefinition& Definition() const = 0;
    virtual CustomAttributeDefinition& Definition() = 0;
    virtual void SetDefinition(CustomAttributeDefinition definition) = 0;
    virtual const std::string& AttributeKey() const = 0;
    // An empty optional means that no value is set, which is not the same as an empty string.
    virtual const std::optional<std::string>& Value() const = 0;
    virtual void SetValue(const std::optional<std::string>& value) = 0;
    virtual void SetValueSilently(const std::optional<std::string>& value) = 0;
    // For listeners that act on the value. It is raised before UpdateInputfieldValue, and
    // SetValueSilently leaves it out.
    virtual core::Event<const std::optional<std::string>&>& ValueChanged() = 0;
    // For editors that show the value. Both setters raise it when the value differs, so a field
    // also follows a silent change.
    virtual core::Event<const std::optional<std::string>&>& UpdateInputfieldValue() = 0;
    // When true, Serialize and SerializableAttributes leave the attribute out, but Get still
    // returns its value.
    virtual bool SerializeDisabled() const = 0;
    virtual void SetSerializeDisabled(bool value) = 0;
    // Delete does not consult this flag, so a caller that wants to honour it has to check it
    // first.
    virtual bool Deletable() const = 0;
    virtual void SetDeletable(bool value) = 0;
    virtual const std::optional<std::string>& QuantityName() const = 0;
    virtual void SetQuantityName(std::optional<std::string> value) = 0;
    virtual DefaultUnits DefaultUnit() const = 0;
    virtual void SetDefaultUnit(DefaultUnits value) = 0;
    virtual bool ConsiderUserUnits() const = 0;
    virtual void SetConsiderUserUnits(bool value) = 0;
    virtual bool Hidden() const = 0;
    virtual void SetHidden(bool value) = 0;
    virtual const std::optional<std::string>& DisplayName() const = 0;
    virtual void SetDisplayName(std::optional<std::string> value) = 0;
    // Removes the attribute from its element. Treat the provider as gone afterwards unless you
    // hold a shared pointer to it.
    virtual void Delete() = 0;
};

using AttributeProviderMap = core::OrderedMap<std::string, std::shared_ptr<IAttributeValueProvider>,
                                              shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

// The element as its providers and other callers see it: a set of attributes by key, plus the
// calls that providers make back to it.
class IElementAttributeProvider {
public:
    virtual ~IElementAttributeProvider() = default;
    virtual const ElementIdentifier& ObjectId() const = 0;
    virtual AttributeValues Get() const = 0;
    virtual void Set(const std::string& key, const std::optional<std::string>& value) = 0;
    // If the key is there already, returns its provider with value and settings as they were.
    virtual IAttributeValueProvider& CreateAttribute(const std::string& key) = 0;
    // The live map, not a copy. Creating or removing an attribute changes it, so do neither while
    // iterating over it.
    virtual const AttributeProviderMap& Attributes() const = 0;
    virtual AttributeSource GetAttributeSource() const = 0;
    virtual AttributeValues Serialize() const = 0;
    // Called by a provider after it has stored a different value and before it raises its events.
    virtual void RegisterCustomValue(const std::string& key, const std::optional<std::string>& value) = 0;
    // The call can destroy the provider passed in, so an implementation must not read it after
    // erasing its entry.
    virtual void Delete(const IAttributeValueProvider& provider) = 0;
};

// Only the value is tracked. The other settings, including edits made through the writable
// Definition(), raise no event and are not reported to the element.
class AttributeValueProvider final : public IAttributeValueProvider {
public:
    AttributeValueProvider(IElementAttributeProvider& assignedElement, std::string attributeKey);

    const CustomAttributeDefinition& Definition() const override { return _definition; }
    CustomAttributeDefinition& Definition() override { return _definition; }
    void SetDefinition(CustomAttributeDefinition definition) override { _definition = std::move(definition); }
    const std::string& AttributeKey() const override { return _attributeKey; }
    const std::optional<std::string>& Value() const override { return _value; }
    void SetValue(const std::optional<std::string>& value) override;
    void SetValueSilently(const std::optional<std::string>& value) override;
    core::Event<const std::optional<std::string>&>& ValueChanged() override { return _valueChanged; }
    core::Event<const std::optional<std::string>&>& UpdateInputfieldValue() override {
        return _updateInputfieldValue;
    }
    bool SerializeDisabled() const override { return _serializeDisabled; }
    void SetSerializeDisabled(bool value) override { _serializeDisabled = value; }
    bool ReadOnly() const { return _readOnly; }
    void SetReadOnly(bool value) { _readOnly = value; }
    bool Deletable() const override { return _deletable; }
    void SetDeletable(bool value) override { _deletable = value; }
    const std::optional<std::string>& QuantityName() const override { return _quantityName; }
    void SetQuantityName(std::optional<std::string> value) override { _quantityName = std::move(value); }
    DefaultUnits DefaultUnit() const override { return _defaultUnit; }
    void SetDefaultUnit(DefaultUnits value) override { _defaultUnit = value; }
    bool ConsiderUserUnits() const override { return _considerUserUnits; }
    void SetConsiderUserUnits(bool value) override { _considerUserUnits = value; }
    bool Hidden() const override { return _hidden; }
    void SetHidden(bool value) override { _hidden = value; }
    const std::optional<std::string>& DisplayName() const override { return _displayName; }
    void SetDisplayName(std::optional<std::string> value) override { _displayName = std::move(value); }
    // Erasing the entry can destroy this object, so no member may be touched after the call.
    void Delete() override { _assignedElement.Delete(*this); }

private:
    bool Store(const std::optional<std::string>& value);

    CustomAttributeDefinition _definition;
    std::optional<std::string> _value;
    IElementAttributeProvider& _assignedElement;
    std::string _attributeKey;
    std::optional<std::string> _quantityName;
    DefaultUnits _defaultUnit = DefaultUnits::SI;
    core::Event<const std::optional<std::string>&> _valueChanged;
    core::Event<const std::optional<std::string>&> _updateInputfieldValue;
    bool _serializeDisabled = false;
    // Separate from the ReadOnly of _definition; setting one leaves the other as it is.
    bool _readOnly = false;
    bool _deletable = false;
    bool _considerUserUnits = false;
    bool _hidden = false;
    std::optional<std::string> _displayName;
};

// The attributes of one element whose attributes change at run time. Registers itself with its
// repository when made; the owner unregisters it when the element goes. Main thread only.
class ElementAttributeStore : public IElementAttributeProvider {
public:
    ElementAttributeStore(ChangeableAttributeRepository& repository, ElementIdentifier element);
    // Providers refer to their store by address. A copied store would share providers that still
    // report to the original.
    ElementAttributeStore(const ElementAttributeStore&) = delete;
    ElementAttributeStore& operator=(const ElementAttributeStore&) = delete;

    const ElementIdentifier& ObjectId() const override { return _objectId; }
    AttributeValues Get() const override;
    // A key the store lacks is a base::KeyNotFoundError, before any event.
    void Set(const std::string& key, const std::optional<std::string>& value) override;
    IAttributeValueProvider& CreateAttribute(const std::string& key) override;
    const AttributeProviderMap& Attributes() const override { return _attributes; }
    AttributeSource GetAttributeSource() const override;
    AttributeValues Serialize() const override;
    void RegisterCustomValue(const std::string& key, const std::optional<std::string>& value) override;
    void Delete(const IAttributeValueProvider& provider) override;

    bool TryRemoveAttribute(const std::string& key);
    void RegisterToRepository();
    // The map is new, but its providers are shared with the store, so setting a value through it
    // changes the element.
    AttributeProviderMap SerializableAttributes() const;

protected:
    ChangeableAttributeRepository& Repository() { return _assignedRepository; }
    IAttributeValueProvider& Provider(const std::string& key);

private:
    ElementIdentifier _objectId;
    // Holding pointers instead of the providers themselves keeps a reference returned by
    // CreateAttribute valid while the map grows.
    AttributeProviderMap _attributes;
    ChangeableAttributeRepository& _assignedRepository;
};

// One parameter of a parametric symbol as its definition maps it.
struct ParameterDefinition {
    // The key under which the attribute is created, in place of the one that was asked for.
    std::string AttributeKey;
    std::optional<std::string> DisplayName;
    bool Hidden = false;
    bool ReadOnly = false;
};
// Looked up by the full attribute key, prefix included, and in exact letter case.
struct SymbolDesignerParameterMapping {
    std::unordered_map<std::string, ParameterDefinition> KeyToDefinition;
};

// The store of a parametric symbol: its designer parameters live under "Symbol Attributes/" keys.
class ParametricSymbolAttributeStore final : public ElementAttributeStore {
public:
    // Matched in exact letter case although the store's keys ignore it: "symbol attributes/Width"
    // does not count as a designer parameter.
    static constexpr std::string_view SymbolDesignerCategoryPrefix = "Symbol Attributes/";

    // The mapping may be null; designer parameters then keep their requested keys and default
    // settings.
    ParametricSymbolAttributeStore(ChangeableAttributeRepository& repository, ElementIdentifier element,
                                   std::shared_ptr<const SymbolDesignerParameterMapping> mapping);

    static bool IsSymbolDesignerParameter(std::string_view key);
    static std::string AsSymbolDesignerParameter(std::string_view key);
    static std::string WithoutPrefixCategory(std::string_view name);

    IAttributeValueProvider& CreateSymbolAttribute(const std::string& key);
    // Sets the value without a repository change event.
    void Set(const std::string& key, const std::optional<std::string>& value) override;
    // Takes the key with or without the prefix. The attribute must exist already.
    void SetWithPrefix(const std::string& key, const std::optional<std::string>& value);
    AttributeValues Serialize() const override;
    // The saved parameters without their prefix (names compared exactly) and the item's "Name". A
    // parameter itself named "Name" gives way to the item's name.
    std::unordered_map<std::string, std::optional<std::string>> SerializeSymbolDesignerParameters() const;

private:
    std::shared_ptr<const SymbolDesignerParameterMapping> _symbolParameterMapping;
};

}  // namespace qzr::attributes
