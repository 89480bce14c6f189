/*
 * Turns sketch records into JSON and back. Writing lets the record's own class fill a JSON object;
 * reading asks the shared settings for a base pointer, and the creation converter registered there
 * takes the class from the binding table. That table sorts the item types into bound and ignored
 * ones, and CheckError compares it with the list of enumeration names. Both directions use the
 * same settings object, so a converter added there serves reading and writing alike.
 */
#include "sketches/descriptors/SketchJson.h"

#include <vector>

#include "base/Errors.h"
#include "core/json/JsonConverters.h"
#include "core/json/JsonCreationConverter.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::sketches::descriptors {

using core::OrderedJson;
using T = SketchItemType;

// --- Value converters ---------------------------------------------------------------------------------

OrderedJson GuidConverter::Write(const core::Guid& value, const core::JsonSerializerSettings&) const {
    // Format "D" fixes the hyphenated form without braces, whatever form the value was read from.
    return value.ToString("D");
}

std::optional<core::Guid> GuidConverter::Read(const OrderedJson& json,
                                              const core::JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    // Checked before the text is taken, so a number or an object gives a FormatError that quotes
    // the offending JSON instead of an error of the JSON library.
    if (!json.is_string()) {
        throw base::FormatError("Could not convert " + json.dump() + " to a GUID");
    }
    return core::Guid::Parse(json.get_ref<const std::string&>());
}

OrderedJson DynamicPropertiesConverter::Write(const DynamicPropertyMap& value,
                                              const core::JsonSerializerSettings&) const {
    OrderedJson out = OrderedJson::object();
    for (const auto& [name, text] : value.Items()) {
        // An absent value is written as null and an empty text as "", so the two stay apart after
        // a round trip.
        out[name] = text ? OrderedJson(*text) : OrderedJson(nullptr);
    }
    return out;
}

std::optional<DynamicPropertyMap> DynamicPropertiesConverter::Read(
    const OrderedJson& json, const core::JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    if (!json.is_object()) {
        throw base::FormatError("Unexpected JSON " + std::string(json.type_name()) +
                                " when reading the attributes of a sketch item");
    }
    DynamicPropertyMap map;
    for (const auto& [name, value] : json.items()) {
        // Null and strings must be handled before the general primitive case, because both are
        // primitives too: dump would turn null into the text "null" and put quotation marks round
        // a string. So null stays absent, "abc" stays abc, 1.5 becomes the text "1.5" and true
        // becomes "true". Written again, the last two come out as JSON strings. When two names
        // differ only in case, the later value replaces the earlier.
        if (value.is_null()) {
            map.insert_or_assign(name, std::nullopt);
        } else if (value.is_string()) {
            map.insert_or_assign(name, value.get<std::string>());
        } else if (value.is_primitive()) {
            map.insert_or_assign(name, value.dump());
        } else {
            // An object or array has no single text, so it stops the read instead of being
            // flattened.
            throw base::FormatError("The attribute \"" + name + "\" of a sketch item is no text");
        }
    }
    return map;
}

// --- The binding --------------------------------------------------------------------------------------

namespace {

template <class D>
core::TypeBinding Bind() {
    return core::TypeBinding::Of<D, BaseDescriptor>(core::TypeName<D>());
}

}  // namespace

// Sorts the 43 named item types into 22 bound and 21 ignored ones. A new type has to go into one
// of the two tables, or GetBinding throws for it. Several types may share a class: Column, Beam
// and Brace are all read as SteelDescriptor and differ by their type value. Since emplace keeps
// the first entry for a key, a second line for the same type would change nothing.
SketchItemTypeToDescriptorBinding::SketchItemTypeToDescriptorBinding() {
    _binding.emplace(T::Cube, Bind<BoxDescriptor>());
    _binding.emplace(T::EquipmentHorizontal, Bind<CylinderDescriptor>());
    _binding.emplace(T::EquipmentVertical, Bind<CylinderDescriptor>());
    _binding.emplace(T::Platform, Bind<PlatformDescriptor>());
    _binding.emplace(T::SymbolScaffold, Bind<SymbolScaffoldingRunDescriptor>());
    _binding.emplace(T::FacadeScaffoldingRun, Bind<SymbolScaffoldingRunDescriptor>());
    _binding.emplace(T::BirdcageScaffoldingRun, Bind<SymbolScaffoldingRunDescriptor>());
    _binding.emplace(T::GroundPlate, Bind<BoxDescriptor>());
    _binding.emplace(T::Column, Bind<SteelDescriptor>());
    _binding.emplace(T::Beam, Bind<SteelDescriptor>());
    _binding.emplace(T::Brace, Bind<SteelDescriptor>());
    _binding.emplace(T::Slab, Bind<BoxDescriptor>());
    _binding.emplace(T::PipingSystem, Bind<SketchPipingSystemSnapshot>());
    _binding.emplace(T::Sphere, Bind<SphereDescriptor>());
    _binding.emplace(T::HvacSystem, Bind<SketchHvacSystemSnapshot>());
    // Bound, but to no record class: reading one fails.
    _binding.emplace(T::Composite, std::nullopt);
    _binding.emplace(T::ParametricSymbol, Bind<ParametricSymbolDescriptor>());
    _binding.emplace(T::Container, Bind<ContainerDescriptor>());
    _binding.emplace(T::SketchSelectionContainer, Bind<ContainerDescriptor>());
    _binding.emplace(T::CablewaysSystem, Bind<SketchCablewaysSystemSnapshot>());
    _binding.emplace(T::CustomObj, Bind<CustomObjDescriptor>());
    _binding.emplace(T::ConvertedObj, Bind<ConvertedObjDescriptor>());

    _ignoredTypes = {T::None,
                     T::UserDefined,
                     T::Wall,
                     T::WallNode,
                     T::WallElement,
                     T::WallSection,
                     T::PipingNode,
                     T::PipingSection,
                     T::PipingSystemContainer,
                     T::PipingParametricSymbol,
                     T::PipingGroup,
                     T::Valve,
                     T::BallValve,
                     T::Filter,
                     T::PipeReducer,
                     T::Flange,
                     T::HvacNode,
                     T::HvacSection,
                     T::CablewaysNode,
                     T::CablewaysSection,
                     T::ProxyCube};
}

