/*
 * Turns the attribute texts of model elements into weights and centres and combines these into
 * weighted means. COGAttributeParserManager builds one COGDataParser per configuration and runs
 * each element through them, which gives a COGItem with one moment per configuration.
 * CenterOfGravityService then takes pointers to moments, drops centres that the bounds lookup does
 * not confirm, and works in two passes, weights first and positions second. SessionOffsetService
 * supplies the shift between a session's frame and the scene and refuses a mix of differently
 * shifted sessions. Moments point back to their items, so the items have to outlive the
 * calculation.
 */
#include "tools/cog/CenterOfGravity.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "core/logging/IDebugLogger.h"
#include "core/units/UnitSystemConverter.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"

namespace qzr::tools {

using math::Extensions;
using math::Vector3D;
using math::types::Vector3;

namespace {

// Keeps the order of first appearance; the linear search suits the handful of names in a
// configuration.
void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

// An absent member and one of another type both give an empty text, so a number stored under
// "Weight" reads as if there were no "Weight".
std::string Member(const core::OrderedJson& dictionary, const char* name) {
    const auto found = dictionary.find(name);
    return found != dictionary.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Vector3 ToFloat(const Vector3D& vector) {
    return {static_cast<float>(vector.X), static_cast<float>(vector.Y), static_cast<float>(vector.Z)};
}

}  // namespace

// --- COGAttributeConfig -----------------------------------------------------------------------------

COGAttributeConfig COGAttributeConfig::Default() {
    return {"Dry", "DryWeight", "Dry CG X", "Dry CG Y", "Dry CG Z", {"Name", "Item Name"}};
}

std::vector<std::string> COGAttributeConfig::GetCalculationAttributeKeys() const {
    std::vector<std::string> keys;
    // Two roles may name the same attribute: with "Pos" for both X and Y the result holds "Pos"
    // once, at the place of X.
    for (const std::string& key :
         {std::string(FileNameAttribute), std::string(UIDAttribute), Weight, X, Y, Z}) {
        AddOnce(keys, key);
    }
    return keys;
}

core::OrderedJson COGAttributeConfig::ToDictionary() const {
    core::OrderedJson dictionary = core::OrderedJson::object();
    dictionary["StateName"] = StateName;
    dictionary["X"] = X;
    dictionary["Y"] = Y;
    dictionary["Z"] = Z;
    dictionary["Weight"] = Weight;
    dictionary["AdditionalReportAttributes"] = AdditionalReportAttributes;
    return dictionary;
}

std::optional<COGAttributeConfig> COGAttributeConfig::FromDictionary(const core::OrderedJson& dictionary) {
    if (!dictionary.is_object()) {
        return std::nullopt;
    }
    // The initialiser follows the declaration order of the fields, with Weight before X, and not
    // the order in which ToDictionary writes them. All five are strings, so a swap would compile
    // and quietly mix up the roles.
    COGAttributeConfig config{Member(dictionary, "StateName"), Member(dictionary, "Weight"),
                              Member(dictionary, "X"),         Member(dictionary, "Y"),
                              Member(dictionary, "Z"),         {}};
    if (const auto extra = dictionary.find("AdditionalReportAttributes");
        extra != dictionary.end() && extra->is_array()) {
        for (const auto& name : *extra) {
            // Entries that are not strings are skipped and repeats dropped: ["Name", 5, "Name"]
            // gives just "Name".
            if (name.is_string()) {
                AddOnce(config.AdditionalReportAttributes, name.get<std::string>());
            }
        }
    }
    return config;
}

std::vector<COGAttributeConfig> COGAttributeConfig::FromList(const core::OrderedJson& list) {
    std::vector<COGAttributeConfig> configs;
    if (list.is_array()) {
        for (const auto& entry : list) {
            // Only an entry that is not an object is left out; an empty object still gives a
            // configuration, with empty names.
            if (auto config = FromDictionary(entry)) {
                configs.push_back(std::move(*config));
            }
        }
    }
    return configs;
}

// --- MomentOfForce ----------------------------------------------------------------------------------

std::string MomentOfForce::FormatValue(double value, bool convertUnit) {
    // Coordinates take the converting route, which returns finished text. The weight takes the
    // other one and is rounded to two decimals with ties to the even digit, so 1234.567 becomes
    // 1234.57.
    if (convertUnit) {
        return core::UnitSystemConverter::ConvertToUserDefinedUnitString(value);
    }
    return math::FormatDouble(math::RoundHalfEven(value, 2));
}

std::string MomentOfForce::GetEngineeringLocation() const {
    // A missing centre prints as the origin and a missing weight as 0, so a caller that has to
    // tell these from real values must test Force and Weight itself.
    const Vector3D engineering = Force ? Extensions::ToEngineeringCoordinates(*Force) : Vector3D();
    return "\n X: " + FormatValue(engineering.X, true) + "\n Y: " + FormatValue(engineering.Y, true) +
           "\n Z: " + FormatValue(engineering.Z, true) +
           "\n Weight: " + FormatValue(Weight.value_or(0.0F), false) + " kg";
}

// --- COGDataParser ----------------------------------------------------------------------------------

std::optional<double> COGDataParser::ParseNumber(std::string_view text) {
    text = base::Ascii::Trim(text);
    bool negative = false;
    // Parentheses mean a negative number, so "(5)" is -5. A minus inside flips the sign back:
    // "(-5)" is 5.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = base::Ascii::Trim(text.substr(1, text.size() - 2));
    }
    // The invariant currency sign, before or after the number.
    constexpr std::string_view kCurrency = "\xC2\xA4";
    if (text.starts_with(kCurrency)) {
        text = base::Ascii::Trim(text.substr(kCurrency.size()));
    } else if (text.ends_with(kCurrency)) {
        text = base::Ascii::Trim(text.substr(0, text.size() - kCurrency.size()));
    }
    bool signSeen = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = negative != (text.front() == '-');
        signSeen = true;
        text.remove_prefix(1);
    } else if (!text.empty() && (text.back() == '+' || text.back() == '-')) {
        negative = negative != (text.back() == '-');
        signSeen = true;
        text.remove_suffix(1);
    }
    // Only one sign is taken off above. std::from_chars accepts a leading minus itself, so without
    // this test "--5" would pass as 5 instead of being refused.
    if (text.empty() || (signSeen && (text.front() == '+' || text.front() == '-'))) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to use up the whole text, so "12kg" and "1.2.3" fail. from_chars also reads
    // "inf" and "nan", which the finite test turns away before they can spoil a sum.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> COGDataParser::ConvertMass(double value, std::string_view unit) {
    struct MassUnit {
        std::string_view Text;
        double Factor;
        bool Divide;
    };
    // Divide tells how to read Factor: false means kilograms per unit, true means units per
    // kilogram. So 250 g is 250 * 0.001 = 0.25 kg, and 22.0462262 lb is 22.0462262 / 2.20462262 =
    // 10 kg. A new row with the wrong flag would give the inverse scale without any error.
    static constexpr MassUnit kUnits[] = {
        {"g", 0.001, false},
        {"kg", 1.0, false},
        {"t", 1000.0, false},
        {"lbm", poundToKgFactor, true},
        {"lb", poundToKgFactor, true},
        {"lbs", poundToKgFactor, true},
        {"sl", 0.06852176556196105, true},
    };
    for (const MassUnit& entry : kUnits) {
        if (base::Ascii::EqualsIgnoreCase(unit, entry.Text)) {
            return entry.Divide ? value / entry.Factor : value * entry.Factor;
        }
    }
    return std::nullopt;
}

