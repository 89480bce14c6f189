/*
 * Turns the views and comment tags of a configuration document into model objects and back.
 * FromDict and ToDictionary are the two directions for a record, and ExtractViews and
 * ExtractComments run FromDict over the arrays of a document. Stored positions differ from scene
 * positions by the geometry translation, which is fetched anew for each conversion, so a position
 * returns to its place only if the translation is the same at reading and writing. Some broken
 * members are merely left unset, whereas an exception that leaves FromDict ends the reading of the
 * whole array.
 */
#include "shell/settings/ConfigRecords.h"

#include <cmath>
#include <limits>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "interaction/views/ViewModel.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/files/ZipUtils.h"
#include "shared/colors/ColorHelper.h"
#include "shared/crypto/Base64.h"
#include "shared/text/SearchRegex.h"

namespace qzr::shell::settings {

namespace {

using Json = core::OrderedJson;
using K = ViewModelKeys;

// Without a translation this is zero, and stored and scene positions are then equal.
math::Vector3D Translation() {
    return math::Extensions::GeometryTranslation().value_or(math::Vector3D{});
}

// Takes a JSON number, or a text that is a number from start to end. "2.5" gives 2.5, but with
// "2.5m" std::stod stops after three of four characters and the text is refused. An empty text or
// "1e999" makes std::stod itself throw, and that too leaves as a FormatError.
double Number(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        std::size_t used = 0;
        const std::string text = value.get<std::string>();
        double number = 0;
        try {
            number = std::stod(text, &used);
        } catch (const std::exception&) {
            throw base::FormatError("Not a number: " + text);
        }
        // std::stod consumes "inf" and "nan" completely, so the length check alone would let them
        // through.
        if (used != text.size() || !std::isfinite(number)) {
            throw base::FormatError("Not a number: " + text);
        }
        return number;
    }
    throw base::FormatError("Not a number: " + value.dump());
}

// A number the scene stores in single precision: one beyond a float's range is broken, not infinite.
float FloatNumber(const Json& value) {
    const double number = Number(value);
    // The limit is tested on the double, because converting a value beyond the float range is
    // undefined in C++. 3e38 passes and 4e38 throws.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        throw base::FormatError("Number out of range: " + value.dump());
    }
    return static_cast<float>(number);
}

// A vector member, or none (logged) when it is missing or broken.
std::optional<math::Vector3D> ReadVector(const Json& value) {
    if (!value.is_object()) {
        core::Logger().LogWarning("Invalid Json for Vector 3 Element");
        return std::nullopt;
    }
    if (!value.contains("x") || !value.contains("y") || !value.contains("z")) {
        core::Logger().LogWarning("Can't Convert to Vector");
        return std::nullopt;
    }
    try {
        // The coordinates stay in double precision, so 1e300 is still accepted at this stage.
        return math::Vector3D{Number(value["x"]), Number(value["y"]), Number(value["z"])};
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        return std::nullopt;
    }
}

// Adds the translation to a stored position, or subtracts it for a legacy document, whose sign is
// the opposite. With a translation of 10, a stored 5 becomes 15, or -5 when legacy.
// ScenePositionToJson writes the first form only, so its output has to be read with legacy false.
std::optional<math::Vector3D> ReadPosition(const Json& value, bool legacy) {
    const auto stored = ReadVector(value);
    if (!stored) {
        return std::nullopt;
    }
    const math::Vector3D t = Translation();
    return legacy ? math::Vector3D{stored->X - t.X, stored->Y - t.Y, stored->Z - t.Z}
                  : math::Vector3D{stored->X + t.X, stored->Y + t.Y, stored->Z + t.Z};
}

Json VectorJson(const math::Vector3D& v) {
    Json json = Json::object();
    json["x"] = v.X;
    json["y"] = v.Y;
    json["z"] = v.Z;
    return json;
}

