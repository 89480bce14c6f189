/*
 * Builds the attributes and definitions that property sets show, and converts their text between
 * stored and shown form. A field's rules travel in its definition: Parameter1 holds the smallest
 * value and Parameter3 the number of decimals, and FilterOf and FromShown read both back. ToShown
 * turns a stored length into the user's unit, while FromShown rounds, limits and converts an entry
 * for storing. The rest measures the bend between two routing sections and ties a steel profile
 * attribute to its item.
 */
#include "sketches/properties/SketchProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "attributes/custom/CodeList.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/units/UnitSystemConverter.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/properties/SketchPropertyHelpers.h"
#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::properties {

// --- Recipes ----------------------------------------------------------------------------------------

namespace SketchPropertyUtils {
attributes::CustomAttributeDefinition InputFloat() {
    attributes::CustomAttributeDefinition definition;
    definition.Mode = attributes::CustomAttributeDataType::Numeric;
    definition.Parameter3 = "2";
    definition.AttributeSource = model::AttributeSource::Default;
    return definition;
}

// The "0" does two jobs: FilterOf picks UnsignedDecimal, which drops a minus, and FromShown raises
// a negative entry to 0.
attributes::CustomAttributeDefinition InputUnsignedFloat() {
    attributes::CustomAttributeDefinition definition = InputFloat();
    definition.Parameter1 = "0";
    return definition;
}

// Parameter3 stays unset on purpose: empty beside a "0" in Parameter1, it makes FilterOf choose
// Integer and FromShown return a whole number.
attributes::CustomAttributeDefinition InputInt() {
    attributes::CustomAttributeDefinition definition;
    definition.Mode = attributes::CustomAttributeDataType::Numeric;
    definition.Parameter1 = "0";
    definition.AttributeSource = model::AttributeSource::Default;
    return definition;
}

attributes::CustomAttributeDefinition Choice(const std::vector<std::string>& names) {
    attributes::CustomAttributeDefinition definition;
    definition.Mode = attributes::CustomAttributeDataType::CodeList;
    definition.AttributeSource = model::AttributeSource::Default;
    auto list = std::make_shared<attributes::CodeList>("");
    for (const std::string& name : names) {
        // The name also serves as the key, so a value can be set as the plain name, such as
        // "Male".
        list->Add(name)->Key = name;
    }
    definition.CodeList = std::move(list);
    return definition;
}

attributes::CustomAttributeDefinition GetSteelProfilesDefinition() {
    std::vector<std::string> names;
    for (const core::EnumName& entry : kProfileNames) {
        names.emplace_back(entry.name);
    }
    return Choice(names);
}

std::string Format(double value) {
    char buffer[64];
    // What would round to zero becomes 0.0 first, since -0.004 would otherwise print as "-0.00".
    std::snprintf(buffer, sizeof buffer, "%.2f", std::abs(value) < 0.005 ? 0.0 : value);
    std::string text = buffer;
    const std::string_view separator = core::Globals::UiCultureInformation().NumberDecimalSeparator;
    if (!separator.empty() && separator != ".") {
        if (const auto dot = text.find('.'); dot != std::string::npos) {
            text.replace(dot, 1, separator);
        }
    }
    return text;
}

InputFilter FilterOf(const attributes::CustomAttributeDefinition& definition) {
    if (definition.Mode != attributes::CustomAttributeDataType::Numeric) {
        return InputFilter::None;
    }
    // Compared as text, so a limit written "0.0" falls through to Decimal.
    if (definition.Parameter1 == "0") {
        return definition.Parameter3.empty() ? InputFilter::Integer : InputFilter::UnsignedDecimal;
    }
    return InputFilter::Decimal;
}

std::string ApplyFilter(InputFilter filter, std::string_view text) {
    if (filter == InputFilter::None) {
        return std::string(text);
    }
    std::string kept;
    // Characters are judged one by one whatever their place, so "1-2,3" passes Decimal whole and
    // may still fail to parse in FromShown.
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '-' && filter != InputFilter::UnsignedDecimal;
        const bool separator = (c == '.' || c == ',') && filter != InputFilter::Integer;
        if (digit || sign || separator) {
            kept.push_back(c);
        }
    }
    return kept;
}

