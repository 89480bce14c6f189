#include "tools/mapping/TwoDToThreeDPersistenceManager.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "shared/crypto/Base64.h"

namespace qzr::tools {

namespace {

using Json = core::OrderedJson;
using Entry = ProjectionMappingConfigurationEntry;

Json Vector2(const math::Vector2D& value) {
    return Json{{"X", value.X}, {"Y", value.Y}};
}
Json Vector3(const math::Vector3D& value) {
    return Json{{"X", value.X}, {"Y", value.Y}, {"Z", value.Z}};
}

const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void Wrong(const char* name, const char* kind) {
    throw base::FormatError(std::string("The 2D-to-3D mapping's member ") + name + " is no " + kind + ".");
}

double Number(const Json& object, const char* name) {
    const Json* value = Member(object, name);
    if (value == nullptr) {
        return 0.0;
    }
    if (!value->is_number()) {
        Wrong(name, "number");
    }
    return value->get<double>();
}

bool Boolean(const Json& object, const char* name) {
    const Json* value = Member(object, name);
    if (value == nullptr) {
        return false;
    }
    if (!value->is_boolean()) {
        Wrong(name, "boolean");
    }
    return value->get<bool>();
}

std::optional<std::string> Text(const Json& object, const char* name) {
    const Json* value = Member(object, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        Wrong(name, "text");
    }
    return value->get<std::string>();
}

const Json& Object(const Json& object, const char* name) {
    static const Json empty = Json::object();
    const Json* value = Member(object, name);
    if (value == nullptr) {
        return empty;
    }
    if (!value->is_object()) {
        Wrong(name, "object");
    }
    return *value;
}

core::Guid GuidMember(const Json& object, const char* name) {
    const auto text = Text(object, name);
    if (!text) {
        return core::Guid::Empty();
    }
    const auto guid = core::Guid::TryParse(*text);
    if (!guid) {
        Wrong(name, "GUID");
    }
    return *guid;
}

math::Vector2D ReadVector2(const Json& object, const char* name) {
    const Json& value = Object(object, name);
    return {Number(value, "X"), Number(value, "Y")};
}

math::Vector3D ReadVector3(const Json& object, const char* name) {
    const Json& value = Object(object, name);
    return {Number(value, "X"), Number(value, "Y"), Number(value, "Z")};
}

Json NameOrNull(std::optional<std::string_view> name) {
    return name ? Json(std::string(*name)) : Json(nullptr);
}

Json ToEntity(const std::optional<ProjectionConfiguration>& configuration) {
    Json record;
    Json coordinates = Json::array();
    if (!configuration) {
        record["MappingType"] = nullptr;
        record["MappedCoordinates"] = coordinates;
        record["Origin3d"] = Vector3({});
        record["Rotation"] = Vector3({});
        record["ViewPort2d"] = Json{{"Min", Vector3({})}, {"Size", Vector3({})}};
        record["Origin2d"] = Vector2({});
        record["AxisPinning"] = nullptr;
        record["AxisOffset"] = 0.0;
        record["Scale"] = 0.0;
        record["NotInitialized"] = true;
        return record;
    }
    if (configuration->MappedCoordinates) {
        for (const MappedCoordinates& pair : *configuration->MappedCoordinates) {
            coordinates.push_back(
                Json{{"TwoD", Vector2(pair.TwoD)},
                     {"ThreeD", Vector3(pair.ThreeD)},
                     {"ThreeDAxisPinningAdjusted", Vector3(pair.ThreeDAxisPinningAdjusted)}});
        }
    }
    const math::Bounds2D& viewPort = configuration->ViewPort2d;
    const math::Vector2D min = viewPort.Min();
    const math::Vector2D size = viewPort.Size();
    record["MappingType"] = NameOrNull(ToName(configuration->MappingType));
    record["MappedCoordinates"] = coordinates;
    record["Origin3d"] = Vector3(configuration->Origin3d);
    record["Rotation"] = Vector3(configuration->Rotation);
    record["ViewPort2d"] = Json{{"Min", Vector3({min.X, min.Y, 0})}, {"Size", Vector3({size.X, size.Y, 0})}};
    record["Origin2d"] = Vector2(configuration->Origin2d);
    record["AxisPinning"] = NameOrNull(ToName(configuration->AxisPinning));
    record["AxisOffset"] = static_cast<double>(configuration->AxisOffset);
    record["Scale"] = configuration->Scale;
    record["NotInitialized"] = false;
    return record;
}

std::optional<ProjectionConfiguration> FromEntity(const Json& json) {
    // A mapping written without a projection record has none: a default record would be a projection
    // of zero pose without point pairs that the display cannot show.
    const Json* record = Member(json, "ProjectionConfiguration");
    if (record == nullptr) {
        return std::nullopt;
    }
    if (!record->is_object()) {
        Wrong("ProjectionConfiguration", "object");
    }
    if (Boolean(*record, "NotInitialized")) {
        return std::nullopt;
    }
    ProjectionConfiguration configuration;
    if (const auto name = Text(*record, "MappingType")) {
        configuration.MappingType = MappingTypeFromName(*name).value_or(MappingType::Picture);
    }
    if (const auto name = Text(*record, "AxisPinning")) {
        configuration.AxisPinning = AxisPinningFromName(*name).value_or(OrthogonalMappingAxisPinning::None);
    }
    configuration.AxisOffset = static_cast<float>(Number(*record, "AxisOffset"));
    configuration.Scale = Number(*record, "Scale");
    configuration.Origin3d = ReadVector3(*record, "Origin3d");
    configuration.Rotation = ReadVector3(*record, "Rotation");
    configuration.Origin2d = ReadVector2(*record, "Origin2d");
    const Json& viewPort = Object(*record, "ViewPort2d");
    const math::Vector3D min = ReadVector3(viewPort, "Min");
    const math::Vector3D size = ReadVector3(viewPort, "Size");
    configuration.ViewPort2d.SetBoundsFromMinAndMax({min.X, min.Y}, {min.X + size.X, min.Y + size.Y});
    auto& pairs = configuration.MappedCoordinates.emplace();
    if (const Json* list = Member(*record, "MappedCoordinates")) {
        if (!list->is_array()) {
            Wrong("MappedCoordinates", "list");
        }
        for (const Json& item : *list) {
            if (!item.is_object()) {
                Wrong("MappedCoordinates", "list of point pairs");
            }
            MappedCoordinates pair;
            pair.TwoD = ReadVector2(item, "TwoD");
            pair.ThreeD = ReadVector3(item, "ThreeD");
            pair.ThreeDAxisPinningAdjusted = ReadVector3(item, "ThreeDAxisPinningAdjusted");
            pairs.push_back(pair);
        }
    }
    return configuration;
}

}  // namespace

std::string TwoDToThreeDPersistenceManager::ToJson(const Entry& entry) {
    Json json;
    json["Identifier"] = entry.Identifier.ToString();
    json["Source"] = NameOrNull(ToName(entry.Source));
    json["Name"] = entry.Name ? Json(*entry.Name) : Json(nullptr);
    json["ProjectionConfiguration"] = ToEntity(entry.ProjectionConfiguration);
    json["ProjectionActive"] = entry.ProjectionActive;
    json["FocalLengthInMM"] = static_cast<double>(entry.FocalLengthInMM);
    json["OrthogonalAlpha"] = static_cast<double>(entry.OrthogonalAlpha);
    json["DrawingPath"] = entry.DrawingPath ? Json(*entry.DrawingPath) : Json(nullptr);
    json["PictureUid"] = entry.PictureUid.ToString();
    json["PictureFileData"] =
        entry.PictureFileData ? Json(shared::Base64::Encode(*entry.PictureFileData)) : Json(nullptr);
    return json.dump(2);
}

std::unique_ptr<Entry> TwoDToThreeDPersistenceManager::FromJson(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& error) {
        throw base::FormatError(std::string("The 2D-to-3D mapping's content is no JSON: ") + error.what());
    }
    if (!json.is_object()) {
        throw base::FormatError("The 2D-to-3D mapping's content is no JSON object.");
    }
    auto entry = std::make_unique<Entry>();
    entry->Identifier = GuidMember(json, "Identifier");
    entry->Name = Text(json, "Name");
    const auto source = Text(json, "Source");
    if (const auto value = source ? SourceTypeFromName(*source) : std::nullopt) {
        entry->Source = *value;
    } else {
        core::Logger().LogError("Couldn't map source type " + source.value_or(std::string()) +
                                " for mapping config with identifier " + entry->Identifier.ToString() +
                                " and name " + entry->Name.value_or(std::string()));
    }
    entry->ProjectionConfiguration = FromEntity(json);
    entry->ProjectionActive = Boolean(json, "ProjectionActive");
    entry->FocalLengthInMM = static_cast<float>(Number(json, "FocalLengthInMM"));
    entry->OrthogonalAlpha = static_cast<float>(Number(json, "OrthogonalAlpha"));
    if (const auto data = Text(json, "PictureFileData")) {
        auto bytes = shared::Base64::Decode(*data);
        if (!bytes) {
            Wrong("PictureFileData", "Base64 text");
        }
        entry->PictureFileData = std::move(*bytes);
    }
    entry->DrawingPath = Text(json, "DrawingPath");
    entry->PictureUid = GuidMember(json, "PictureUid");
    return entry;
}

std::shared_ptr<shared::SerializationContainer> TwoDToThreeDPersistenceManager::ToContainer(
    const Entry& configEntry) {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    container->Content = ToJson(configEntry);
    info.Name = configEntry.Name.value_or(std::string());
    info.Identifier = configEntry.Identifier;
    info.VersionIdentifier = core::Guid::NewGuid();
    info.MajorVersion = ContainerFileVersionMajor;
    info.MinorVersion = ContainerFileVersionMinor;
    info.FeatureType = shared::FeatureTypes::TwoDToThreeD;
    container->Info = info;
    return container;
}

std::unique_ptr<Entry> TwoDToThreeDPersistenceManager::ParseContainer(
    const shared::SerializationContainer* container) {
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::TwoDToThreeD) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    if (info.MajorVersion != ContainerFileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    return FromJson(container->Content.value_or("{}"));
}

}  // namespace qzr::tools
