#pragma once

// The centre of gravity of a set of model elements, from their attribute texts: the configurations that
// name the weight and centre attributes of one load state, the parsing of "number unit" texts into
// kilograms and metres, the per-element moments and the total and approximated centre of all of them.
// Positions are scene order (y up), without the geometry translation, in the frame of the elements' own
// session, in metres.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/json/OrderedJson.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::tools {

using model::elements::ElementIdentifier;

// The attributes that hold one load state's weight and centre of gravity (engineering order, Z up).
struct COGAttributeConfig {
    static constexpr const char* UIDAttribute = "Uid";
    static constexpr const char* FileNameAttribute = "QZRC FileName";

    std::string StateName;
    std::string Weight;
    std::string X;
    std::string Y;
    std::string Z;
    // Extra columns of the report, in insertion order, each name once.
    std::vector<std::string> AdditionalReportAttributes;

    // "Dry", "DryWeight", "Dry CG X/Y/Z", with "Name" and "Item Name" in the report.
    static COGAttributeConfig Default();

    // "QZRC FileName", "Uid", Weight, X, Y, Z (each once).
    std::vector<std::string> GetCalculationAttributeKeys() const;
    // {"StateName", "X", "Y", "Z", "Weight", "AdditionalReportAttributes": [...]}.
    core::OrderedJson ToDictionary() const;
    // The inverse of ToDictionary; missing members are empty. Not an object: none.
    static std::optional<COGAttributeConfig> FromDictionary(const core::OrderedJson& dictionary);
    // The settings' list; entries that are no configuration are left out.
    static std::vector<COGAttributeConfig> FromList(const core::OrderedJson& list);

    friend bool operator==(const COGAttributeConfig&, const COGAttributeConfig&) = default;
};

struct COGItem;

// One element's (or one result's) weight, centre and moment.
struct MomentOfForce {
    std::optional<math::types::Vector3> Force;
    std::optional<float> Weight;
    std::optional<math::types::Vector3> Torque;
    // The element; none for the two results.
    const COGItem* AssociatedItem = nullptr;

    // "\n X: …\n Y: …\n Z: …\n Weight: … kg", the coordinates in engineering order in the user's unit.
    std::string GetEngineeringLocation() const;
    static std::string FormatValue(double value, bool convertUnit);
};

struct COGItem {
    explicit COGItem(ElementIdentifier identifier) : Identifier(identifier) {}
    COGItem(const COGItem&) = delete;
    COGItem& operator=(const COGItem&) = delete;

    ElementIdentifier Identifier;
    std::string UID;
    std::optional<std::string> FileName;
    // One per configuration, in configuration order.
    std::vector<MomentOfForce> MomentsOfForce;

    // The first configuration's moment; only it takes part in the calculation and the report.
    const MomentOfForce* Current() const {
        return MomentsOfForce.empty() ? nullptr : &MomentsOfForce.front();
    }
    MomentOfForce* Current() { return MomentsOfForce.empty() ? nullptr : &MomentsOfForce.front(); }
};

using COGItems = std::vector<std::shared_ptr<COGItem>>;
using AttributeTexts = core::OrderedMap<std::string, std::optional<std::string>>;
using ElementAttributeTexts = core::OrderedMap<ElementIdentifier, AttributeTexts>;

// Reads one configuration's values of one element after the other.
class COGDataParser {
public:
    static constexpr double poundToKgFactor = 2.20462262;

    explicit COGDataParser(COGAttributeConfig config) : Config(std::move(config)) {}

    COGAttributeConfig Config;
    // Coordinates read without a unit (taken as metres).
    std::int32_t FallbackUnitsUsed = 0;
    // Values whose unit is unknown or of the wrong kind (a length as weight, a mass as coordinate): left out.
    std::int32_t UnknownUnitsUsed = 0;