std::optional<double> COGDataParser::ConvertLength(double value, std::string_view unit) {
    // Centimetres are worked out here, 250 cm giving 2.5 m; the other lengths go through
    // UnitSystemConverter.
    if (base::Ascii::EqualsIgnoreCase(unit, "cm")) {
        return value / 100.0;
    }
    for (const std::string_view key : {"m", "mm", "in", "ft", "yd", "dft"}) {
        if (base::Ascii::EqualsIgnoreCase(unit, key)) {
            // Passes the key from the list and not the attribute's own spelling, so "MM" reaches
            // the converter as "mm".
            return core::UnitSystemConverter::ConvertToInternalUnit(value, key);
        }
    }
    return std::nullopt;
}

std::optional<std::string> COGDataParser::ParseValue(const std::string& attributeName) const {
    // The table is set only while ParseData runs; outside of it each lookup comes back empty.
    if (_currentAttributeValues == nullptr) {
        return std::nullopt;
    }
    const auto found = _currentAttributeValues->find(attributeName);
    return found != _currentAttributeValues->end() ? found->second : std::nullopt;
}

std::optional<float> COGDataParser::ParseFloatValue(const std::optional<std::string>& attributeName,
                                                    bool length) {
    if (!attributeName) {
        return std::nullopt;
    }
    std::optional<std::string> raw = ParseValue(*attributeName);
    if (!raw) {
        return std::nullopt;
    }
    std::string text = *raw;
    // A comma counts as the decimal sign: "12,5 kg" is read as 12.5 kg.
    std::replace(text.begin(), text.end(), ',', '.');
    // Split at single spaces: a leading space or two spaces in a row leave empty pieces.
    std::vector<std::string_view> pieces;
    // The pieces are views into text, so text must stay alive and unchanged until the unit has
    // been read.
    std::string_view rest = text;
    for (;;) {
        const auto space = rest.find(' ');
        pieces.push_back(rest.substr(0, space));
        if (space == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(space + 1);
    }
    const std::optional<double> number = ParseNumber(pieces.front());
    // The first piece is empty when the text starts with a space, and a tab around the number
    // fails the trim comparison. Such values are absent without being counted or logged.
    if (!number || pieces.front().empty() || pieces.front() != base::Ascii::Trim(pieces.front())) {
        return std::nullopt;
    }
    if (pieces.size() < 2) {
        if (length) {
            ++FallbackUnitsUsed;
        }
        return static_cast<float>(*number);
    }
    // Only the second piece is taken as the unit and later ones are ignored, so "5 kg net" is 5
    // kg. With two spaces, as in "5  kg", the second piece is empty and the value is dropped for
    // an unknown unit.
    const std::optional<double> converted =
        length ? ConvertLength(*number, pieces[1]) : ConvertMass(*number, pieces[1]);
    if (!converted) {
        ++UnknownUnitsUsed;
        core::Logger().LogWarning("Not supported unit key: " + std::string(pieces[1]) + " (attribute " +
                                  *attributeName + ")");
        return std::nullopt;
    }
    return static_cast<float>(*converted);
}

std::optional<Vector3> COGDataParser::ParseCoordinates(const std::string& xName, const std::string& yName,
                                                       const std::string& zName) {
    // All three are read before the test, so the unit counters see each coordinate and do not stop
    // at the first one that fails.
    const auto x = ParseFloatValue(xName, true);
    const auto y = ParseFloatValue(yName, true);
    const auto z = ParseFloatValue(zName, true);
    if (!x || !y || !z) {
        return std::nullopt;
    }
    return Extensions::ToSceneCoordinates(static_cast<double>(*x), static_cast<double>(*y),
                                          static_cast<double>(*z));
}

float COGDataParser::CalculateTouqueAxis(float axisValue, float weight) {
    // Rounded to two decimals, ties to even: 0.333 m at 2 kg gives 0.666 and is kept as 0.67.
    const float product = axisValue * weight;
    return static_cast<float>(math::RoundHalfEven(static_cast<double>(product), 2));
}

void COGDataParser::CalculateTorque(MomentOfForce& moment) {
    // Torque is set only when Weight and Force both exist, and CalculateCOG relies on that. Code
    // that clears Force has to clear Torque as well.
    if (!moment.Weight || !moment.Force) {
        return;
    }
    const float w = *moment.Weight;
    moment.Torque = Vector3(CalculateTouqueAxis(moment.Force->x, w), CalculateTouqueAxis(moment.Force->y, w),
                            CalculateTouqueAxis(moment.Force->z, w));
}

MomentOfForce COGDataParser::ParseData(const AttributeTexts& values, const COGItem& item) {
    // The table is borrowed for this call; the pointer is reset at the end so that a later lookup
    // cannot reach a table that is gone.
    _currentAttributeValues = &values;
    MomentOfForce moment;
    // The moment keeps the item's address, and the session and bounds checks read the file name
    // and identifier through it later. The item must therefore stay at the same address for as
    // long as the moment is used.
    moment.AssociatedItem = &item;
    moment.Weight = ParseFloatValue(Config.Weight, false);
    moment.Force = ParseCoordinates(Config.X, Config.Y, Config.Z);
    CalculateTorque(moment);
    _currentAttributeValues = nullptr;
    return moment;
}

void ParseItem(COGItem& item, const AttributeTexts& values, COGDataParser& parser) {
    // FileName is filled in after the moment is made, which works because the moment holds a
    // pointer to the item and not a copy of the name.
    item.MomentsOfForce.push_back(parser.ParseData(values, item));
    const auto find = [&values](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found != values.end() ? found->second : std::nullopt;
    };
    if (const auto uid = find(COGAttributeConfig::UIDAttribute)) {
        const auto guid = core::Guid::TryParse(*uid);
        // A text that does not parse as a GUID is kept as it stands.
        item.UID = guid ? guid->ToString("D") : *uid;
    } else {
        core::Logger().LogWarning("Element not found");
    }
    item.FileName = find(COGAttributeConfig::FileNameAttribute);
}

// --- COGAttributeParserManager ------------------------------------------------------------------------

std::vector<std::string> COGAttributeParserManager::UsedAttributes() const {
    std::vector<std::string> names;
    for (const COGAttributeConfig& config : Config) {
        // Each configuration brings the Uid and file name keys again; adding them once keeps the
        // load list free of repeats across configurations.
        for (const std::string& key : config.GetCalculationAttributeKeys()) {
            AddOnce(names, key);
        }
    }
    return names;
}

std::shared_ptr<COGItem> COGAttributeParserManager::ParseSingle(const ElementIdentifier& element,
                                                                const AttributeTexts& values) {
    auto item = std::make_shared<COGItem>(element);
    // Relies on the parsers that Parse has set up. With none, the item gets no moments and
    // Current() returns null.
    for (COGDataParser& parser : Parsers) {
        ParseItem(*item, values, parser);
    }
    return item;
}

COGItems COGAttributeParserManager::Parse(const ElementAttributeTexts& elements) {
    // New parsers start with zero counters, so the sums below cover this run alone. They add up
    // all configurations, including those that Current() passes over.
    Parsers.clear();
    for (const COGAttributeConfig& config : Config) {
        Parsers.emplace_back(config);
    }
    COGItems items;
    items.reserve(elements.size());
    for (const auto& [element, values] : elements) {
        items.push_back(ParseSingle(element, values));
    }
    FallbackUnitsUsed = 0;
    UnknownUnitsUsed = 0;
    for (const COGDataParser& parser : Parsers) {
        FallbackUnitsUsed += parser.FallbackUnitsUsed;
        UnknownUnitsUsed += parser.UnknownUnitsUsed;
    }
    return items;
}

// --- SessionOffsetService -----------------------------------------------------------------------------

Vector3D SessionOffsetService::GetSessionOffset(const std::optional<std::string>& fileName) const {
    // A missing file name, a missing session list and an unlisted session all give a zero shift.
    if (!fileName || !_sessionOffsets) {
        return {};
    }
    const auto found = _sessionOffsets->find(*fileName);
    return found != _sessionOffsets->end() ? found->second : Vector3D();
}

Vector3D SessionOffsetService::GetSessionOffset(const MomentOfForce& moment) const {
    return GetSessionOffset(moment.AssociatedItem != nullptr ? moment.AssociatedItem->FileName
                                                             : std::nullopt);
}

void SessionOffsetService::CheckSessionOffset(const MomentOfForce& moment, const std::string& failure) {
    const std::optional<std::string> name =
        moment.AssociatedItem != nullptr ? moment.AssociatedItem->FileName : std::nullopt;
    if (!name) {
        return;
    }
    // Without a table the iterator is a mere placeholder; the next condition tests the table first
    // and so does not compare it.
    const auto found = _sessionOffsets ? _sessionOffsets->find(*name) : decltype(_sessionOffsets->end())();
    if (!_sessionOffsets || found == _sessionOffsets->end()) {
        core::Logger().LogWarning("Can't find Session '" + *name + "'");
        return;
    }
    // The first listed session sets the reference for the life of this object. CalculateCOG makes
    // a new service for each run, so an earlier run's reference does not carry over.
    if (!_currentSessionOffset) {
        _currentSessionOffset = found->second;
        return;
    }
    if (found->second != *_currentSessionOffset) {
        throw base::InvalidOperationError(failure);
    }
}

// --- CenterOfGravityService ---------------------------------------------------------------------------

void CenterOfGravityService::CheckBounds(MomentOfForce& moment) const {
    if (!moment.Force) {
        return;
    }
    const std::optional<math::types::Bounds> box = moment.AssociatedItem != nullptr && _bounds
                                                       ? _bounds(moment.AssociatedItem->Identifier)
                                                       : std::nullopt;
    // The box lies in the scene and the centre in its session's frame, so the box is shifted back
    // by the session's offset before the two are compared. Otherwise a correct centre in a shifted
    // session would be thrown away.
    if (box) {
        math::types::Bounds moved = *box;
        moved.center =
            box->center - Extensions::ToSmallCoordinates(_sessionOffsetService->GetSessionOffset(moment));
        if (moved.Contains(*moment.Force)) {
            return;
        }
    }
    // Reached when the centre is outside the box or there is no box to test it against. Weight
    // stays, so the element still counts as weighted.
    moment.Force.reset();
    moment.Torque.reset();
}

void CenterOfGravityService::CalculateCOG(const std::vector<MomentOfForce*>& moments) {
    _sessionOffsetService = std::make_unique<SessionOffsetService>(_sessions);
    // Both results start at the origin with zero weight because the passes below add to them;
    // their Force is therefore present even when no element contributes.
    Total = MomentOfForce{Vector3(0, 0, 0), 0.0F, std::nullopt, nullptr};
    Approximated = MomentOfForce{Vector3(0, 0, 0), 0.0F, std::nullopt, nullptr};
    for (MomentOfForce* moment : moments) {
        // Has to come before the weights are summed: a centre cleared here must no longer count
        // towards Total, or its weight would enter the divisor without a matching torque.
        CheckBounds(*moment);
        _sessionOffsetService->CheckSessionOffset(*moment, _differentSessionsText);
        *Approximated.Weight += moment->Weight.value_or(0.0F);
        if (moment->Weight && moment->Force) {
            *Total.Weight += *moment->Weight;
        }
    }
    const float totalWeight = *Total.Weight;
    const float approximatedWeight = *Approximated.Weight;
    // The second pass needs the finished weights as divisors. With 10 kg at x = 1 and 30 kg at x =
    // 3 the torques are 10 and 90, and Total becomes 10 / 40 + 90 / 40 = 2.5.
    for (const MomentOfForce* moment : moments) {
        if (!moment->Weight) {
            continue;
        }
        if (moment->Torque) {
            if (totalWeight != 0.0F) {
                *Total.Force += *moment->Torque / totalWeight;
            }
            if (approximatedWeight != 0.0F) {
                *Approximated.Force += *moment->Torque / approximatedWeight;
            }
            continue;
        }
        // Only moments with a weight but no centre get here, and the box centre stands in. Adding
        // 10 kg with a box centre at x = 7 to the example above makes the approximated weight 50
        // and x = 0.2 + 1.8 + 1.4 = 3.4, while Total stays at 2.5.
        const std::optional<math::types::Bounds> box = moment->AssociatedItem != nullptr && _bounds
                                                           ? _bounds(moment->AssociatedItem->Identifier)
                                                           : std::nullopt;
        if (!box || approximatedWeight == 0.0F) {
            continue;
        }
        const Vector3D offset = _sessionOffsetService->GetSessionOffset(*moment);
        // Brings the box centre into the session frame that the read centres use, so both kinds
        // can be added up.
        const Vector3 centre = ToFloat(Extensions::ToLargeCoordinates(box->center - ToFloat(offset)));
        *Approximated.Force += centre * *moment->Weight / approximatedWeight;
    }
}

}  // namespace qzr::tools
