/*
 * Carries a mapping entry to JSON text and back through an intermediate record. For saving, the
 * record is built from the entry and then written by ToJson; for loading, FromJson parses and
 * checks the text, and ToMappingConfig turns the record into a new entry. The readers share one
 * rule: a member that is absent or null gives a default, and a member of the wrong kind throws.
 * Enumeration names are kept as plain text in the record and are matched to values only in
 * ToMappingConfig and FromEntity, so an unknown name does not make the parsing fail.
 */
#include "tools/mapping/TwoDToThreeDEntity.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "shared/crypto/Base64.h"

namespace qzr::tools {

namespace {

using Json = core::OrderedJson;
using Entry = ProjectionMappingConfigurationEntry;
using model::SerializationModel::BoundsD;
using SerialVector2 = model::SerializationModel::Vector2D;
using SerialVector3 = model::SerializationModel::Vector3D;

Json Vector2(const SerialVector2& value) {
    // A braced list whose items are all pairs starting with a string becomes a JSON object, here
    // with the members X and Y, not an array of arrays. The other writers below rely on the same
    // form.
    return Json{{"X", value.X}, {"Y", value.Y}};
}
Json Vector3(const SerialVector3& value) {
    return Json{{"X", value.X}, {"Y", value.Y}, {"Z", value.Z}};
}

// Treats a missing member and an explicit null alike, which lets the nulls written by NameOrNull
// read back as absent. The pointer leads into the given object and is valid only while that object
// lives unchanged.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Reports only the member's own name, not its parent: a text in the X of Origin3d is reported as
// "member X is no number". Being noreturn, it lets the callers use the value right after their
// check.
[[noreturn]] void Wrong(const char* name, const char* kind) {
    throw base::FormatError(std::string("The 2D-to-3D mapping's member ") + name + " is no " + kind + ".");
}

// Whole numbers are accepted too, so 5 reads as 5.0. An absent member gives 0.0.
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

// Strict about the kind: a 0 or 1 in place of false or true throws.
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

// An empty text is still a present value; only an absent or null member gives none.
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
    // Static because a reference to it is returned. Reading components from this empty object
    // gives zeros, so a missing vector becomes a zero vector without a special case.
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

// An absent identifier becomes the empty GUID, but a text that TryParse refuses throws, so a
// damaged identifier is not mistaken for a missing one.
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

// Components are optional one by one: {"X": 3} gives (3, 0), and a missing vector gives (0, 0).
SerialVector2 ReadVector2(const Json& object, const char* name) {
    const Json& value = Object(object, name);
    return {Number(value, "X"), Number(value, "Y")};
}

SerialVector3 ReadVector3(const Json& object, const char* name) {
    const Json& value = Object(object, name);
    return {Number(value, "X"), Number(value, "Y"), Number(value, "Z")};
}

Json NameOrNull(const std::optional<std::string>& name) {
    return name ? Json(*name) : Json(nullptr);
}

// Copies the viewed characters into a string of its own, so the record does not depend on the
// storage behind the view.
std::optional<std::string> NameOf(std::optional<std::string_view> name) {
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

Json ToJson(const BoundsD& box) {
    return Json{{"Min", Vector3(box.Min)}, {"Size", Vector3(box.Size)}};
}

// The order of the assignments to json is the order of the members in the text, so a new member
// belongs at the place where the struct declares it. A record marked NotInitialized is still
// written in full, with its defaults.
Json ToJson(const ProjectionConfigurationEntity& record) {
    Json json;
    Json coordinates = Json::array();
    for (const MappedCoordinatesEntity& pair : record.MappedCoordinates) {
        coordinates.push_back(Json{{"TwoD", Vector2(pair.TwoD)},
                                   {"ThreeD", Vector3(pair.ThreeD)},
                                   {"ThreeDAxisPinningAdjusted", Vector3(pair.ThreeDAxisPinningAdjusted)}});
    }
    json["MappingType"] = NameOrNull(record.MappingType);
    json["MappedCoordinates"] = coordinates;
    json["Origin3d"] = Vector3(record.Origin3d);
    json["Rotation"] = Vector3(record.Rotation);
    json["ViewPort2d"] = ToJson(record.ViewPort2d);
    json["Origin2d"] = Vector2(record.Origin2d);
    json["AxisPinning"] = NameOrNull(record.AxisPinning);
    // The float is widened without loss: 0.1F is written as 0.10000000149011612 and narrows back
    // to the same float in ProjectionRecordFromJson.
    json["AxisOffset"] = static_cast<double>(record.AxisOffset);
    json["Scale"] = record.Scale;
    json["NotInitialized"] = record.NotInitialized;
    return json;
}

ProjectionConfigurationEntity ProjectionRecordFromJson(const Json& record) {
    ProjectionConfigurationEntity out;
    // A record marked as not initialised is read no further.
    out.NotInitialized = Boolean(record, "NotInitialized");
    if (out.NotInitialized) {
        return out;
    }
    out.MappingType = Text(record, "MappingType");
    out.AxisPinning = Text(record, "AxisPinning");
    out.AxisOffset = static_cast<float>(Number(record, "AxisOffset"));
    out.Scale = Number(record, "Scale");
    out.Origin3d = ReadVector3(record, "Origin3d");
    out.Rotation = ReadVector3(record, "Rotation");
    out.Origin2d = ReadVector2(record, "Origin2d");
    // Without a viewport this is the shared empty object, so Min and Size both become zero
    // vectors.
    const Json& viewPort = Object(record, "ViewPort2d");
    out.ViewPort2d.Min = ReadVector3(viewPort, "Min");
    out.ViewPort2d.Size = ReadVector3(viewPort, "Size");
    // No list at all is accepted and leaves the record without pairs; only a value that is no
    // array throws.
    if (const Json* list = Member(record, "MappedCoordinates")) {
        if (!list->is_array()) {
            Wrong("MappedCoordinates", "list");
        }
        for (const Json& item : *list) {
            // A lookup in a value that is no object finds nothing, so without this check an item
            // such as 7 would pass as a pair of zero points.
            if (!item.is_object()) {
                Wrong("MappedCoordinates", "list of point pairs");
            }
            // The braces fill the struct by position, so their order must follow its declaration.
            // A pair saved without the adjusted point gets (0, 0, 0) there, not a copy of ThreeD.
            out.MappedCoordinates.push_back({ReadVector2(item, "TwoD"), ReadVector3(item, "ThreeD"),
                                             ReadVector3(item, "ThreeDAxisPinningAdjusted")});
        }
    }
    return out;
}

}  // namespace

// With the swap, (1, 2, 3) becomes (1, 3, 2). FromSerializationModel does not swap back, so the
// entity conversions in this file leave the swap off.
model::SerializationModel::Vector3D ToSerializationModel(const math::Vector3D& value, bool switchYAndZ) {
    return switchYAndZ ? SerialVector3{value.X, value.Z, value.Y} : SerialVector3{value.X, value.Y, value.Z};
}

model::SerializationModel::Vector2D ToSerializationModel(const math::Vector2D& value) {
    return {value.X, value.Y};
}

// A box from (1, 2) to (4, 6) gives Min (1, 2, 0) and Size (3, 4, 0). BoundsFromSerializationModel
// adds the two again and returns to the corner (4, 6).
model::SerializationModel::BoundsD ToSerializationModel(const math::Bounds2D& value) {
    const math::Vector2D min = value.Min();
    const math::Vector2D size = value.Size();
    return {{min.X, min.Y, 0}, {size.X, size.Y, 0}};
}

math::Vector3D FromSerializationModel(const model::SerializationModel::Vector3D& value) {
    return {value.X, value.Y, value.Z};
}

math::Vector2D FromSerializationModel(const model::SerializationModel::Vector2D& value) {
    return {value.X, value.Y};
}

math::Bounds2D BoundsFromSerializationModel(const model::SerializationModel::BoundsD& value) {
    math::Bounds2D box;
    box.SetBoundsFromMinAndMax({value.Min.X, value.Min.Y},
                               {value.Min.X + value.Size.X, value.Min.Y + value.Size.Y});
    return box;
}

MappedCoordinatesEntity MappedCoordinatesEntity::ToEntity(const tools::MappedCoordinates& pair) {
    return {ToSerializationModel(pair.TwoD), ToSerializationModel(pair.ThreeD),
            ToSerializationModel(pair.ThreeDAxisPinningAdjusted)};
}

tools::MappedCoordinates MappedCoordinatesEntity::FromEntity() const {
    tools::MappedCoordinates pair;
    pair.TwoD = FromSerializationModel(TwoD);
    pair.ThreeD = FromSerializationModel(ThreeD);
    pair.ThreeDAxisPinningAdjusted = FromSerializationModel(ThreeDAxisPinningAdjusted);
    return pair;
}

ProjectionConfigurationEntity ProjectionConfigurationEntity::ToEntity(
    const std::optional<tools::ProjectionConfiguration>& configuration) {
    ProjectionConfigurationEntity record;
    // A missing configuration becomes a marked record, not a missing one; FromEntity turns the
    // mark back into none.
    if (!configuration) {
        record.NotInitialized = true;
        return record;
    }
    // An absent list and an empty list give the same record.
    if (configuration->MappedCoordinates) {
        for (const tools::MappedCoordinates& pair : *configuration->MappedCoordinates) {
            record.MappedCoordinates.push_back(MappedCoordinatesEntity::ToEntity(pair));
        }
    }
    record.MappingType = NameOf(ToName(configuration->MappingType));
    record.Origin3d = ToSerializationModel(configuration->Origin3d);
    record.Rotation = ToSerializationModel(configuration->Rotation);
    record.ViewPort2d = ToSerializationModel(configuration->ViewPort2d);
    record.Origin2d = ToSerializationModel(configuration->Origin2d);
    record.AxisPinning = NameOf(ToName(configuration->AxisPinning));
    record.AxisOffset = configuration->AxisOffset;
    record.Scale = configuration->Scale;
    return record;
}

std::optional<tools::ProjectionConfiguration> ProjectionConfigurationEntity::FromEntity() const {
    if (NotInitialized) {
        return std::nullopt;
    }
    tools::ProjectionConfiguration configuration;
    // Two cases differ here: without a name the configuration keeps its own default, while a name
    // that matches no mapping type gives Picture.
    if (MappingType) {
        configuration.MappingType = MappingTypeFromName(*MappingType).value_or(tools::MappingType::Picture);
    }
    if (AxisPinning) {
        configuration.AxisPinning =
            AxisPinningFromName(*AxisPinning).value_or(OrthogonalMappingAxisPinning::None);
    }
    configuration.AxisOffset = AxisOffset;
    configuration.Scale = Scale;
    configuration.Origin3d = FromSerializationModel(Origin3d);
    configuration.Rotation = FromSerializationModel(Rotation);
    configuration.Origin2d = FromSerializationModel(Origin2d);
    configuration.ViewPort2d = BoundsFromSerializationModel(ViewPort2d);
    // The list is created even when there are no pairs, so a configuration that had no list comes
    // back with an empty one.
    auto& pairs = configuration.MappedCoordinates.emplace();
    for (const MappedCoordinatesEntity& pair : MappedCoordinates) {
        pairs.push_back(pair.FromEntity());
    }
    return configuration;
}

// The projection record is set for every entry, since ToEntity returns a marked record even when
// the entry has no configuration. The optional stays empty only for a record read from a text
// without that member.
TwoDToThreeDEntity::TwoDToThreeDEntity(const Entry& entry)
    : Identifier(entry.Identifier),
      Source(NameOf(ToName(entry.Source))),
      Name(entry.Name),
      ProjectionConfiguration(ProjectionConfigurationEntity::ToEntity(entry.ProjectionConfiguration)),
      ProjectionActive(entry.ProjectionActive),
      FocalLengthInMM(entry.FocalLengthInMM),
      OrthogonalAlpha(entry.OrthogonalAlpha),
      DrawingPath(entry.DrawingPath),
      PictureUid(entry.PictureUid),
      PictureFileData(entry.PictureFileData) {}

std::unique_ptr<Entry> TwoDToThreeDEntity::ToMappingConfig() const {
    auto entry = std::make_unique<Entry>();
    entry->Identifier = Identifier;
    // A missing source and an unknown source name both end in the log branch. Neither stops the
    // conversion: the remaining members are still filled in and the entry is returned.
    if (const auto value = Source ? SourceTypeFromName(*Source) : std::nullopt) {
        entry->Source = *value;
    } else {
        core::Logger().LogError("Couldn't map source type " + Source.value_or(std::string()) +
                                " for mapping config with identifier " + Identifier.ToString() +
                                " and name " + Name.value_or(std::string()));
    }
    entry->Name = Name;
    // A mapping written without a projection record has none: a default record would be a projection
    // of zero pose without point pairs that the display cannot show.
    entry->ProjectionConfiguration =
        ProjectionConfiguration ? ProjectionConfiguration->FromEntity() : std::nullopt;
    entry->ProjectionActive = ProjectionActive;
    entry->FocalLengthInMM = FocalLengthInMM;
    entry->OrthogonalAlpha = OrthogonalAlpha;
    entry->PictureFileData = PictureFileData;
    entry->DrawingPath = DrawingPath;
    entry->PictureUid = PictureUid;
    return entry;
}

std::string TwoDToThreeDEntity::ToJson() const {
    Json json;
    json["Identifier"] = Identifier.ToString();
    json["Source"] = NameOrNull(Source);
    json["Name"] = NameOrNull(Name);
    // The qualified call is needed because inside this method the plain name ToJson finds the
    // member function and hides the helpers above.
    json["ProjectionConfiguration"] =
        ProjectionConfiguration ? tools::ToJson(*ProjectionConfiguration) : Json(nullptr);
    json["ProjectionActive"] = ProjectionActive;
    json["FocalLengthInMM"] = static_cast<double>(FocalLengthInMM);
    json["OrthogonalAlpha"] = static_cast<double>(OrthogonalAlpha);
    json["DrawingPath"] = NameOrNull(DrawingPath);
    json["PictureUid"] = PictureUid.ToString();
    json["PictureFileData"] =
        PictureFileData ? Json(shared::Base64::Encode(*PictureFileData)) : Json(nullptr);
    // Writing throws if a text is not valid UTF-8, so the names and the drawing path must hold
    // UTF-8.
    return json.dump(2);
}

TwoDToThreeDEntity TwoDToThreeDEntity::FromJson(const std::string& text) {
    Json json;
    try {
        // Only parse errors are translated here, so callers meet malformed text as the same
        // FormatError that a wrong member raises.
        json = Json::parse(text);
    } catch (const Json::parse_error& error) {
        throw base::FormatError(std::string("The 2D-to-3D mapping's content is no JSON: ") + error.what());
    }
    // Valid JSON such as [] or 5 would otherwise be read as a mapping whose members are all
    // absent.
    if (!json.is_object()) {
        throw base::FormatError("The 2D-to-3D mapping's content is no JSON object.");
    }
    TwoDToThreeDEntity record;
    record.Identifier = GuidMember(json, "Identifier");
    record.Name = Text(json, "Name");
    record.Source = Text(json, "Source");
    // Member is used instead of Object to keep the difference between no projection and an empty
    // one: Object would return an empty object, and that would yield a default record.
    if (const Json* projection = Member(json, "ProjectionConfiguration")) {
        if (!projection->is_object()) {
            Wrong("ProjectionConfiguration", "object");
        }
        record.ProjectionConfiguration = ProjectionRecordFromJson(*projection);
    }
    record.ProjectionActive = Boolean(json, "ProjectionActive");
    record.FocalLengthInMM = static_cast<float>(Number(json, "FocalLengthInMM"));
    record.OrthogonalAlpha = static_cast<float>(Number(json, "OrthogonalAlpha"));
    if (const auto data = Text(json, "PictureFileData")) {
        auto bytes = shared::Base64::Decode(*data);
        // Text that does not decode is refused as a whole, so a record does not carry part of a
        // picture.
        if (!bytes) {
            Wrong("PictureFileData", "Base64 text");
        }
        record.PictureFileData = std::move(*bytes);
    }
    record.DrawingPath = Text(json, "DrawingPath");
    record.PictureUid = GuidMember(json, "PictureUid");
    return record;
}

}  // namespace qzr::tools