// Narrows a position for the scene. One coordinate beyond a float loses the whole vector, and an
// empty input passes through without a second message, since ReadVector has already logged the
// cause.
std::optional<math::types::Vector3> ToScene(const std::optional<math::Vector3D>& v) {
    if (!v) {
        return std::nullopt;
    }
    constexpr double limit = std::numeric_limits<float>::max();
    for (const double c : {v->X, v->Y, v->Z}) {
        if (!std::isfinite(c) || std::fabs(c) > limit) {
            core::Logger().LogWarning("Can't Convert to Vector: a coordinate is out of range");
            return std::nullopt;
        }
    }
    return math::types::Vector3(static_cast<float>(v->X), static_cast<float>(v->Y), static_cast<float>(v->Z));
}

math::Vector3D ToDouble(const math::types::Vector3& v) {
    return math::Vector3D{v.x, v.y, v.z};
}

// All four components are needed, and one that is no number or exceeds a float is enough to lose
// the rotation. The values are not normalised here.
std::optional<math::types::Quaternion> ReadQuaternion(const Json& value) {
    if (!value.is_object() || !value.contains("x") || !value.contains("y") || !value.contains("z") ||
        !value.contains("w")) {
        core::Logger().LogWarning("Can't Convert to Quaternion");
        return std::nullopt;
    }
    try {
        return math::types::Quaternion(FloatNumber(value["x"]), FloatNumber(value["y"]),
                                       FloatNumber(value["z"]), FloatNumber(value["w"]));
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        return std::nullopt;
    }
}

Json QuaternionJson(const math::types::Quaternion& q) {
    Json json = Json::object();
    json["x"] = q.x;
    json["y"] = q.y;
    json["z"] = q.z;
    json["w"] = q.w;
    return json;
}

// Only JSON true and false count. A 1 or the text "true" gives none, just like a missing member,
// so callers cannot tell the two apart.
std::optional<bool> OptionalBool(const Json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

constexpr const char* kDateFormat = "yyyy-MM-ddTHH:mm:ss";

// The pattern is built once, on first use. It fixes the shape and not the ranges:
// 2024-13-01T00:00:00 still matches, while a fraction of a second or a trailing Z does not.
const shared::SearchRegex& DatePattern() {
    static const shared::SearchRegex pattern(R"((?-i)^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$)");
    return pattern;
}

// Undoes EncodeObjectStates step by step: Base64, unzip, JSON, states. Failures are thrown and not
// logged, so an unreadable text ends the reading of its view.
interaction::views::ElementStateMap DecodeObjectStates(const std::string& text) {
    const auto bytes = shared::Base64::Decode(text);
    if (!bytes) {
        throw base::FormatError("ObjectStates is no valid Base64 text");
    }
    auto plain = model::ZipUtils::Unzip(*bytes);
    std::string json;
    std::vector<std::uint8_t> chunk(4096);
    try {
        while (true) {
            const std::size_t read = plain->Read(chunk);
            if (read == 0) {
                break;
            }
            // The size is checked before the chunk is added, so the text never grows past
            // MaxObjectStatesBytes, however far the archive would inflate. A text of exactly that
            // size is still accepted.
            if (json.size() + read > MaxObjectStatesBytes) {
                throw base::FormatError("ObjectStates inflates to more than " +
                                        std::to_string(MaxObjectStatesBytes) + " bytes");
            }
            json.append(reinterpret_cast<const char*>(chunk.data()), read);
        }
    } catch (...) {
        // The stream is closed on both ways out: here before the exception travels on, and after
        // the loop when all was read.
        plain->Close();
        throw;
    }
    plain->Close();
    Json states = Json::parse(json);
    if (!states.is_object()) {
        throw base::FormatError("ObjectStates holds no object");
    }
    return interaction::views::persistence::ElementStatesFromJson(states);
}

std::string EncodeObjectStates(const interaction::views::ElementStateMap& states) {
    const std::string text = interaction::views::persistence::ElementStatesToJson(states).dump(2);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // The span only points at the bytes of text, so text has to live until Zip returns.
    return shared::Base64::Encode(model::ZipUtils::Zip(std::span<const std::uint8_t>(data, text.size())));
}

// Channels run from 0 to 1 and are clamped before scaling, so 1.2 gives 255 and does not wrap
// round in the 8-bit cast; 0.5 gives 127.5 and is rounded to 128. The fourth channel is not used,
// and the alpha is fixed at 255.
std::string ColorText(const std::array<float, 4>& color) {
    const auto channel = [](float value) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
    };
    return shared::ColorHelper::GetHexFromColor(
        math::types::Color32(channel(color[0]), channel(color[1]), channel(color[2]), 255), false);
}

}  // namespace

