#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/messages/Event.h"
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
    std::string SourceAttribute;
};

struct CustomAttributeDefinition {
    std::string Name;
    CustomAttributeDataType Mode = CustomAttributeDataType::Unknown;
    model::AttributeSource AttributeSource = model::AttributeSource::Default;
    bool ReadOnly = false;
    std::vector<CustomAttributeSourceDefinition> SourceDefinitions;
};

class TempCustomAttributeSetHelper;

// A custom value the user gave a source value.
struct ChangedCustomValue {
    std::string CustomValue;
};

// The state of one source value's mapping; `Current` is the custom value in force.
struct CustomValueState {
    ChangedCustomValue Current;
};

// One value mapping of a changeable custom attribute: source values of one source attribute mapped to
// the custom values the user gave them.
class ICustomValueMapping {
public:
    virtual ~ICustomValueMapping() = default;
    virtual const CustomAttributeSourceDefinition& SourceDefinition() const = 0;
    // (source value, its state) of every entry.
    virtual std::vector<std::pair<std::string, CustomValueState>> AllMappingEntries() const = 0;
    // Each current custom value to the source values mapped to it (compared exactly).
    virtual std::unordered_map<std::string, std::unordered_set<std::string>> GetDerivedReverseMapping()
        const = 0;
    // The elements of every source value that the helper's reverse map ties to the custom value
    // (TempCustomAttributeSetHelper::ElementsOf gives the usual answer).
    virtual std::vector<ElementIdentifier> GetElementsByCustomValue(
        const std::string& customValue, const TempCustomAttributeSetHelper& data) const = 0;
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

    // A changeable custom attribute: its value mappings; none for the other kinds.
    virtual const std::vector<std::shared_ptr<ICustomValueMapping>>* AttributeSourceMappings() const {
        return nullptr;
    }
    // A calculated custom attribute: calculated value (case-sensitive) to its elements; none otherwise.
    virtual std::optional<std::unordered_map<std::string, std::vector<ElementIdentifier>>>
    GetAttributeValues() const {
        return std::nullopt;
    }
};

// The custom attributes of one source, in the order of their names.
class CustomAttributeStore {
public:
    explicit CustomAttributeStore(AttributeSource source) : _source(source) {}

    AttributeSource GetAttributeSource() const { return _source; }
    const std::vector<std::shared_ptr<ICustomAttribute>>& GetCustomAttributes() const { return _attributes; }
    bool IsAvailable() const { return _isAvailable; }
    void SetIsAvailable(bool value) { _isAvailable = value; }

    // Replaces the definitions and reports it.
    void SetCustomAttributes(std::vector<std::shared_ptr<ICustomAttribute>> attributes);

    // Rebuilds the map from source attribute name (any letter case) to the custom attributes using it.
    void InitSourceAttributesToCustomAttributes();
    // Rebuilds the map, then hands the value to every custom attribute with that source attribute.
    void Register(const std::string& attributeName, const std::optional<std::string>& value);
    // Raises AttributeValueChanged (the custom attributes subsystem does when a custom value changes).
    void RaiseAttributeValueChanged(const std::string& name, const std::optional<std::string>& value) {
        AttributeValueChanged(name, value);
    }

    core::Event<> DefinitionChanged;
    core::Event<const std::string&, const std::optional<std::string>&> AttributeValueChanged;

private:
    AttributeSource _source;
    std::vector<std::shared_ptr<ICustomAttribute>> _attributes;
    std::unordered_map<std::string, std::vector<ICustomAttribute*>, shared::IgnoreCaseHash,
                       shared::IgnoreCaseEqual>
        _sourceAttributesToCustomAttributes;
    bool _isAvailable = true;
};

// One store per source, made at construction.
class CustomAttributeRepositoryManager {
public:
    CustomAttributeRepositoryManager();
    // A source outside the enumeration is a base::KeyNotFoundError.
    std::shared_ptr<CustomAttributeStore> operator[](AttributeSource source) const;
    void Replace(AttributeSource source, std::shared_ptr<CustomAttributeStore> store);

private:
    std::unordered_map<AttributeSource, std::shared_ptr<CustomAttributeStore>> _stores;
};

// Every member of the attribute source enumeration, in its order.
inline constexpr AttributeSource AllAttributeSources[] = {AttributeSource::Default,
                                                          AttributeSource::SorviPid};

// Checks a source read from outside; another value is a base::KeyNotFoundError.
void CheckAttributeSource(AttributeSource source);

}  // namespace qzr::attributes
