#pragma once

// The JSON form of sketch records: the settings sketch files are read and written with, the binding of
// item types to record classes that decides the class of every record read, and the converters of the
// value types records hold (GUIDs, attribute maps).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/ids/Guid.h"
#include "core/json/IBindingProvider.h"
#include "core/json/JsonSerializerSettings.h"
#include "sketches/descriptors/SketchConstants.h"
#include "sketches/descriptors/SketchDescriptors.h"

namespace qzr::sketches::descriptors {

// A GUID as 32 lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens. Reading
// accepts the usual text forms; anything else is a FormatError; null keeps the value.
class GuidConverter final : public core::JsonValueConverter<core::Guid> {
public:
    core::OrderedJson Write(const core::Guid& value,
                            const core::JsonSerializerSettings& settings) const override;
    std::optional<core::Guid> Read(const core::OrderedJson& json,
                                   const core::JsonSerializerSettings& settings) const override;
};

// An attribute map as a JSON object of texts (null for an absent value). Reading fills a map whose names
// compare without regard to case; numbers and bools are taken as their JSON text.
class DynamicPropertiesConverter final : public core::JsonValueConverter<DynamicPropertyMap> {
public:
    core::OrderedJson Write(const DynamicPropertyMap& value,
                            const core::JsonSerializerSettings& settings) const override;
    std::optional<DynamicPropertyMap> Read(const core::OrderedJson& json,
                                           const core::JsonSerializerSettings& settings) const override;
};

// Which record class a record of each item type is read into. Types of the ignored set are never records
// of their own (routing nodes and sections are saved inside their system's snapshot).
class SketchItemTypeToDescriptorBinding final : public core::IBindingProvider<SketchItemType> {
public:
    SketchItemTypeToDescriptorBinding();

    // An ArgumentError "Abstract types do not have a binding: <name>" for an ignored type, a
    // KeyNotFoundError for a type in neither table; null for Composite, which no record class stands for.
    const core::TypeBinding* GetBinding(SketchItemType type) const override;
    // Logs "Descriptor binding missing for SketchItemTypes: " and each name followed by ";" when a value
    // of the enumeration is neither bound nor ignored.
    void CheckError() const override;

    bool IsIgnored(SketchItemType type) const { return _ignoredTypes.contains(type); }
    std::size_t BoundCount() const { return _binding.size(); }

private:
    std::map<SketchItemType, std::optional<core::TypeBinding>> _binding;
    std::set<SketchItemType> _ignoredTypes;
};

// A record as its class writes it.
core::OrderedJson DescriptorToJson(const BaseDescriptor& descriptor);
std::string SerializeDescriptor(const BaseDescriptor& descriptor);
// A record of the class its "Type" names. A record without "Type" is a FormatError "Error deserializing
// json - Type property missing in object: …"; the binding's errors pass on.
std::shared_ptr<BaseDescriptor> DescriptorFromJson(const core::OrderedJson& json);
std::shared_ptr<BaseDescriptor> DeserializeDescriptor(std::string_view text);

}  // namespace qzr::sketches::descriptors
