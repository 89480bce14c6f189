/*
 * Converts a camera definition to JSON and back, with the same member names on both sides. Reading
 * is lenient about absence and strict about type: a missing or null member keeps the default of a
 * fresh CameraDefinition, while one of the wrong kind throws a FormatError that names it. Member
 * finds the nested objects and Read fills single numbers from them.
 */
#include "tools/textures/CameraDefinitionJson.h"

#include <string>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"

namespace qzr::tools::textures {

namespace {

// Leaves the target untouched when the member is missing or null. The prefix in where serves only
// the error text: "camera." and "fieldOfView" are reported as "camera.fieldOfView".
template <typename T>
void Read(const core::OrderedJson& object, const char* name, T& target, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return;
    }
    if (!found->is_number()) {
        throw base::FormatError("The camera definition's \"" + where + name + "\" is no number");
    }
    target = found->get<T>();
}

// Null stands for a missing or null member, which the caller skips as a whole. Otherwise the
// pointer refers into the given object and is valid only while that object lives unchanged.
const core::OrderedJson* Member(const core::OrderedJson& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    if (!found->is_object()) {
        throw base::FormatError(std::string("The camera definition's \"") + name + "\" is no object");
    }
    return &*found;
}

}  // namespace

// Writes every member, defaults included; a name changed here must change in
// CameraDefinitionFromJson too, or the value would silently fall back to its default when read.
core::OrderedJson ToJson(const CameraDefinition& definition) {
    core::OrderedJson json = core::OrderedJson::object();
    json["id"] = definition.Id;
    json["camera"] = {{"fieldOfView", definition.Camera.FieldOfView}};
    json["dimensions"] = {{"width", definition.Dimensions.Width}, {"height", definition.Dimensions.Height}};
    json["position"] = {
        {"x", definition.Position.X}, {"y", definition.Position.Y}, {"z", definition.Position.Z}};
    json["rotation"] = {{"pitch", definition.Rotation.Pitch},
                        {"yaw", definition.Rotation.Yaw},
                        {"roll", definition.Rotation.Roll}};
    return json;
}

CameraDefinition CameraDefinitionFromJson(const core::OrderedJson& json) {
    // Checked before the lookups, so that an array or a bare number is refused rather than read as
    // a definition full of defaults.
    if (!json.is_object()) {
        throw base::FormatError("A camera definition is no JSON object");
    }
    CameraDefinition definition;
    Read(json, "id", definition.Id, "");
    if (const auto* camera = Member(json, "camera")) {
        Read(*camera, "fieldOfView", definition.Camera.FieldOfView, "camera.");
    }
    if (const auto* dimensions = Member(json, "dimensions")) {
        Read(*dimensions, "width", definition.Dimensions.Width, "dimensions.");
        Read(*dimensions, "height", definition.Dimensions.Height, "dimensions.");
    }
    if (const auto* position = Member(json, "position")) {
        Read(*position, "x", definition.Position.X, "position.");
        Read(*position, "y", definition.Position.Y, "position.");
        Read(*position, "z", definition.Position.Z, "position.");
    }
    if (const auto* rotation = Member(json, "rotation")) {
        Read(*rotation, "pitch", definition.Rotation.Pitch, "rotation.");
        Read(*rotation, "yaw", definition.Rotation.Yaw, "rotation.");
        Read(*rotation, "roll", definition.Rotation.Roll, "rotation.");
    }
    return definition;
}

}  // namespace qzr::tools::textures