const core::TypeBinding* SketchItemTypeToDescriptorBinding::GetBinding(SketchItemType type) const {
    // Tested first, so a type that stood in both tables would count as ignored.
    if (_ignoredTypes.contains(type)) {
        throw base::ArgumentError("Abstract types do not have a binding: " + items::ToString(type));
    }
    const auto it = _binding.find(type);
    if (it == _binding.end()) {
        // ToString falls back to the number here, so a file with the unknown type 150 is reported
        // as "150".
        throw base::KeyNotFoundError("No descriptor binding for the SketchItemType " + items::ToString(type));
    }
    // The pointer reaches into the map, which does not change after the constructor, so it stays
    // valid as long as this provider lives.
    return it->second ? &*it->second : nullptr;
}

// Gathers all missing names before logging, so one run shows the whole list in one message, and it
// does not throw. It walks the name table, so a member without a row there goes unnoticed.
void SketchItemTypeToDescriptorBinding::CheckError() const {
    std::string missing;
    for (const auto& member : EnumNames(SketchItemType{})) {
        const auto type = static_cast<SketchItemType>(member.value);
        if (!_binding.contains(type) && !_ignoredTypes.contains(type)) {
            missing += std::string(member.name) + ";";
        }
    }
    if (!missing.empty()) {
        core::Logger().LogError("Descriptor binding missing for SketchItemTypes: " + missing);
    }
}

// --- Settings and records -------------------------------------------------------------------------------

const core::JsonSerializerSettings& SketchConstants::JsonSerializerSettings() {
    // Built once, on the first call, and then shared; initialising a local static is thread-safe
    // in C++. Callers get a const reference that stays valid for the rest of the run.
    static const core::JsonSerializerSettings settings = [] {
        core::JsonSerializerSettings s;
        s.Indented = false;
        s.Converters = {
            std::make_shared<core::Vector3DConverter>(),
            std::make_shared<core::Vector3Converter>(),
            std::make_shared<core::QuaternionConverter>(),
            std::make_shared<core::ColorConverter>(),
            std::make_shared<GuidConverter>(),
            std::make_shared<DynamicPropertiesConverter>(),
            std::make_shared<core::JsonCreationConverter<BaseDescriptor, SketchItemType>>(
                std::make_shared<SketchItemTypeToDescriptorBinding>()),
        };
        return s;
    }();
    return settings;
}

OrderedJson DescriptorToJson(const BaseDescriptor& descriptor) {
    OrderedJson out = OrderedJson::object();
    // The virtual WriteJson picks the fields of the actual class, so callers need not know which
    // record they hold.
    descriptor.WriteJson(out, SketchConstants::JsonSerializerSettings());
    return out;
}

std::string SerializeDescriptor(const BaseDescriptor& descriptor) {
    return DescriptorToJson(descriptor).dump();
}

std::shared_ptr<BaseDescriptor> DescriptorFromJson(const OrderedJson& json) {
    // The target type matters: asking for a pointer to BaseDescriptor brings in the creation
    // converter, which picks the derived class, whereas a concrete type would fix the class
    // beforehand.
    return SketchConstants::JsonSerializerSettings().FromJson<std::shared_ptr<BaseDescriptor>>(json);
}

std::shared_ptr<BaseDescriptor> DeserializeDescriptor(std::string_view text) {
    return DescriptorFromJson(core::JsonSerializerSettings::Parse(text));
}

}  // namespace qzr::sketches::descriptors