    MomentOfForce ParseData(const AttributeTexts& values, const COGItem& item);
    // A weight in kilograms (a bare number is kilograms) or, with `length`, a coordinate in metres (a bare
    // number is metres and counted). Absent for a missing, unreadable or wrongly united value.
    std::optional<float> ParseFloatValue(const std::optional<std::string>& attributeName, bool length);
    // The centre in scene order; absent unless all three read.
    std::optional<math::types::Vector3> ParseCoordinates(const std::string& xName, const std::string& yName,
                                                         const std::string& zName);
    static void CalculateTorque(MomentOfForce& moment);
    static float CalculateTouqueAxis(float axisValue, float weight);
    std::optional<std::string> ParseValue(const std::string& attributeName) const;

    // The number of a value text: invariant culture, any sign, parentheses, exponent, surrounding blanks.
    static std::optional<double> ParseNumber(std::string_view text);
    // Unit to kilograms (case ignored): g, kg, t, lbm, lb, lbs, sl.
    static std::optional<double> ConvertMass(double value, std::string_view unit);
    // Unit to metres (case ignored): m, cm, mm, in, ft, yd, dft.
    static std::optional<double> ConvertLength(double value, std::string_view unit);

private:
    const AttributeTexts* _currentAttributeValues = nullptr;
};

class COGAttributeParserManager {
public:
    explicit COGAttributeParserManager(std::vector<COGAttributeConfig> configurations)
        : Config(std::move(configurations)) {}

    std::vector<COGAttributeConfig> Config;
    std::vector<COGDataParser> Parsers;
    std::int32_t FallbackUnitsUsed = 0;
    std::int32_t UnknownUnitsUsed = 0;

    // The attributes a calculation loads, each once.
    std::vector<std::string> UsedAttributes() const;
    COGItems Parse(const ElementAttributeTexts& elements);
    std::shared_ptr<COGItem> ParseSingle(const ElementIdentifier& element, const AttributeTexts& values);
};

// The per-configuration step of an item: its moment, its Uid (a GUID in canonical form) and file name.
void ParseItem(COGItem& item, const AttributeTexts& values, COGDataParser& parser);

// Each session file name's offset: its translation in scene order. Without a session list there is none.
class SessionOffsetService {
public:
    using Table = std::map<std::string, math::Vector3D, std::less<>>;

    explicit SessionOffsetService(std::optional<Table> sessionOffsets)
        : _sessionOffsets(std::move(sessionOffsets)) {}

    math::Vector3D GetSessionOffset(const MomentOfForce& moment) const;
    math::Vector3D GetSessionOffset(const std::optional<std::string>& fileName) const;
    // Throws InvalidOperationError with `failure` when the moment's session lies elsewhere than the first.
    void CheckSessionOffset(const MomentOfForce& moment, const std::string& failure);

private:
    std::optional<Table> _sessionOffsets;
    std::optional<math::Vector3D> _currentSessionOffset;
};

// The total (elements with weight and centre) and approximated (every weighted element, its box centre for
// a missing centre) results of one calculation.
class CenterOfGravityService {
public:
    // The element's bounding box in scene coordinates; none for an element the model does not know.
    using BoundsLookup = std::function<std::optional<math::types::Bounds>(const ElementIdentifier&)>;

    CenterOfGravityService(BoundsLookup bounds, std::optional<SessionOffsetService::Table> sessions,
                           std::string differentSessionsText)
        : _bounds(std::move(bounds)),
          _sessions(std::move(sessions)),
          _differentSessionsText(std::move(differentSessionsText)) {}

    MomentOfForce Total;
    MomentOfForce Approximated;

    // Fills Total and Approximated; throws InvalidOperationError when the sessions are shifted differently.
    void CalculateCOG(const std::vector<MomentOfForce*>& moments);
    // Clears the centre and moment of a moment whose centre lies outside its element's box.
    void CheckBounds(MomentOfForce& moment) const;
    const SessionOffsetService* Sessions() const { return _sessionOffsetService.get(); }

private:
    BoundsLookup _bounds;
    std::optional<SessionOffsetService::Table> _sessions;
    std::string _differentSessionsText;
    std::unique_ptr<SessionOffsetService> _sessionOffsetService;
};

}  // namespace qzr::tools
