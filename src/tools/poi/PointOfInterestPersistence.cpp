/*
 * Turns a point's record into a feature container and back, and rebuilds a live point from it.
 * Reading runs in two stages: FromContainer checks the info and the JSON and yields a plain
 * record, then Load creates the scene object, initializes the point with the record and adds the
 * user's attributes. The controller supplies the view targets, the scene object and the attribute
 * repository, and gets the finished point last. A failure on the way removes what was built and
 * passes the error on.
 */
#include "tools/poi/PointOfInterestPersistence.h"

#include <unordered_set>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/views/ViewTarget.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/collections/StringComparer.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/poi/PointsOfInterest.h"

namespace qzr::tools {

namespace {

using Json = core::OrderedJson;

// Missing members keep their defaults; a member of the wrong kind is a format error.
double Number(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return 0.0;
    }
    if (!it->is_number()) {
        throw base::FormatError(std::string("The point of interest's member ") + name + " is no number.");
    }
    return it->get<double>();
}

// The pointer leads into the given object, so it must not be used after that JSON value is gone. A
// JSON null counts as missing.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The point's own attributes: a file never sets them.
bool IsBuiltIn(const std::string& key) {
    // The comparison ignores case, so "position x" in a file is skipped just like "Position X".
    static const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> builtIn{
        "Name", "Position X", "Position Y", "Position Z"};
    return builtIn.contains(key);
}

}  // namespace

std::string PersistedPointOfInterest::ToJson() const {
    Json attributes = Json::object();
    for (const auto& [key, value] : Attributes) {
        // Assigning by key means that a key listed twice keeps its last value.
        attributes[key] = value;
    }
    Json json;
    json["Target"] = Target.is_object() ? Target : Json::object();
    json["Position"] = Json{{"X", Position.X}, {"Y", Position.Y}, {"Z", Position.Z}};
    json["Attributes"] = attributes;
    return json.dump(2);
}

std::shared_ptr<shared::SerializationContainer> PersistedPointOfInterest::ToContainer() const {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    container->Content = ToJson();
    info.Name = Name;
    info.MajorVersion = ContainerFileVersionMajor;
    info.MinorVersion = ContainerFileVersionMinor;
    info.FeatureType = shared::FeatureTypes::PointOfInterest;
    info.Identifier = Identifier;
    info.VersionIdentifier = Version;
    container->Info = info;
    return container;
}

PersistedPointOfInterest PersistedPointOfInterest::FromContainer(
    const shared::SerializationContainer* container) {
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::PointOfInterest) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    // Only the major version decides: 1.7 is still read, 2.0 is refused.
    if (info.MajorVersion != ContainerFileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    Json json;
    try {
        // A container without content reads as an empty object, which gives a point at zero with
        // no attributes of its own.
        json = Json::parse(container->Content.value_or("{}"));
    } catch (const Json::parse_error& error) {
        throw base::FormatError(std::string("The point of interest's content is no JSON: ") + error.what());
    }
    if (!json.is_object()) {
        throw base::FormatError("The point of interest's content is no JSON object.");
    }
    PersistedPointOfInterest record;
    if (const Json* target = Member(json, "Target")) {
        record.Target = *target;
    }
    if (const Json* position = Member(json, "Position")) {
        if (!position->is_object()) {
            throw base::FormatError("The point of interest's position is no object.");
        }
        record.Position = {Number(*position, "X"), Number(*position, "Y"), Number(*position, "Z")};
    }
    if (const Json* attributes = Member(json, "Attributes")) {
        if (!attributes->is_object()) {
            throw base::FormatError("The point of interest's attributes are no object.");
        }
        for (const auto& [key, value] : attributes->items()) {
            if (value.is_string()) {
                record.Attributes.emplace_back(key, value.get<std::string>());
            } else if (!value.is_null()) {
                // Numbers, booleans and nested values are kept as their JSON text, so 5 becomes
                // "5" and true becomes "true"; nulls are dropped.
                record.Attributes.emplace_back(key, value.dump());
            }
        }
    }
    record.Name = info.Name;
    record.Version = info.VersionIdentifier;
    record.Identifier = info.Identifier;
    return record;
}

PointOfInterest& PointOfInterestPersistenceManager::Load(const shared::SerializationContainer* container,
                                                         PointOfInterestController& controller) {
    // The record is read and the views are checked before any scene object exists, so a bad
    // container leaves the scene as it was.
    const PersistedPointOfInterest record = PersistedPointOfInterest::FromContainer(container);
    auto* targets = controller.ViewTargets();
    if (targets == nullptr) {
        throw base::InvalidOperationError("Points of interest cannot be loaded before the views are ready.");
    }
    const PointTarget target = targets->FromPersistence(record.Target);
    engine::SceneObject* object = controller.CreatePointObject(target);
    auto* point = object->GetComponent<PointOfInterest>();
    try {
        if (point == nullptr) {
            throw base::InvalidOperationError("The point of interest's object has no point.");
        }
        // This creates the attribute store that the loop below writes to, and brings the saved
        // engineering position into scene coordinates.
        point->Initialize(target, controller.AttributeRepository(), record.Name, record.Identifier,
                          record.Version, math::Extensions::ToSmallSceneCoordinates(record.Position));
        for (const auto& [key, value] : record.Attributes) {
            if (IsBuiltIn(key)) {
                continue;
            }
            attributes::IAttributeValueProvider& provider = point->AttributeStore()->CreateAttribute(key);
            provider.SetValue(value);
            provider.SetDeletable(true);
        }
        // The store was registered during Initialize, before the file's attributes existed;
        // registering again makes their names known as well.
        point->AttributeStore()->RegisterToRepository();
    } catch (...) {
        // The attribute store has to leave the repository before the object that owns it is
        // destroyed. The point is not in the controller's list yet, which Forget tolerates.
        if (point != nullptr) {
            controller.Forget(*point);
        }
        engine::Scene::current().DestroyImmediate(object);
        throw;
    }
    // The point joins the list last, so a load that fails never shows up among the controller's
    // points.
    controller.AddPoint(*point);
    return *point;
}

}  // namespace qzr::tools
