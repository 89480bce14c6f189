/*
 * Turns a calculation type into a function that computes a text for one element, and serves those
 * texts as a read-only attribute. The constructor obtains the function once; GetCustomValue and
 * GetAttributeValues then run it anew on every call, with the DefaultValue of a source that holds
 * the element as its parameter. The functions that read the model keep copies of the getters and
 * not the model objects, so each call works on what the getters return at that time. A missing
 * storage or unreadable element properties give no value instead of an error.
 */
#include "attributes/customattributes/CalculatedCustomAttribute.h"

#include <algorithm>
#include <mutex>

#include "base/Errors.h"
#include "core/units/UnitSystemConverter.h"
#include "math/algebra/BoundsD.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"
#include "shared/colors/ColorHelper.h"
#include "shared/text/AttributeValueConcatenator.h"

namespace qzr::attributes {

namespace {

// An unset getter counts as one that returns null, because calling an empty std::function would
// throw std::bad_function_call.
template <typename T>
T* Ask(const std::function<T*()>& getter) {
    return getter ? getter() : nullptr;
}

model::elements::ElementStorage* ThreeDStorage(const CalculationServices& services) {
    auto* master = Ask(services.Elements);
    return master == nullptr ? nullptr : &master->GetThreeDElementStorage();
}

// Gives no value for an element that is not 3D. A std::exception from the storage also becomes no
// value, so that one unreadable element does not end a pass over many, as in GetAttributeValues.
std::optional<model::elements::ElementProperties> Properties(const CalculationServices& services,
                                                             const ElementIdentifier& element) {
    auto* storage = ThreeDStorage(services);
    if (storage == nullptr || element.Source != model::elements::ElementSource::ThreeD) {
        return std::nullopt;
    }
    try {
        return storage->GetElementProperties(element);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The box is converted before a coordinate is read from it, so the heights and the bounds template
// share one coordinate system.
std::optional<math::BoundsD> EngineeringBounds(const CalculationServices& services,
                                               const ElementIdentifier& element) {
    const auto properties = Properties(services, element);
    if (!properties) {
        return std::nullopt;
    }
    return math::Extensions::ToLargeEngineeringCoordinates(properties->Bounds());
}

std::string Length(double metres) {
    return core::UnitSystemConverter::ConvertToUserDefinedUnitString(metres);
}

// Stands in for a blank bounds parameter. The names between the percent signs must match the keys
// in BoundsValueAccessor::TryGetValue exactly.
const char* const kDefaultBoundsTemplate =
    "(%lowX%, %lowY%, %lowZ%) (%centerX%, %centerY%, %centerZ%) (%highX%, %highY%, %highZ%)";

// Parses each distinct template text once and keeps the result until the program ends. The
// returned reference may be used after the lock is released, because entries are never erased and
// each parsed object is held by pointer, so growth of the map does not move it.
const shared::AttributeValueConcatenator& ParsedTemplate(const std::string& text) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::unique_ptr<shared::AttributeValueConcatenator>> cache;
    std::lock_guard guard(lock);
    auto& slot = cache[text];
    // A parse that throws leaves an empty slot behind, so the next call with the same text parses
    // again instead of dereferencing null.
    if (!slot) {
        slot = std::make_unique<shared::AttributeValueConcatenator>(
            shared::AttributeValueConcatenator::ParseAttributeDefinition(text, true));
    }
    return *slot;
}

// Serves the ElementColor calculation and is also what VisibleColor falls back on.
std::optional<std::string> ElementColor(const CalculationServices& services,
                                        const ElementIdentifier& element) {
    const auto properties = Properties(services, element);
    if (!properties) {
        return std::nullopt;
    }
    return shared::ColorHelper::GetHexFromColor(properties->CalculateCurrentPrimaryColor(), false);
}

}  // namespace

bool BoundsValueAccessor::TryGetValue(const std::string& key, std::string& value) const {
    using Coordinate = double (*)(const math::BoundsD&);
    // The lambdas capture nothing and so convert to plain function pointers. That lets one static
    // table serve all boxes, with the box passed in at the call.
    static const std::unordered_map<std::string, Coordinate> keys{
        {"lowX", [](const math::BoundsD& b) { return b.Min().X; }},
        {"lowY", [](const math::BoundsD& b) { return b.Min().Y; }},
        {"lowZ", [](const math::BoundsD& b) { return b.Min().Z; }},
        {"centerX", [](const math::BoundsD& b) { return b.Center.X; }},
        {"centerY", [](const math::BoundsD& b) { return b.Center.Y; }},
        {"centerZ", [](const math::BoundsD& b) { return b.Center.Z; }},
        {"highX", [](const math::BoundsD& b) { return b.Max().X; }},
        {"highY", [](const math::BoundsD& b) { return b.Max().Y; }},
        {"highZ", [](const math::BoundsD& b) { return b.Max().Z; }},
    };
    const auto found = keys.find(key);
    if (found == keys.end()) {
        return false;
    }
    value = Length(found->second(_bounds));
    return true;
}

// The returned functions that need `services` capture it by value, so they may outlive the
// caller's object. An invalid type throws here, when the function is chosen, and not later when a
// value is asked for.
CalculateFunction CalculatedCustomAttributeFunctions::GetFunction(CalculationType type,
                                                                  const CalculationServices& services) {
    switch (type) {
        case CalculationType::TOS:
        case CalculationType::BOS:
            // `top` is fixed when the function is made. For a box from Z 2 to Z 5, TOS formats 5
            // and BOS formats 2.
            return [services, top = type == CalculationType::TOS](
                       const ElementIdentifier& element, const std::string&) -> std::optional<std::string> {
                const auto box = EngineeringBounds(services, element);
                if (!box) {
                    return std::nullopt;
                }
                return Length(top ? box->Max().Z : box->Min().Z);
            };
        case CalculationType::ElementColor:
            return [services](const ElementIdentifier& element, const std::string&) {
                return ElementColor(services, element);
            };
        case CalculationType::OriginalColor:
            return [services](const ElementIdentifier& element,
                              const std::string&) -> std::optional<std::string> {
                const auto properties = Properties(services, element);
                if (!properties) {
                    return std::nullopt;
                }
                return shared::ColorHelper::GetHexFromColor(properties->CalculateDefaultPrimaryColor(),
                                                            false);
            };
        case CalculationType::VisibleColor:
            return [services](const ElementIdentifier& element,
                              const std::string&) -> std::optional<std::string> {
                // A colour reported by the mesh controller wins. Without a controller, or when it
                // reports none for this element, the current colour from the element's properties
                // is used.
                if (auto* meshes = Ask(services.Meshes)) {
                    if (const auto shown = meshes->CalculateBaseElementColor(element)) {
                        return shared::ColorHelper::GetHexFromColor(*shown, true);
                    }
                }
                return ElementColor(services, element);
            };
        case CalculationType::StaticText:
            return [](const ElementIdentifier&, const std::string& parameter) -> std::optional<std::string> {
                // The parameter is the DefaultValue of the source, returned as it is without
                // asking the model, so this calculation yields a value even when no model is
                // loaded.
                return parameter;
            };
        case CalculationType::Bounds:
            return [services](const ElementIdentifier& element,
                              const std::string& parameter) -> std::optional<std::string> {
                // An empty parameter counts as blank too, since all_of over nothing is true.
                // Taking the character as unsigned char matters: isspace has undefined behaviour
                // for negative values, which bytes above 127 can be as plain char.
                const bool blank = std::all_of(parameter.begin(), parameter.end(),
                                               [](unsigned char c) { return std::isspace(c) != 0; });
                const auto& parsed = ParsedTemplate(blank ? std::string(kDefaultBoundsTemplate) : parameter);
                const auto box = EngineeringBounds(services, element);
                if (!box) {
                    return std::nullopt;
                }
                const BoundsValueAccessor values(*box);
                return parsed.GetValue([&values](const std::string& key) -> std::optional<std::string> {
                    std::string value;
                    return values.TryGetValue(key, value) ? std::optional<std::string>(value) : std::nullopt;
                });
            };
        // The parameter names the kind of link to look for, and which kinds are accepted depends
        // on where the element comes from. A 3D element with "Pdf" asks the lookup for Kind::Pdf;
        // a P&ID element with "Pdf" leaves `kind` unset and gets no value, as only ThreeD is
        // accepted there.
        case CalculationType::HasLink:
            return [services](const ElementIdentifier& element,
                              const std::string& parameter) -> std::optional<std::string> {
                using model::elements::ElementSource;
                const auto* links = Ask(services.Links);
                std::optional<IElementLinkLookup::Kind> kind;
                if (element.Source == ElementSource::SorviPid) {
                    if (ExtractEnum<SorviPidLinkType>(parameter) == SorviPidLinkType::ThreeD) {
                        kind = IElementLinkLookup::Kind::ThreeD;
                    }
                } else if (element.Source == ElementSource::ThreeD) {
                    switch (ExtractEnum<LinkType>(parameter)) {
                        case LinkType::SorviPid:
                            kind = IElementLinkLookup::Kind::SorviPid;
                            break;
                        case LinkType::Drawing:
                            kind = IElementLinkLookup::Kind::Drawing;
                            break;
                        case LinkType::Pdf:
                            kind = IElementLinkLookup::Kind::Pdf;
                            break;
                        default:
                            break;
                    }
                } else {
                    // This check comes before the one for a missing lookup, so an element of
                    // another source throws even when no lookup is registered.
                    throw base::ArgumentOutOfRangeError("The element is neither a 3D nor a P&ID element");
                }
                if (!kind || links == nullptr) {
                    return std::nullopt;
                }
                const auto linked = links->HasLink(element, *kind);
                // An unknown answer stays apart from "false": the element then has no value at
                // all, and GetAttributeValues leaves it out.
                if (!linked) {
                    return std::nullopt;
                }
                return std::string(*linked ? "true" : "false");
            };
        default:
            throw base::ArgumentOutOfRangeError("The calculation type is not valid");
    }
}

// `definition` is copied into the delegated call and not moved. The order in which arguments are
// evaluated is unspecified, so a move could empty it before Parameter1 is read. A Parameter1 that
// names no calculation makes the constructor throw, through GetFunction.
CalculatedCustomAttribute::CalculatedCustomAttribute(
    CustomAttributeDefinition definition,
    const std::vector<std::pair<CustomAttributeSourceDefinition,
                                std::shared_ptr<const std::unordered_set<ElementIdentifier>>>>&
        relevantElements,
    const CalculationServices& services)
    : CalculatedCustomAttribute(
          definition, relevantElements,
          CalculatedCustomAttributeFunctions::GetFunction(
              CalculatedCustomAttributeFunctions::ExtractEnum<CalculationType>(definition.Parameter1),
              services)) {}

CalculatedCustomAttribute::CalculatedCustomAttribute(
    CustomAttributeDefinition definition,
    const std::vector<std::pair<CustomAttributeSourceDefinition,
                                std::shared_ptr<const std::unordered_set<ElementIdentifier>>>>&
        relevantElements,
    CalculateFunction function)
    : _definition(std::move(definition)), _calculate(std::move(function)) {
    // A null set is replaced by an empty one, so the methods below can dereference
    // RelevantElements without a check.
    for (const auto& [source, elements] : relevantElements) {
        _attributeSources.push_back(
            {source, elements ? elements : std::make_shared<const std::unordered_set<ElementIdentifier>>()});
    }
}

// The source value is ignored, as the text depends on the element alone and its source's
// parameter. The first source that holds the element decides: if its calculation gives no value,
// later sources are not tried.
std::optional<std::string> CalculatedCustomAttribute::GetCustomValue(const std::optional<std::string>&,
                                                                     const ElementIdentifier& element) const {
    for (const auto& source : _attributeSources) {
        if (source.RelevantElements->contains(element)) {
            return _calculate(element, source.SourceDefinition.DefaultValue);
        }
    }
    return std::nullopt;
}

// Computes the text of every element in every source and groups the elements by it, so the cost
// grows with the number of elements on each call. Elements without a value are left out, and one
// held by two sources is listed once for each.
std::optional<std::unordered_map<std::string, std::vector<ElementIdentifier>>>
CalculatedCustomAttribute::GetAttributeValues() const {
    std::unordered_map<std::string, std::vector<ElementIdentifier>> values;
    for (const auto& source : _attributeSources) {
        for (const auto& element : *source.RelevantElements) {
            if (auto value = _calculate(element, source.SourceDefinition.DefaultValue)) {
                values[*value].push_back(element);
            }
        }
    }
    return values;
}

bool CalculatedCustomAttribute::IsIncluded(const ElementIdentifier& element) const {
    return std::any_of(_attributeSources.begin(), _attributeSources.end(),
                       [&element](const auto& source) { return source.RelevantElements->contains(element); });
}

// A single source has to hold the whole group. With sources {A, B} and {C}, the group {A, C} gives
// false although IsIncluded is true for both elements. An empty group gives true as soon as there
// is a source.
bool CalculatedCustomAttribute::HasCorrespondingMapping(
    const std::unordered_set<ElementIdentifier>& group) const {
    return std::any_of(_attributeSources.begin(), _attributeSources.end(), [&group](const auto& source) {
        return std::all_of(group.begin(), group.end(), [&source](const ElementIdentifier& element) {
            return source.RelevantElements->contains(element);
        });
    });
}

}  // namespace qzr::attributes