// The inverse of JsonToScenePosition with legacy false: a scene coordinate of 15 and a translation
// of 10 are stored as 5.
core::OrderedJson ScenePositionToJson(const math::Vector3D& scene) {
    const math::Vector3D t = Translation();
    return VectorJson(math::Vector3D{scene.X - t.X, scene.Y - t.Y, scene.Z - t.Z});
}

// For a position that must be there: where ReadPosition logs and returns none, this also throws,
// with the offending JSON in the message.
math::Vector3D JsonToScenePosition(const core::OrderedJson& value, bool legacy) {
    const auto position = ReadPosition(value, legacy);
    if (!position) {
        throw base::FormatError("Unreadable position: " + value.dump());
    }
    return *position;
}

std::shared_ptr<ViewModel> ViewModel::FromDict(const Json& data, std::int64_t configVersion) {
    if (!data.is_object()) {
        throw base::FormatError("A view is no object");
    }
    const bool legacy = configVersion == 1;
    auto view = std::make_shared<ViewModel>();
    // The filter is only parsed here. ExtractViews asks IsIncluded later, so a direct call of
    // FromDict returns the view whatever its filter says.
    view->Filter = Filtering::Filter::Parse(data);
    const auto name = data.find(K::Name);
    std::string text = name != data.end() && name->is_string() ? name->get<std::string>() : std::string();
    // A name made of blanks alone counts as missing. Any other name is kept as it stands, outer
    // blanks included.
    view->Name = text.find_first_not_of(" \t\r\n") == std::string::npos ? DefaultViewName : text;

    if (const auto clipping = data.find(K::VolumeClipping); clipping != data.end() && clipping->is_object()) {
        if (const auto bounds = clipping->find(K::Bounds); bounds != clipping->end()) {
            // Bounds are all or nothing: a missing or unreadable center or size throws, whereas an
            // unreadable camera position is just left unset.
            if (!bounds->is_object() || !bounds->contains("center") || !bounds->contains("size")) {
                throw base::FormatError("VolumeClipping Bounds needs center and size");
            }
            const auto center = ReadPosition((*bounds)["center"], false);
            // The size is an extent and not a place, so the translation must not be added to it.
            // ToDictionary writes it with VectorJson for the same reason.
            const auto size = ReadVector((*bounds)["size"]);
            if (!center || !size) {
                throw base::FormatError("VolumeClipping Bounds holds an unreadable vector");
            }
            view->VolumeClippingBounds = math::types::Bounds(
                math::types::Vector3(static_cast<float>(center->X), static_cast<float>(center->Y),
                                     static_cast<float>(center->Z)),
                math::types::Vector3(static_cast<float>(size->X), static_cast<float>(size->Y),
                                     static_cast<float>(size->Z)));
        }
        if (clipping->contains(K::Active)) {
            view->VolumeClippingActive = OptionalBool(*clipping, K::Active);
        }
    }
    if (const auto cutout = data.find(K::Cutout); cutout != data.end() && cutout->is_object()) {
        if (const auto position = cutout->find(K::Position); position != cutout->end()) {
            view->CutoutPosition = ToScene(ReadPosition(*position, legacy));
        }
        if (cutout->contains(K::Active)) {
            view->CutoutActive = OptionalBool(*cutout, K::Active);
        }
    }
    if (const auto camera = data.find(K::Camera); camera != data.end() && camera->is_object()) {
        if (const auto position = camera->find(K::Position); position != camera->end()) {
            view->CameraPosition = ToScene(ReadPosition(*position, legacy));
        }
        if (const auto rotation = camera->find(K::Rotation); rotation != camera->end()) {
            view->CameraRotation = ReadQuaternion(*rotation);
        }
        if (const auto target = camera->find(K::Target); target != camera->end()) {
            view->CameraTarget = ToScene(ReadPosition(*target, legacy));
        }
    }
    if (data.contains(K::HighlightEnabled)) {
        view->HighlightEnabled = OptionalBool(data, K::HighlightEnabled);
    }
    if (const auto highlighted = data.find(K::HighlightedElements); highlighted != data.end()) {
        // The ids are gathered in a local list and handed over at the end. One bad id, or a value
        // that is no array, therefore leaves HighlightedElements null and never half filled.
        try {
            std::vector<core::Guid> ids;
            for (const Json& id : highlighted->get_ref<const Json::array_t&>()) {
                ids.push_back(core::Guid::Parse(id.get<std::string>()));
            }
            view->HighlightedElements = std::make_shared<std::vector<core::Guid>>(std::move(ids));
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("Reading HighlightedElements from config failed: ") +
                                    error.what());
        }
    }
    if (const auto states = data.find(K::ObjectStates); states != data.end() && states->is_string()) {
        view->ObjectProperties = std::make_shared<interaction::views::ElementStateMap>(
            DecodeObjectStates(states->get<std::string>()));
    }
    if (const auto aspects = data.find(K::ActiveAspects); aspects != data.end()) {
        std::vector<std::string> names;
        // A value that is no array ends as an empty list, which differs from a null pointer:
        // ToDictionary writes [] for the one and omits the member for the other. An entry that is
        // no text throws.
        if (aspects->is_array()) {
            for (const Json& aspect : *aspects) {
                if (!aspect.is_string()) {
                    throw base::FormatError("ActiveAspects holds no text: " + aspect.dump());
                }
                names.push_back(aspect.get<std::string>());
            }
        }
        view->ActiveAspects = std::make_shared<std::vector<std::string>>(std::move(names));
    }
    if (const auto start = data.find(K::DayNightCycleStartTime); start != data.end()) {
        if (!start->is_string() || !DatePattern().IsMatch(start->get<std::string>())) {
            throw base::FormatError("DayNightCycleStartTime is no time of the form yyyy-MM-ddTHH:mm:ss");
        }
        // The text carries no zone, so the parsed time is marked as UTC explicitly.
        view->DayNightCycleStartTime = core::DateTime::SpecifyKind(
            core::DateTime::ParseExact(start->get<std::string>(), kDateFormat), core::DateTimeKind::Utc);
    }
    if (const auto multiplier = data.find(K::DayNightCycleTimeMultiplier); multiplier != data.end()) {
        view->DayNightCycleTimeMultiplier = Number(*multiplier);
    }
    return view;
}

