/*
 * Carries a saved view between the running scene and its file in two steps each way.
 * ViewsPersistenceManager turns a scene view into a record and back, converting the coordinates;
 * the record then becomes JSON text inside a container, and Parse checks the container's metadata
 * before it reads the text. Values that are not set are written as null, and on reading a null and
 * a missing member both leave the value unset. The identifiers travel only in the metadata, and
 * the name found there wins over the one in the text.
 */
#include "interaction/views/ViewModel.h"

#include <cstdio>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::interaction::views::persistence {

namespace {

using Json = core::OrderedJson;
using math::Vector3D;
using math::types::Color32;

Json Vector(const Vector3D& v) {
    return Json{{"X", v.X}, {"Y", v.Y}, {"Z", v.Z}};
}

// Centre and extents alone are enough for ReadBox to rebuild the box; size, maximum and minimum
// repeat the same box in other forms.
Json Box(const math::BoundsD& b) {
    return Json{{"Extents", Vector(b.Extents)},
                {"Center", Vector(b.Center)},
                {"Size", Vector(b.Size())},
                {"Max", Vector(b.Max())},
                {"Min", Vector(b.Min())}};
}

std::string ColorText(const Color32& c) {
    // Ten characters are exactly the hash, eight hex digits and the closing zero: (255, 128, 0,
    // 255) becomes "#FF8000FF".
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return text;
}

template <typename T, typename F>
Json Optional(const std::optional<T>& value, F write) {
    return value ? write(*value) : Json(nullptr);
}

template <typename T>
Json Plain(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Finds a member and treats an explicit null like a missing one, so the readers below need one
// test for both. The pointer leads into the given object and is valid only while that object lives
// unchanged.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// For numbers that must be there: a missing, null or non-numeric member raises FormatError with
// the member's name. Whole numbers are accepted too and read as doubles.
double Number(const Json& object, const char* name) {
    const Json* member = Member(object, name);
    if (member == nullptr || !member->is_number()) {
        throw base::FormatError(std::string("A view member needs the number ") + name + ".");
    }
    return member->get<double>();
}

Vector3D ReadVector(const Json& json) {
    if (!json.is_object()) {
        throw base::FormatError("A view's vector is not an object.");
    }
    return {Number(json, "X"), Number(json, "Y"), Number(json, "Z")};
}

// Accepts three forms, tried in this order: centre with extents, centre with size, minimum with
// maximum. Text written by Box takes the first. A centre without extents or size falls through to
// the third form.
math::BoundsD ReadBox(const Json& json) {
    if (!json.is_object()) {
        throw base::FormatError("A view's box is not an object.");
    }
    if (const Json* center = Member(json, "Center"); center != nullptr) {
        if (const Json* extents = Member(json, "Extents"); extents != nullptr) {
            // Extents are half the size, and the constructor takes the full size: extents (1, 2,
            // 3) give a box of size (2, 4, 6).
            return math::BoundsD(ReadVector(*center), ReadVector(*extents) * 2.0);
        }
        if (const Json* size = Member(json, "Size"); size != nullptr) {
            return math::BoundsD(ReadVector(*center), ReadVector(*size));
        }
    }
    math::BoundsD box;
    const Json* min = Member(json, "Min");
    const Json* max = Member(json, "Max");
    if (min == nullptr || max == nullptr) {
        throw base::FormatError("A view's box has neither centre and size nor minimum and maximum.");
    }
    box.SetMinMax(ReadVector(*min), ReadVector(*max));
    return box;
}

// "#RRGGBBAA" or "#RRGGBB"; anything else reads as opaque black, as colour texts do everywhere.
Color32 ReadColor(const Json& json) {
    Color32 black{0, 0, 0, 255};
    if (!json.is_string()) {
        return black;
    }
    std::string text = json.get<std::string>();
    // The hash is removed only when present, so the length test below counts digits alone.
    if (!text.empty() && text[0] == '#') {
        text.erase(0, 1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return black;
    }
    // Alpha starts at 255, so a text of six digits, which fills only the first three values, gives
    // an opaque colour: "#FF8000" reads as (255, 128, 0, 255).
    unsigned values[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        unsigned value = 0;
        if (std::sscanf(text.substr(i * 2, 2).c_str(), "%2x", &value) != 1) {
            return black;
        }
        values[i] = value;
    }
    return {static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
            static_cast<std::uint8_t>(values[2]), static_cast<std::uint8_t>(values[3])};
}

// Reads an optional member: missing or null gives no value, while a value of another kind is an
// error rather than being dropped. For instance, the number 1 where a bool is wanted raises
// FormatError.
template <typename T>
std::optional<T> ReadPlain(const Json& object, const char* name) {
    const Json* member = Member(object, name);
    if (member == nullptr) {
        return std::nullopt;
    }
    try {
        return member->get<T>();
    } catch (const nlohmann::json::exception&) {
        // The JSON library's own exception is translated here, so callers have one error type to
        // handle for malformed views.
        throw base::FormatError(std::string("The view member ") + name + " has the wrong kind.");
    }
}

}  // namespace

Json ElementStatesToJson(const ElementStateMap& states) {
    // Starting from an explicit object makes an empty map come out as {}; a default Json would be
    // null, which ElementStatesFromJson refuses.
    Json json = Json::object();
    for (const auto& [uid, state] : states) {
        Json entry;
        entry["CheckState"] = Plain(state.CheckState);
        entry["Color"] = state.Color ? Json(ColorText(*state.Color)) : Json(nullptr);
        if (state.AspectColors) {
            // An aspect map that is set but empty is written as {} and stays distinct from one
            // that is not set, which becomes null.
            Json colors = Json::object();
            for (const auto& [aspect, color] : *state.AspectColors) {
                colors[aspect] = ColorText(color);
            }
            entry["AspectColors"] = colors;
        } else {
            entry["AspectColors"] = nullptr;
        }
        json[uid.ToString()] = entry;
    }
    return json;
}

// One key that is no GUID, or one entry that is no object, fails the whole read, so a caller never
// gets a partly filled map.
ElementStateMap ElementStatesFromJson(const Json& json) {
    if (!json.is_object()) {
        throw base::FormatError("The view's element states are not an object.");
    }
    ElementStateMap map;
    for (const auto& [key, entry] : json.items()) {
        const auto uid = core::Guid::TryParse(key);
        if (!uid || !entry.is_object()) {
            throw base::FormatError("The view holds an element state that is not one: " + key);
        }
        ElementState state;
        state.CheckState = ReadPlain<bool>(entry, "CheckState");
        if (const Json* color = Member(entry, "Color")) {
            state.Color = ReadColor(*color);
        }
        if (const Json* colors = Member(entry, "AspectColors"); colors != nullptr && colors->is_object()) {
            // Created before the loop, so that an empty object reads back as a set but empty map.
            state.AspectColors.emplace();
            for (const auto& [aspect, color] : colors->items()) {
                (*state.AspectColors)[aspect] = ReadColor(color);
            }
        }
        map[*uid] = std::move(state);
    }
    return map;
}

std::string ViewModel::ToJson() const {
    Json json;
    json["Name"] = Name;
    json["VolumeClippingBounds"] = Optional(VolumeClippingBounds, Box);
    json["VolumeClippingActive"] = Plain(VolumeClippingActive);
    json["CutoutPosition"] = Optional(CutoutPosition, Vector);
    json["CutoutActive"] = Plain(CutoutActive);
    json["CameraPosition"] = Optional(CameraPosition, Vector);
    json["CameraRotation"] = Optional(CameraRotation, [](const math::types::Quaternion& q) {
        return Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
    });
    json["CameraTarget"] = Optional(CameraTarget, Vector);
    json["ActiveAspects"] = ActiveAspects ? Json(*ActiveAspects) : Json(nullptr);
    json["ObjectProperties"] = ObjectProperties ? ElementStatesToJson(*ObjectProperties) : Json(nullptr);
    json["HighlightEnabled"] = Plain(HighlightEnabled);
    // An empty list is written as [] and a missing one as null, and FromJson keeps the two apart.
    if (HighlightedElements) {
        Json list = Json::array();
        for (const core::Guid& uid : *HighlightedElements) {
            list.push_back(uid.ToString());
        }
        json["HighlightedElements"] = list;
    } else {
        json["HighlightedElements"] = nullptr;
    }
    json["DayNightCycleTimeMultiplier"] = Plain(DayNightCycleTimeMultiplier);
    // A local time is written as the same instant in UTC: read back it is the same local time, and a
    // stored "Z" stays "Z" rather than becoming this computer's offset.
    const auto start = DayNightCycleStartTime && DayNightCycleStartTime->Kind() == core::DateTimeKind::Local
                           ? std::optional(DayNightCycleStartTime->ToUniversalTime())
                           : DayNightCycleStartTime;
    json["DayNightCycleStartTime"] = start ? Json(start->ToString("o")) : Json(nullptr);
    return json.dump(2);
}

// Starts from an empty record and fills in what the text holds; members it does not know are
// ignored. Identifier and Version are left untouched, as the text does not carry them; Parse sets
// them from the metadata.
ViewModel ViewModel::FromJson(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw base::FormatError(std::string("The view's content is no JSON: ") + error.what());
    }
    // Text such as [] or 5 is valid JSON and passes the parser, but has no members to look up.
    if (!json.is_object()) {
        throw base::FormatError("The view's content is no JSON object.");
    }
    ViewModel record;
    record.Name = ReadPlain<std::string>(json, "Name").value_or("");
    if (const Json* box = Member(json, "VolumeClippingBounds")) {
        record.VolumeClippingBounds = ReadBox(*box);
    }
    record.VolumeClippingActive = ReadPlain<bool>(json, "VolumeClippingActive");
    if (const Json* cutout = Member(json, "CutoutPosition")) {
        record.CutoutPosition = ReadVector(*cutout);
    }
    record.CutoutActive = ReadPlain<bool>(json, "CutoutActive");
    if (const Json* position = Member(json, "CameraPosition")) {
        record.CameraPosition = ReadVector(*position);
    }
    if (const Json* rotation = Member(json, "CameraRotation")) {
        if (!rotation->is_object()) {
            throw base::FormatError("The view's camera rotation is not an object.");
        }
        // A rotation that is present needs all four components, since Number raises an error for a
        // missing one. They are narrowed from double to the quaternion's float.
        record.CameraRotation = math::types::Quaternion(
            static_cast<float>(Number(*rotation, "x")), static_cast<float>(Number(*rotation, "y")),
            static_cast<float>(Number(*rotation, "z")), static_cast<float>(Number(*rotation, "w")));
    }
    if (const Json* target = Member(json, "CameraTarget")) {
        record.CameraTarget = ReadVector(*target);
    }
    // Read as a whole vector, so an array holding anything but strings fails with FormatError
    // instead of losing entries.
    if (const auto aspects = ReadPlain<std::vector<std::string>>(json, "ActiveAspects")) {
        record.ActiveAspects = std::make_shared<std::vector<std::string>>(*aspects);
    }
    if (const Json* states = Member(json, "ObjectProperties")) {
        record.ObjectProperties = std::make_shared<ElementStateMap>(ElementStatesFromJson(*states));
    }
    record.HighlightEnabled = ReadPlain<bool>(json, "HighlightEnabled");
    if (const auto highlighted = ReadPlain<std::vector<std::string>>(json, "HighlightedElements")) {
        auto list = std::make_shared<std::vector<core::Guid>>();
        for (const std::string& text : *highlighted) {
            const auto uid = core::Guid::TryParse(text);
            if (!uid) {
                // A single unreadable GUID rejects the view, rather than restoring a highlight
                // with elements left out.
                throw base::FormatError("The view highlights an element that is no GUID: " + text);
            }
            list->push_back(*uid);
        }
        record.HighlightedElements = std::move(list);
    }
    record.DayNightCycleTimeMultiplier = ReadPlain<double>(json, "DayNightCycleTimeMultiplier");
    if (const auto start = ReadPlain<std::string>(json, "DayNightCycleStartTime")) {
        record.DayNightCycleStartTime = core::DateTime::Parse(*start);
    }
    return record;
}

std::shared_ptr<shared::SerializationContainer> ViewModel::ToContainer() const {
    auto container = std::make_shared<shared::SerializationContainer>();
    // The generated metadata comes first and the view's own values are then written over it; in
    // the other order they would be lost.
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = Name;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.FeatureType = shared::FeatureTypes::View;
    info.Identifier = Identifier;
    info.VersionIdentifier = Version;
    container->Info = info;
    container->Content = ToJson();
    return container;
}

// Checks the metadata before touching the content, so a container of another feature type or major
// version is reported as such and not as malformed JSON. The minor version is not compared: 1.7 is
// read, 2.0 is refused.
ViewModel ViewModel::Parse(const shared::SerializationContainer* container) {
    if (container == nullptr || !container->Info) {
        // A container without metadata counts as missing, since neither its type nor its version
        // could be checked.
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::View) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    if (info.MajorVersion != FileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    // A container without content is read as an empty object and gives a view with nothing set but
    // its metadata.
    ViewModel record = FromJson(container->Content.value_or("{}"));
    // Must follow FromJson, which fills the whole record including the name from the text; the
    // metadata then replaces that name.
    record.Name = info.Name;
    record.Identifier = info.Identifier;
    record.Version = info.VersionIdentifier;
    return record;
}

}  // namespace qzr::interaction::views::persistence

namespace qzr::interaction::views {

using math::Extensions;

// Overwrites the fields of an existing view. The aspect list and the element states are copied
// into new objects, so changing them in the copy leaves this view alone.
void IViewModel::CloneInto(IViewModel& copy) const {
    copy.Name = Name;
    copy.VolumeClippingBounds = VolumeClippingBounds;
    copy.VolumeClippingActive = VolumeClippingActive;
    copy.CutoutPosition = CutoutPosition;
    copy.CutoutActive = CutoutActive;
    copy.CameraPosition = CameraPosition;
    copy.CameraRotation = CameraRotation;
    copy.CameraTarget = CameraTarget;
    copy.ActiveAspects = ActiveAspects ? std::make_shared<std::vector<std::string>>(*ActiveAspects) : nullptr;
    copy.ObjectProperties = ObjectProperties ? std::make_shared<ElementStateMap>(*ObjectProperties) : nullptr;
    // The highlight is not carried over: both fields are cleared, even if the target view held
    // values before.
    copy.HighlightEnabled.reset();
    copy.HighlightedElements.reset();
    copy.DayNightCycleTimeMultiplier = DayNightCycleTimeMultiplier;
    copy.DayNightCycleStartTime = DayNightCycleStartTime;
}

ViewPtr SettingsView::Clone() const {
    auto copy = std::make_shared<SettingsView>();
    CloneInto(*copy);
    return copy;
}

// Converts the box and the three points only where they are set, so an unset value stays unset.
// The lists are handed over as shared pointers, not copied as in CloneInto: a later change to the
// view's aspects or element states also shows in the record.
persistence::ViewModel ViewsPersistenceManager::ToPersistenceView(const IViewModel& view) {
    persistence::ViewModel record;
    record.Name = view.Name;
    if (view.VolumeClippingBounds) {
        record.VolumeClippingBounds = Extensions::ToLargeEngineeringCoordinates(*view.VolumeClippingBounds);
    }
    if (view.CutoutPosition) {
        record.CutoutPosition = Extensions::ToLargeEngineeringCoordinates(*view.CutoutPosition);
    }
    if (view.CameraPosition) {
        record.CameraPosition = Extensions::ToLargeEngineeringCoordinates(*view.CameraPosition);
    }
    if (view.CameraTarget) {
        record.CameraTarget = Extensions::ToLargeEngineeringCoordinates(*view.CameraTarget);
    }
    // The rotation is taken over as it is; only positions and the box change their coordinates.
    record.CameraRotation = view.CameraRotation;
    record.VolumeClippingActive = view.VolumeClippingActive;
    record.CutoutActive = view.CutoutActive;
    record.ActiveAspects = view.ActiveAspects;
    record.ObjectProperties = view.ObjectProperties;
    record.HighlightEnabled = view.HighlightEnabled;
    record.HighlightedElements = view.HighlightedElements;
    record.DayNightCycleTimeMultiplier = view.DayNightCycleTimeMultiplier;
    record.DayNightCycleStartTime = view.DayNightCycleStartTime;
    return record;
}

// The reverse of ToPersistenceView, again sharing the lists with the record. Identifier and
// Version have no place in the result, so a caller who needs them must keep the record. A field
// added to one of the two conversions has to be added to the other, or it is lost on a round trip.
ViewPtr ViewsPersistenceManager::ToModelView(const persistence::ViewModel& record) {
    auto view = std::make_shared<SettingsView>();
    view->Name = record.Name;
    if (record.VolumeClippingBounds) {
        view->VolumeClippingBounds = Extensions::ToSmallSceneCoordinates(*record.VolumeClippingBounds);
    }
    if (record.CutoutPosition) {
        view->CutoutPosition = Extensions::ToSmallSceneCoordinates(*record.CutoutPosition);
    }
    if (record.CameraPosition) {
        view->CameraPosition = Extensions::ToSmallSceneCoordinates(*record.CameraPosition);
    }
    if (record.CameraTarget) {
        view->CameraTarget = Extensions::ToSmallSceneCoordinates(*record.CameraTarget);
    }
    view->CameraRotation = record.CameraRotation;
    view->VolumeClippingActive = record.VolumeClippingActive;
    view->CutoutActive = record.CutoutActive;
    view->ActiveAspects = record.ActiveAspects;
    view->ObjectProperties = record.ObjectProperties;
    view->HighlightEnabled = record.HighlightEnabled;
    view->HighlightedElements = record.HighlightedElements;
    view->DayNightCycleTimeMultiplier = record.DayNightCycleTimeMultiplier;
    view->DayNightCycleStartTime = record.DayNightCycleStartTime;
    return view;
}

}  // namespace qzr::interaction::views