IAttributeValueProvider& CreateUnsignedFloat(SketchItemAttributeStore& store, const std::string& key,
                                             const std::string& value) {
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    // Makes ToShown and FromShown convert the value, so the caller passes it in internal units,
    // not the user's.
    attribute.SetConsiderUserUnits(true);
    attribute.SetDefinition(InputUnsignedFloat());
    attribute.SetValue(value);
    attribute.SetDeletable(false);
    return attribute;
}

// Matches within 0.0001 because floats for the same diameter may differ slightly; the first row in
// range wins, and no match gives an empty name.
std::string FindDiameterEntry(const piping::PipingSpecification& specification, float diameter) {
    for (const piping::PipingDiameter& row : specification.NPDs) {
        if (std::fabs(row.Diameter - diameter) < 0.0001F) {
            return row.Name;
        }
    }
    return {};
}

IAttributeValueProvider& CreateDiameter(SketchItemAttributeStore& store, const std::string& key,
                                        const piping::PipingSpecification& specification, float diameter) {
    std::vector<std::string> names;
    for (const piping::PipingDiameter& row : specification.NPDs) {
        names.push_back(row.Name);
    }
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    attribute.SetDefinition(Choice(names));
    attribute.SetSerializeDisabled(true);
    attribute.SetDeletable(false);
    // Looked up in the same rows as the choices, so the value is a listed name, or empty when no
    // row fits.
    attribute.SetValueSilently(FindDiameterEntry(specification, diameter));
    return attribute;
}

std::string EndPreparationName(piping::EndPreparationType type) {
    switch (type) {
        case piping::EndPreparationType::Male:
            return "Male";
        case piping::EndPreparationType::Female:
            return "Female";
        case piping::EndPreparationType::Bolted:
            break;
    }
    return "Bolted";
}

IAttributeValueProvider& CreateEndPreparation(SketchItemAttributeStore& store, const std::string& key,
                                              piping::EndPreparationType type) {
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    attribute.SetDefinition(Choice({"Male", "Female", "Bolted"}));
    attribute.SetSerializeDisabled(true);
    attribute.SetDeletable(false);
    attribute.SetValueSilently(EndPreparationName(type));
    return attribute;
}

// When both sections join the same two nodes, the FromNode of s2 is returned; null means s1
// contains neither end of s2.
routing::RoutingNode* GetMutualNode(const routing::RoutingSection& s1, const routing::RoutingSection& s2) {
    if (s1.Contains(s2.FromNode())) {
        return s2.FromNode();
    }
    if (s1.Contains(s2.ToNode())) {
        return s2.ToNode();
    }
    return nullptr;
}

float CalcSectionsAngle(const routing::RoutingSection& s1, const routing::RoutingSection& s2,
                        const routing::RoutingNode* node) {
    if (node == nullptr) {
        node = GetMutualNode(s1, s2);
    }
    if (node == nullptr) {
        core::Logger().LogError("Sections " + s1.ToString() + " and " + s2.ToString() +
                                " don't contains mutual node!");
        // Callers cannot tell this 0 from that of a straight run; only the log shows the
        // difference.
        return 0.0F;
    }
    const Vector3 a = s1.GetDirectionRelativeToNode(node);
    const Vector3 b = s2.GetDirectionRelativeToNode(node);
    // A pipe of no length has no direction to bend from.
    if (a.magnitude() < 0.0001F || b.magnitude() < 0.0001F) {
        return 0.0F;
    }
    // The result is the bend, not the angle between the pipes: directions pointing opposite ways
    // from the node are 180 degrees apart and give 0, and a right angle gives 90.
    return 180.0F - Vector3::Angle(a, b);
}