// Members that are unset are left out, so that they are unset again after the next read.
// ObjectProperties, ActiveAspects and HighlightedElements are written even when empty, as long as
// the pointer is set.
Json ViewModel::ToDictionary() const {
    Json json = Json::object();
    json[K::Name] = Name;
    if (ActiveAspects) {
        json[K::ActiveAspects] = *ActiveAspects;
    }
    if (CameraPosition || CameraRotation || CameraTarget) {
        Json camera = Json::object();
        if (CameraPosition) {
            // The position is widened to double before the translation is subtracted, so the
            // subtraction does not round to single precision.
            camera[K::Position] = ScenePositionToJson(ToDouble(*CameraPosition));
        }
        if (CameraRotation) {
            camera[K::Rotation] = QuaternionJson(*CameraRotation);
        }
        if (CameraTarget) {
            camera[K::Target] = ScenePositionToJson(ToDouble(*CameraTarget));
        }
        json[K::Camera] = std::move(camera);
    }
    if (ObjectProperties) {
        json[K::ObjectStates] = EncodeObjectStates(*ObjectProperties);
    }
    if (VolumeClippingBounds) {
        Json clipping = Json::object();
        const auto& c = VolumeClippingBounds->center;
        const auto size = VolumeClippingBounds->size();
        Json bounds = Json::object();
        bounds["center"] = ScenePositionToJson(math::Vector3D{c.x, c.y, c.z});
        bounds["size"] = VectorJson(math::Vector3D{size.x, size.y, size.z});
        clipping[K::Bounds] = std::move(bounds);
        if (VolumeClippingActive) {
            clipping[K::Active] = *VolumeClippingActive;
        }
        json[K::VolumeClipping] = std::move(clipping);
    }
    if (CutoutPosition || CutoutActive) {
        Json cutout = Json::object();
        if (CutoutPosition) {
            cutout[K::Position] = ScenePositionToJson(ToDouble(*CutoutPosition));
        }
        if (CutoutActive) {
            cutout[K::Active] = *CutoutActive;
        }
        json[K::Cutout] = std::move(cutout);
    }
    if (HighlightEnabled) {
        json[K::HighlightEnabled] = *HighlightEnabled;
    }
    if (HighlightedElements) {
        Json ids = Json::array();
        for (const core::Guid& id : *HighlightedElements) {
            ids.push_back(id.ToString());
        }
        json[K::HighlightedElements] = std::move(ids);
    }
    if (DayNightCycleStartTime) {
        // This is the format that FromDict parses and DatePattern checks. All three have to change
        // together, or saved views no longer read.
        json[K::DayNightCycleStartTime] = DayNightCycleStartTime->ToString(kDateFormat);
    }
    if (DayNightCycleTimeMultiplier) {
        json[K::DayNightCycleTimeMultiplier] = *DayNightCycleTimeMultiplier;
    }
    return json;
}

