/*
 * Turns the controller's live measurements into plain entries of positions, writes these as JSON
 * inside a feature container, and goes the same way back to re-create them. Positions change from
 * scene to engineering coordinates when taken and back again when restored, so stored entries hold
 * engineering values only. Parse checks the container and the JSON's shape, while the entries'
 * type names are checked only when they are restored. Name, Version and Identifier travel in the
 * container's metadata and not in the JSON.
 */
#include "tools/measuring/MeasurementSnapshot.h"

#include <unordered_set>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/measuring/MeasureController.h"

namespace qzr::tools {

namespace {

using Json = core::OrderedJson;
using math::Vector3D;

// The ordered JSON keeps X, Y, Z in this order, so equal vectors give equal text.
Json Vector(const Vector3D& v) {
    return Json{{"X", v.X}, {"Y", v.Y}, {"Z", v.Z}};
}

// Missing members keep their defaults; a member of the wrong kind is a format error.
double Number(const Json& object, const char* name) {
    const auto it = object.find(name);
    // An absent member and an explicit null both read as 0, so {"X":1} becomes (1, 0, 0).
    if (it == object.end() || it->is_null()) {
        return 0.0;
    }
    // Whole numbers pass as well as fractions; a number written as text does not.
    if (!it->is_number()) {
        throw base::FormatError(std::string("The measurement member ") + name + " is no number.");
    }
    return it->get<double>();
}

// Strict about the object itself but lenient about its members, whose defaults and type checks
// come from Number.
Vector3D ReadVector(const Json& json) {
    if (!json.is_object()) {
        throw base::FormatError("A measurement's vector is not an object.");
    }
    return {Number(json, "X"), Number(json, "Y"), Number(json, "Z")};
}

// Gives a pointer into the object, or null for an absent or null member; it is valid only while
// the parsed JSON lives and stays unchanged.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Goes past the axis locks, so a locked axis cannot hold a restored node away from its saved
// place.
void Place(MeasureNode& node, const Vector3D& engineering) {
    node.SetPositionLockOverride(math::Extensions::ToSmallSceneCoordinates(engineering));
}

}  // namespace

std::string MeasurementSnapshot::ConvertMeasurementTypeToString(MeasurementType type) {
    switch (type) {
        case MeasurementType::Point:
            return "Point";
        case MeasurementType::Chain:
            return "Chain";
    }
    // Reached only by a value outside the enumeration, such as one cast from 5.
    throw base::ArgumentOutOfRangeError("type");
}

// The match is exact and case-sensitive: "point" throws. The names must stay equal to those
// ConvertMeasurementTypeToString writes, or saved entries can no longer be restored.
MeasurementType MeasurementSnapshot::ParseMeasurementType(const std::string& text) {
    if (text == "Point") {
        return MeasurementType::Point;
    }
    if (text == "Chain") {
        return MeasurementType::Chain;
    }
    throw base::ArgumentOutOfRangeError("type");
}

std::string MeasurementSnapshot::ToJson() const {
    // Starts as an array, so a snapshot without measurements writes [] and not null.
    Json measurements = Json::array();
    for (const MeasurementPersistentData& entry : ContainedMeasurements) {
        Json positions = Json::array();
        for (const Vector3D& p : entry.NodePositions) {
            positions.push_back(Vector(p));
        }
        measurements.push_back(Json{{"Type", entry.Type}, {"NodePositions", positions}});
    }
    Json json;
    json["ContainedMeasurements"] = measurements;
    json["CurrentCameraPosition"] = Vector(CurrentCameraPosition);
    json["CurrentCameraRotation"] = Vector(CurrentCameraRotation);
    return json.dump(2);
}

std::shared_ptr<shared::SerializationContainer> MeasurementSnapshot::ToContainer() const {
    auto container = std::make_shared<shared::SerializationContainer>();
    // The generated metadata is the base; the fields set below replace its values with the
    // snapshot's own.
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = Name;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.FeatureType = shared::FeatureTypes::MeasurementSnapshot;
    info.Identifier = Identifier;
    info.VersionIdentifier = Version;
    container->Info = info;
    container->Content = ToJson();
    return container;
}

// Checks in the order container, feature type, major version, content, so a foreign container is
// refused before its content is parsed. Throws on the first mismatch and never returns a partly
// filled snapshot.
MeasurementSnapshot MeasurementSnapshot::Parse(const shared::SerializationContainer* container) {
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::MeasurementSnapshot) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    // Only the major version decides: 1.7 is read like 1.0, while 2.0 is refused.
    if (info.MajorVersion != FileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    Json json;
    try {
        // A container without content reads as an empty object and yields no measurements and
        // default camera vectors.
        json = Json::parse(container->Content.value_or("{}"));
    } catch (const nlohmann::json::exception& error) {
        // The JSON library's exception is translated, so callers meet the same error type for
        // broken text as for a wrong shape.
        throw base::FormatError(std::string("The measurement's content is no JSON: ") + error.what());
    }
    if (!json.is_object()) {
        throw base::FormatError("The measurement's content is no JSON object.");
    }
    MeasurementSnapshot snapshot;
    if (const Json* list = Member(json, "ContainedMeasurements")) {
        if (!list->is_array()) {
            throw base::FormatError("The measurement's ContainedMeasurements are no array.");
        }
        for (const Json& item : *list) {
            if (!item.is_object()) {
                throw base::FormatError("A contained measurement is no object.");
            }
            MeasurementPersistentData entry;
            if (const Json* type = Member(item, "Type")) {
                if (!type->is_string()) {
                    throw base::FormatError("A contained measurement's Type is no text.");
                }
                // The text is taken over unchecked; a name such as "Line" passes here and throws
                // in RestoreMeasurements.
                entry.Type = type->get<std::string>();
            }
            if (const Json* positions = Member(item, "NodePositions")) {
                if (!positions->is_array()) {
                    throw base::FormatError("A contained measurement's NodePositions are no array.");
                }
                for (const Json& p : *positions) {
                    entry.NodePositions.push_back(ReadVector(p));
                }
            }
            snapshot.ContainedMeasurements.push_back(std::move(entry));
        }
    }
    if (const Json* position = Member(json, "CurrentCameraPosition")) {
        snapshot.CurrentCameraPosition = ReadVector(*position);
    }
    if (const Json* rotation = Member(json, "CurrentCameraRotation")) {
        snapshot.CurrentCameraRotation = ReadVector(*rotation);
    }
    snapshot.Name = info.Name;
    snapshot.Version = info.VersionIdentifier;
    snapshot.Identifier = info.Identifier;
    return snapshot;
}

// Replaces the entries and Version but leaves the name, the identifier and the camera vectors
// alone; the caller sets those.
void MeasurementSnapshot::TakeMeasurements(const MeasureController& controller) {
    std::vector<MeasurementPersistentData> entries;
    // Chains already written, known by address. The controller lists segments and not chains, so a
    // chain of three segments is met three times.
    std::unordered_set<const ChainedMeasurement*> written;
    const auto engineering = [](const math::types::Vector3& scene) {
        return math::Extensions::ToLargeEngineeringCoordinates(scene);
    };
    for (const auto& measurement : controller.GetMeasurements()) {
        if (const auto* point = dynamic_cast<const PointMeasurement*>(measurement.get())) {
            if (point->Node()) {
                entries.push_back({ConvertMeasurementTypeToString(MeasurementType::Point),
                                   {engineering(point->Node()->Position())}});
            }
        } else if (const auto* segment = dynamic_cast<const DistanceMeasurement*>(measurement.get())) {
            const auto chain = segment->Parent();
            MeasurementPersistentData entry{ConvertMeasurementTypeToString(MeasurementType::Chain), {}};
            // A segment outside any chain is saved as a chain of two positions and therefore comes
            // back as a chain.
            if (!chain) {
                if (segment->NodeA() && segment->NodeB()) {
                    entry.NodePositions = {engineering(segment->NodeA()->Position()),
                                           engineering(segment->NodeB()->Position())};
                    entries.push_back(std::move(entry));
                }
                continue;
            }
            // The insert fails for a chain seen before, so the chain's entry stands where its
            // first listed segment was.
            if (!written.insert(chain.get()).second) {
                continue;
            }
            // The walk from end to end gives one position more than there are segments in an open
            // chain: three segments give four.
            for (const auto& position : chain->NodePositionsInOrder()) {
                entry.NodePositions.push_back(engineering(position));
            }
            entries.push_back(std::move(entry));
        }
    }
    // Assigned only after the whole list was read, so an exception on the way leaves the old
    // entries and Version in place.
    ContainedMeasurements = std::move(entries);
    Version = core::Guid::NewGuid();
}

void MeasurementSnapshot::RestoreMeasurements(MeasureController& controller) const {
    for (const MeasurementPersistentData& entry : ContainedMeasurements) {
        // An unknown type throws here and ends the restore at that entry; the measurements made
        // for earlier entries stay.
        switch (ParseMeasurementType(entry.Type)) {
            case MeasurementType::Point: {
                if (entry.NodePositions.empty()) {
                    break;
                }
                const auto point = controller.CreatePointMeasurement();
                Place(*point->Node(), entry.NodePositions.front());
                break;
            }
            case MeasurementType::Chain: {
                if (entry.NodePositions.size() < 2) {
                    break;
                }
                // A new chain comes with one segment, whose two nodes take the first two
                // positions.
                const auto chain = controller.CreateChainedMeasurement();
                auto last = chain->Segments().front();
                Place(*last->NodeA(), entry.NodePositions[0]);
                Place(*last->NodeB(), entry.NodePositions[1]);
                for (std::size_t j = 2; j < entry.NodePositions.size(); ++j) {
                    // Each further position grows the chain from its latest end. Four positions
                    // fill the first segment with 0 and 1, then extend twice, for 2 and 3, which
                    // makes three segments.
                    last = chain->Extend(last->NodeB());
                    Place(*last->NodeB(), entry.NodePositions[j]);
                }
                // Totals and angles depend on several nodes, so the labels are written again once
                // every node has its final place.
                chain->UpdateChildLabels();
                break;
            }
        }
    }
    controller.Changed();
}

}  // namespace qzr::tools