namespace {
std::string FormatPrecise(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string text = buffer;
    // The point stops this loop before the zeros of the whole part: "100.000000" ends as "100" and
    // "2.500000" as "2.5". The separator is swapped last because the trim below looks for '.'.
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    const std::string_view separator = core::Globals::UiCultureInformation().NumberDecimalSeparator;
    if (!separator.empty() && separator != ".") {
        if (const auto dot = text.find('.'); dot != std::string::npos) {
            text.replace(dot, 1, separator);
        }
    }
    return text;
}
}  // namespace

std::string ToShown(const IAttributeValueProvider& attribute) {
    const std::string value = attribute.Value().value_or("");
    if (!attribute.ConsiderUserUnits()) {
        return value;
    }
    const auto metres = edit::TryParseWithUiCulture(value);
    return metres ? Format(core::UnitSystemConverter::ConvertToUserDefinedUnitDouble(*metres)) : value;
}

// Text that does not parse comes back unchanged, so the caller gets no sign of a bad number.
std::string FromShown(const IAttributeValueProvider& attribute, const std::string& text) {
    const attributes::CustomAttributeDefinition& definition = attribute.Definition();
    if (definition.Mode != attributes::CustomAttributeDataType::Numeric) {
        return text;
    }
    auto value = edit::TryParseWithUiCulture(text);
    if (!value) {
        return text;
    }
    // Rounding and the lower limit work in the unit the user typed, so they come before the
    // conversion: with millimetres shown, 12.346 becomes 12.35 and then 0.01235 metres, where
    // rounding afterwards would leave 0.01.
    if (!definition.Parameter3.empty()) {
        const double scale = std::pow(10.0, std::stoi(definition.Parameter3));
        *value = std::round(*value * scale) / scale;
    }
    // With "0" as the limit, -3 becomes 0; a Parameter1 that does not parse sets no limit.
    if (const auto smallest = edit::TryParseWithUiCulture(definition.Parameter1)) {
        *value = std::max(*value, *smallest);
    }
    // Whole numbers leave before the unit conversion: 2.6 is stored as "3" whatever the user's
    // unit.
    if (definition.Parameter3.empty() && definition.Parameter1 == "0") {
        return std::to_string(static_cast<long long>(std::llround(*value)));
    }
    if (attribute.ConsiderUserUnits()) {
        *value = core::UnitSystemConverter::ConvertUIUnitToInternalUnit(*value);
    }
    return FormatPrecise(*value);
}
}  // namespace SketchPropertyUtils

IAttributeValueProvider& SketchPropertyUtils::InititializeSteelProfilesAttribute(
    SketchProperties& properties, attributes::CustomAttributeDefinition definition) {
    items::SketchItem* item = properties.Item();
    const auto* steel = dynamic_cast<const items::ISteelProfile*>(item);
    // Columns and platforms start from their own profile; other items start at HEB300, even those
    // that implement ISteelProfile.
    const bool ownProfile = item != nullptr && (item->Type == items::SketchItemType::Column ||
                                                item->Type == items::SketchItemType::Platform);
    IAttributeValueProvider& attribute = properties.Attributes().CreateAttribute(K::Profile);
    attribute.SetValue(ownProfile && steel != nullptr ? ProfileName(steel->SteelProfile()) : "HEB300");
    attribute.SetDefinition(std::move(definition));
    attribute.SetDeletable(false);
    // Subscribed after SetValue, so the starting value does not run this handler. It keeps a
    // pointer to properties, which must outlive the subscription, and fetches the item anew at
    // each change.
    attribute.ValueChanged().Subscribe([owner = &properties](const std::optional<std::string>& text) {
        items::SketchItem* changed = owner->Item();
        auto* member = dynamic_cast<items::ISteelProfile*>(changed);
        items::SteelProfiles profile{};
        // The name must match exactly, case included; otherwise the item keeps its profile.
        if (member == nullptr || ProfileByName(text.value_or(""), profile) == nullptr) {
            return;
        }
        member->setSteelProfile(profile);
        // Runs after the profile is set and before the change is recorded, so both steps see the
        // new profile.
        changed->UpdateSketchItemProperties();
        if (owner->Context() != nullptr) {
            owner->Context()->RecordChange(*changed);
        }
    });
    return attribute;
}

}  // namespace qzr::sketches::properties