// None means that the member is absent; an empty list means that it was there but no view was
// left. Callers can tell the two cases apart, so they must not be merged.
std::optional<std::vector<std::shared_ptr<ViewModel>>> ViewModel::ExtractViews(const char* member,
                                                                               const Json& data,
                                                                               std::int64_t configVersion) {
    const auto it = data.find(member);
    if (it == data.end()) {
        return std::nullopt;
    }
    if (!it->is_array()) {
        throw base::FormatError(std::string(member) + " is no array");
    }
    std::vector<std::shared_ptr<ViewModel>> views;
    for (const Json& element : *it) {
        // The view is read in full before its filter is asked. A broken view thus fails the array
        // even where the filter would have dropped it.
        auto view = FromDict(element, configVersion);
        if (view->IsIncluded()) {
            views.push_back(std::move(view));
        }
    }
    return views;
}

ViewPtr ViewModel::Clone() const {
    auto copy = std::make_shared<ViewModel>();
    CloneInto(*copy);
    return copy;
}

// GameObjectId, FontColor and Position are fetched with at(), so a tag that lacks one of them
// throws. The other members fall back to a default or stay unset.
CommentModel CommentModel::FromDict(const Json& values, std::int64_t configVersion) {
    if (!values.is_object()) {
        throw base::ArgumentError("values");
    }
    const bool legacy = configVersion == 1;
    CommentModel comment;
    comment.GameObjectId = core::Guid::Parse(values.at("GameObjectId").get<std::string>());
    if (const auto text = values.find("Text"); text != values.end() && text->is_string()) {
        comment.Text = text->get<std::string>();
    }
    if (const auto size = values.find("FontSize"); size != values.end()) {
        const double stored = Number(*size);
        // The range is tested on the double, since casting a value beyond it to an integer is
        // undefined. 7e11 is logged and the default size stays; 3.9 passes and is cut to 3. A
        // value that is no number still throws from Number.
        if (stored >= std::numeric_limits<std::int32_t>::min() &&
            stored <= std::numeric_limits<std::int32_t>::max()) {
            comment.FontSize = static_cast<std::int32_t>(stored);
        } else {
            core::Logger().LogWarning("Tag font size out of range: " + size->dump());
        }
    }
    // The member has to exist, but its content may be unreadable, and then the default colour
    // stays.
    const Json& color = values.at("FontColor");
    math::types::Color parsed;
    if (color.is_string() && shared::ColorHelper::TryGetColorFromHex(color.get<std::string>(), parsed)) {
        comment.FontColor = {parsed.r, parsed.g, parsed.b, parsed.a};
    }
    comment.Position = JsonToScenePosition(values.at("Position"), legacy);
    comment.Visible = OptionalBool(values, "Visible").value_or(true);
    comment.LineVisible = OptionalBool(values, "LineVisible").value_or(true);
    if (const auto origin = values.find("Origin"); origin != values.end() && origin->is_object()) {
        // Engineering coordinates: the height is the third component.
        if (const auto stored = ReadVector(*origin)) {
            const math::Vector3D t = Translation();
            // Y and Z change places, and the translation is added in scene axes after the swap.
            // Stored (1, 2, 3) with a translation of (10, 20, 30) gives X = 1 + 10 = 11, Y = 3 +
            // 20 = 23 and Z = 2 + 30 = 32.
            comment.Origin = math::Vector3D{stored->X + t.X, stored->Z + t.Y, stored->Y + t.Z};
        }
    }
    // ToDictionary writes the same spelling, ViewPositon. Changing it on one side alone would lose
    // the stored view positions.
    if (const auto view = values.find("ViewPositon"); view != values.end() && view->is_object()) {
        comment.ViewPosition = ReadPosition(*view, legacy);
    }
    if (const auto rotation = values.find("ViewRotation");
        rotation != values.end() && rotation->is_object()) {
        comment.ViewRotation = ReadQuaternion(*rotation);
    }
    if (const auto markup = values.find("Markup"); markup != values.end() && markup->is_object()) {
        if (const auto commands = markup->find("Commands");
            commands != markup->end() && commands->is_array()) {
            for (const Json& command : *commands) {
                if (!command.is_object()) {
                    continue;
                }
                const auto type = command.find("CommandType");
                if (type == command.end()) {
                    continue;
                }
                // Only Line commands reach the comment. Other types are logged and dropped, so
                // they are gone after the next save, while entries that are no object or have no
                // CommandType are skipped silently.
                if (type->is_string() && type->get<std::string>() == "Line") {
                    comment.AddMarkup(command);
                } else {
                    core::Logger().LogWarning("Unknown command type: " +
                                              (type->is_string() ? type->get<std::string>() : type->dump()));
                }
            }
        }
    }
    return comment;
}

