/*
 * Turns small data records into JSON and back, measures the line of a drawing's click area, and
 * moves check states and colors between elements and saved states. When reading, a missing text
 * simply stays unset, while some members of the wrong kind throw ArgumentError. For elements,
 * ToElementState records what was changed, and ApplyTreeStates finds each element by its id and
 * passes it to ApplyElementState to set those changes again.
 */
#include "model/projects/SmallDataModels.h"

#include <cmath>

#include "base/Errors.h"
#include "core/json/JsonHelper.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "model/elements/ElementProperties.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/meshes/AspectController.h"

namespace qzr::model {

namespace {

using Json = core::OrderedJson;

// A missing key, a null and a value of another kind all give no text. The null that TextOrNull
// writes for an unset text therefore reads back as unset.
std::optional<std::string> Text(const Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

Json TextOrNull(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

bool HasAll(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!map.contains(key)) {
            return false;
        }
    }
    return true;
}

// The JSON helpers work in double while the avatar keeps floats, so digits beyond float precision
// are lost here.
math::types::Vector3 Narrow(const math::Vector3D& v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

math::Vector3D Widen(const math::types::Vector3& v) {
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

}  // namespace

Json AvatarDataModel::ToDictionary() const {
    Json map = Json::object();
    // The flag must match the one FromDict passes for the same member: true for Position, false
    // for Scale.
    map["Position"] = core::JsonHelper::Vector3DToJson(Widen(Position), true);
    map["Rotation"] = core::JsonHelper::QuaternionToJson(Rotation);
    map["Scale"] = core::JsonHelper::Vector3DToJson(Widen(Scale), false);
    map["CharacterType"] = TextOrNull(CharacterType);
    if (CustomPath) {
        map["CustomPath"] = CustomPath->Url;
    }
    // An empty name is not written, so it reads back as unset. CharacterType, in contrast, is
    // written as null when unset.
    if (CustomName && !CustomName->empty()) {
        map["CustomName"] = *CustomName;
    }
    return map;
}

AvatarDataModel AvatarDataModel::FromDict(const Json& map, int configVersion,
                                          const ModelFilePathProvider* paths) {
    AvatarDataModel avatar;
    // The identity rotation and a scale of 1 stay in place when the map lacks those members.
    avatar.Rotation = math::types::Quaternion(0, 0, 0, 1);
    avatar.Scale = math::types::Vector3(1, 1, 1);
    if (const auto position = map.find("Position"); position != map.end()) {
        if (!position->is_object()) {
            throw base::ArgumentError("Position is not an object");
        }
        // Only version 1 sets the last argument; positions of all other versions are read in one
        // way.
        const auto read = core::JsonHelper::JsonToVector3D(&*position, true, configVersion == 1);
        avatar.Position = read ? Narrow(*read) : math::types::Vector3(0, 0, 0);
    }
    if (const auto rotation = map.find("Rotation"); rotation != map.end()) {
        // A Rotation that is not an object falls back to the identity, whereas Position and Scale
        // throw in that case.
        std::optional<math::types::Quaternion> read;
        if (rotation->is_object()) {
            read = core::JsonHelper::JsonToQuaternion(&*rotation);
        }
        avatar.Rotation = read.value_or(math::types::Quaternion(0, 0, 0, 1));
    }
    if (const auto scale = map.find("Scale"); scale != map.end()) {
        if (!scale->is_object()) {
            throw base::ArgumentError("Scale is not an object");
        }
        // A scale lacking a component is dropped as a whole: {"x": 2, "y": 2} gives 1, 1, 1 and
        // not a mix of both.
        const auto read = HasAll(*scale, {"x", "y", "z"})
                              ? core::JsonHelper::JsonToVector3D(&*scale, false, false)
                              : std::nullopt;
        avatar.Scale = read ? Narrow(*read) : math::types::Vector3(1, 1, 1);
    }
    avatar.CharacterType = Text(map, "CharacterType");
    if (const auto path = Text(map, "CustomPath")) {
        // With a path provider the text is taken as user input; without one it becomes the request
        // path as it stands.
        avatar.CustomPath = std::make_shared<platform::RequestPath>(
            paths != nullptr ? paths->AsUserInput(*path) : platform::RequestPath(*path));
    }
    avatar.CustomName = Text(map, "CustomName");
    return avatar;
}

Json COGDataModel::ToDict() const {
    // Unset attributes are written as null, so all eight keys are present in each map.
    Json attributes = Json::object();
    attributes["DryWeight"] = TextOrNull(DryWeightAttribute);
    attributes["DryX"] = TextOrNull(DryXAttribute);
    attributes["DryY"] = TextOrNull(DryYAttribute);
    attributes["DryZ"] = TextOrNull(DryZAttribute);
    attributes["WetWeight"] = TextOrNull(WetWeightAttribute);
    attributes["WetX"] = TextOrNull(WetXAttribute);
    attributes["WetY"] = TextOrNull(WetYAttribute);
    attributes["WetZ"] = TextOrNull(WetZAttribute);
    Json map = Json::object();
    map["Task"] = TextOrNull(Task);
    map["Attributes"] = std::move(attributes);
    return map;
}

COGDataModel COGDataModel::FromDict(const Json& map) {
    COGDataModel model;
    model.Task = Text(map, "Task");
    const auto attributes = map.find("Attributes");
    // Without Attributes only the task is filled in. An Attributes member that is null does exist,
    // so it gets past this test and throws below.
    if (attributes == map.end()) {
        return model;
    }
    if (!attributes->is_object()) {
        throw base::ArgumentError("Attributes is not an object");
    }
    model.DryWeightAttribute = Text(*attributes, "DryWeight");
    model.DryXAttribute = Text(*attributes, "DryX");
    model.DryYAttribute = Text(*attributes, "DryY");
    model.DryZAttribute = Text(*attributes, "DryZ");
    model.WetWeightAttribute = Text(*attributes, "WetWeight");
    model.WetXAttribute = Text(*attributes, "WetX");
    model.WetYAttribute = Text(*attributes, "WetY");
    model.WetZAttribute = Text(*attributes, "WetZ");
    return model;
}

math::types::Vector2 DrawingClickArea::LineOffset() const {
    return {LineEnd.x - LineStart.x, LineEnd.y - LineStart.y};
}

bool DrawingClickArea::IsLine() const {
    // The squared length is compared, which saves the root: 1e-10 stands for a length of 0.00001,
    // and anything shorter counts as a point.
    return LineOffset().sqrMagnitude() >= 1e-10F;
}

float DrawingClickArea::LineLength() const {
    return std::sqrt(LineOffset().sqrMagnitude());
}

bool DrawingClickArea::PointingDown() const {
    return LineOffset().y < 0;
}

// The angle to the x axis in degrees, from -180 to 180 and negative when the line points down. An
// offset of (0, -2) has length 2 and cosine 0, so 90 becomes -90; (-3, 0) gives 180. A line
// without length gives 0, which avoids dividing by zero.
float DrawingClickArea::Angle() const {
    const math::types::Vector2 offset = LineOffset();
    const float length = std::sqrt(offset.sqrMagnitude());
    if (length <= 0) {
        return 0;
    }
    // Rounding can push the quotient slightly past 1, and acos would then return NaN.
    const float cosine = std::clamp(offset.x / length, -1.0F, 1.0F);
    const float degrees = std::acos(cosine) * 180.0F / 3.14159265358979F;
    return offset.y < 0 ? -degrees : degrees;
}

namespace ElementPropertiesDataModel {

// Returns whether there is anything to save. The state is cleared first, so one that is used again
// carries nothing over.
bool ToElementState(const elements::ElementProperties& properties, ElementState& state,
                    const meshes::AspectController* aspects) {
    state = ElementState();
    // Only a disabled element is recorded. For an enabled one CheckState stays unset, and applying
    // that state leaves the element's switch alone.
    if (!properties.GetEnabled()) {
        state.CheckState = false;
    }
    const elements::FilledColor filled = properties.GetExtendedFilledColor();
    if (filled.IsAnyPartOverridden) {
        // A single color stands for the whole element; without one, the overridden parts are
        // collected one by one.
        if (filled.Color) {
            state.Color = filled.Color;
        } else {
            std::map<std::string, math::types::Color32> colors;
            for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
                const auto color = properties.GetOverriddenPartColor(part);
                if (!color || aspects == nullptr) {
                    continue;
                }
                try {
                    // The key is the aspect's name, so parts of the same aspect share one entry
                    // and the color of the last part wins.
                    colors[aspects->GetAspectName(properties.GetPartAspect(part))] = *color;
                } catch (const std::exception&) {
                    // A part of an aspect the table does not name keeps no entry.
                }
            }
            // This is also reached when no aspect table was given, since each part is then skipped
            // and its color goes unrecorded.
            if (colors.empty()) {
                core::Logger().LogWarning("At least one part color should be overridden");
            } else {
                state.AspectColors = std::move(colors);
            }
        }
    }
    return !state.IsEmpty();
}

// Members that are unset in the state leave the element as it is. Aspect colors are set after the
// color of the whole element, and names the table does not know are passed over.
void ApplyElementState(elements::ElementProperties properties, const ElementState& state,
                       const meshes::AspectController* aspects) {
    if (state.CheckState) {
        properties.SetEnabled(*state.CheckState);
    }
    if (state.Color) {
        properties.SetFilledColor(state.Color);
    }
    if (state.AspectColors) {
        for (const auto& [name, color] : *state.AspectColors) {
            std::int32_t aspect = 0;
            if (aspects != nullptr && aspects->TryGetAspectValue(name, aspect)) {
                properties.SetAspectColor(aspect, color);
            }
        }
    }
}

void ApplyTreeStates(const std::unordered_map<core::Guid, ElementState>& states,
                     const elements::MasterElementStorage& elements,
                     const meshes::AspectController* aspects) {
    for (const auto& [uid, state] : states) {
        elements::ElementProperties properties;
        // An id without an element is skipped, so states saved for elements that this model lacks
        // do no harm to the rest.
        if (elements.GetThreeDElementStorage().TryGetElementProperties(uid, properties)) {
            ApplyElementState(properties, state, aspects);
        }
    }
}

}  // namespace ElementPropertiesDataModel

}  // namespace qzr::model