Json CommentModel::ToDictionary() const {
    Json json = Json::object();
    json["GameObjectId"] = GameObjectId.ToString();
    // An unset text is written as null and not left out; FromDict takes null for no text, so it
    // stays unset.
    json["Text"] = Text ? Json(*Text) : Json(nullptr);
    json["FontSize"] = FontSize;
    json["FontColor"] = ColorText(FontColor);
    json["Position"] = ScenePositionToJson(Position);
    if (Origin) {
        const math::Vector3D t = Translation();
        // Reverses the swap made in FromDict: (11, 23, 32) with a translation of (10, 20, 30)
        // gives x = 11 - 10 = 1, y = 32 - 30 = 2 and z = 23 - 20 = 3. Each component must lose the
        // translation of its own scene axis.
        json["Origin"] = VectorJson(math::Vector3D{Origin->X - t.X, Origin->Z - t.Z, Origin->Y - t.Y});
    }
    if (ViewPosition) {
        json["ViewPositon"] = ScenePositionToJson(*ViewPosition);
    }
    if (ViewRotation) {
        json["ViewRotation"] = QuaternionJson(*ViewRotation);
    }
    json["Visible"] = Visible;
    json["LineVisible"] = LineVisible;
    if (!Markup.empty()) {
        Json commands = Json::array();
        for (const Json& drawing : Markup) {
            commands.push_back(drawing);
        }
        // A braced list whose single entry is a pair of text and value becomes a JSON object,
        // {"Commands": [...]}, and not an array.
        json["Markup"] = Json{{"Commands", std::move(commands)}};
    }
    return json;
}

std::optional<std::vector<CommentModel>> CommentModel::ExtractComments(const Json& data,
                                                                       std::int64_t configVersion) {
    const auto tags = data.find("Tags");
    if (tags == data.end()) {
        // As in ExtractViews, none stands for an absent member and differs from the empty list
        // that [] gives.
        return std::nullopt;
    }
    if (!tags->is_array()) {
        throw base::FormatError("Tags is no array");
    }
    std::vector<CommentModel> comments;
    for (const Json& element : *tags) {
        // Entries that are no objects, such as null, are skipped here, while ExtractViews passes
        // them to FromDict, which throws. An object that FromDict cannot read still fails the
        // whole list.
        if (element.is_object()) {
            comments.push_back(FromDict(element, configVersion));
        }
    }
    return comments;
}

}  // namespace qzr::shell::settings
