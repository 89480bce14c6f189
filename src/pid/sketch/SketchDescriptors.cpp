/*
 * Turns sketch item descriptors into JSON text and back, and binds each item type to its
 * descriptor class. Reading checks the text against limits, parses it, finds the type of each
 * object, creates the matching class and hands it the members: the base takes the common ones and
 * passes the rest to the class's ReadOwnField. Writing runs the other way, with the class's own
 * fields ahead of the common ones. Member names match without case, unknown members are skipped,
 * and a value of the wrong JSON kind throws FormatError. A field needs the same name in its writer
 * and its reader to survive a round trip.
 */
#include "pid/sketch/SketchDescriptors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "pid/sketch/SketchItemFactory.h"

namespace qzr::pid::sketch {

using Json = core::OrderedJson;

namespace {

// Indexed by the number of the type, so the order must follow SketchItemType: index 5 is
// Rectangle. A type added to the count without a name here would leave a null pointer at the end.
constexpr std::array<const char*, SketchItemTypeCount> kTypeNames = {
    "None",  "Comment",      "BreakLine",     "TextMarker", "Routing",   "Rectangle", "Circle",
    "Valve", "CustomSymbol", "SorviPidLayer", "Text",       "Equipment", "Legend"};

// The exact comparison comes first because it is cheap and matches the names written here; the
// comparison without case lets "layername" find LayerName too.
bool Is(std::string_view key, std::string_view name) {
    return key == name || core::Utf8::EqualsIgnoreCase(key, name);
}

// Names the JSON kind and the member but not the value. Text given for a width reads: Unexpected
// JSON string for the number "Width". As it never returns, the readers go on below it knowing that
// the kind is right.
[[noreturn]] void Unexpected(const Json& value, std::string_view what, std::string_view key) {
    throw base::FormatError("Unexpected JSON " + std::string(value.type_name()) + " for " +
                            std::string(what) + " \"" + std::string(key) + "\"");
}

// Writers.
Json GuidJson(const core::Guid& guid) {
    return guid.ToString("D");
}
Json PointJson(const Vector2& p) {
    Json out = Json::object();
    out["x"] = core::JsonFloat(p.x);
    out["y"] = core::JsonFloat(p.y);
    return out;
}
Json RotationJson(const Vector3& p) {
    Json out = Json::object();
    out["x"] = core::JsonFloat(p.x);
    out["y"] = core::JsonFloat(p.y);
    out["z"] = core::JsonFloat(p.z);
    return out;
}
Json OptText(const std::optional<std::string>& text) {
    // A missing text is written as null and not left out, so it stays distinct from an empty text
    // when read back.
    return text ? Json(*text) : Json(nullptr);
}
Json PointsJson(const std::optional<std::vector<Vector2>>& points) {
    if (!points) {
        // No list and an empty list stay apart: the first is written as null, the second as [].
        return nullptr;
    }
    Json out = Json::array();
    for (const Vector2& p : *points) {
        out.push_back(PointJson(p));
    }
    return out;
}
Json TextMapJson(const std::optional<TextMap>& map) {
    if (!map) {
        return nullptr;
    }
    // Begins as an object because a default JSON value is null; without this an empty map would be
    // written as null and read back as no map.
    Json out = Json::object();
    for (const auto& [key, value] : *map) {
        out[key] = value;
    }
    return out;
}

// Readers. Null leaves a value that cannot be missing as it was.
float ReadFloat(const Json& value, std::string_view key, float current) {
    if (value.is_null()) {
        return current;
    }
    if (!value.is_number()) {
        Unexpected(value, "the number", key);
    }
    const double d = value.get<double>();
    const auto f = static_cast<float>(d);
    // Both widths are checked: 1e39 is finite as a double but becomes infinity as a float, and
    // would otherwise be stored as such.
    if (!std::isfinite(d) || !std::isfinite(f)) {
        throw base::FormatError("The number \"" + std::string(key) + "\" is out of range: " + value.dump());
    }
    return f;
}
double ReadDouble(const Json& value, std::string_view key, double current) {
    if (value.is_null()) {
        return current;
    }
    if (!value.is_number()) {
        Unexpected(value, "the number", key);
    }
    // The value stays a double, so 1e39, which ReadFloat refuses, is accepted here.
    const double d = value.get<double>();
    if (!std::isfinite(d)) {
        throw base::FormatError("The number \"" + std::string(key) + "\" is out of range: " + value.dump());
    }
    return d;
}
std::int32_t ReadInt32(const Json& value, std::string_view key, std::int32_t current) {
    if (value.is_null()) {
        return current;
    }
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // needs its own range check. 2147483647 passes, while 2147483648 falls through to the
        // error below.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                return static_cast<std::int32_t>(u);
            }
        } else {
            const auto i = value.get<std::int64_t>();
            if (i >= std::numeric_limits<std::int32_t>::min() &&
                i <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(i);
            }
        }
    }
    // Reached by whatever did not return above: integers out of range, other JSON kinds, and
    // numbers with a decimal point, even 5.0.
    throw base::FormatError("Could not convert " + value.dump() + " to the 32-bit integer \"" +
                            std::string(key) + "\"");
}
bool ReadBool(const Json& value, std::string_view key, bool current) {
    if (value.is_null()) {
        return current;
    }
    if (!value.is_boolean()) {
        Unexpected(value, "the flag", key);
    }
    return value.get<bool>();
}
std::string ReadText(const Json& value, std::string_view key) {
    // Null is refused here as well, so callers that allow null must test for it first.
    if (!value.is_string()) {
        Unexpected(value, "the text", key);
    }
    return value.get<std::string>();
}
std::optional<std::string> ReadOptText(const Json& value, std::string_view key) {
    // Null clears the value here, while for numbers, flags, GUIDs and points it keeps the current
    // one.
    if (value.is_null()) {
        return std::nullopt;
    }
    return ReadText(value, key);
}
core::Guid ReadGuid(const Json& value, std::string_view key, const core::Guid& current) {
    if (value.is_null()) {
        return current;
    }
    const auto guid = core::Guid::TryParse(ReadText(value, key));
    if (!guid) {
        throw base::FormatError("\"" + std::string(key) + "\" is no Guid: " + value.dump());
    }
    return *guid;
}
Vector2 ReadPoint(const Json& value, std::string_view key, Vector2 current) {
    if (value.is_null()) {
        return current;
    }
    if (!value.is_object()) {
        Unexpected(value, "the point", key);
    }
    // Starts from a new point and not from `current`: an object that holds just "x" does not keep
    // the old y. Only null keeps the whole old point.
    Vector2 out;
    for (const auto& [k, v] : value.items()) {
        if (Is(k, "x")) {
            out.x = ReadFloat(v, k, out.x);
        } else if (Is(k, "y")) {
            out.y = ReadFloat(v, k, out.y);
        }
    }
    return out;
}
Vector3 ReadRotation(const Json& value, std::string_view key, Vector3 current) {
    if (value.is_null()) {
        return current;
    }
    if (!value.is_object()) {
        Unexpected(value, "the rotation", key);
    }
    // As with points, an axis left out takes the default of a new vector and not its value in
    // `current`.
    Vector3 out;
    for (const auto& [k, v] : value.items()) {
        if (Is(k, "x")) {
            out.x = ReadFloat(v, k, out.x);
        } else if (Is(k, "y")) {
            out.y = ReadFloat(v, k, out.y);
        } else if (Is(k, "z")) {
            out.z = ReadFloat(v, k, out.z);
        }
    }
    return out;
}
std::optional<std::vector<Vector2>> ReadPoints(const Json& value, std::string_view key) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_array()) {
        Unexpected(value, "the list", key);
    }
    std::vector<Vector2> out;
    out.reserve(value.size());
    for (const Json& p : value) {
        // A null entry becomes a default point instead of being dropped, so the points after it
        // keep their index.
        out.push_back(ReadPoint(p, key, {}));
    }
    return out;
}
// Fills a map the constructor made in place (keeping its key comparison); null drops it.
void ReadTextMap(std::optional<TextMap>& map, bool ignoreCase, const Json& value, std::string_view key) {
    if (value.is_null()) {
        map.reset();
        return;
    }
    if (!value.is_object()) {
        Unexpected(value, "the map", key);
    }
    // The map may be absent, for example after an earlier null. A new one then gets the key
    // comparison the caller asks for, while an existing map keeps its own.
    if (!map) {
        map.emplace(ignoreCase);
    }
    for (const auto& [k, v] : value.items()) {
        // A key with a null value is kept with an empty text, so it does not vanish from the map.
        if (v.is_null()) {
            map->Set(k, std::string());
        } else {
            map->Set(k, ReadText(v, k));
        }
    }
}

}  // namespace

std::string SketchItemTypeName(SketchItemType type) {
    const auto n = static_cast<std::int32_t>(type);
    // The range check covers negative numbers too and guards the array index. A number without a
    // name is returned as digits, so 99 gives "99".
    return n >= 0 && n < SketchItemTypeCount ? kTypeNames[static_cast<std::size_t>(n)] : std::to_string(n);
}

std::string FoldTextKey(std::string_view key, bool ignoreCase) {
    // Two keys that differ in case alone fold to the same text when `ignoreCase` is set; otherwise
    // the key comes back unchanged.
    return ignoreCase ? core::Utf8::ToUpperInvariant(key) : std::string(key);
}

std::string ColorToHex(const math::types::Color& color, bool withAlpha) {
    const auto channel = [](float c) {
        // NaN would pass through clamp unchanged and has no defined conversion to an integer, so
        // it counts as 0. Values outside 0 to 1 are cut to the nearer end, which keeps each
        // channel within two hex digits.
        const double clamped = std::isnan(c) ? 0.0 : std::clamp(static_cast<double>(c), 0.0, 1.0);
        // Rounds to the nearest step: 0.5 * 255 is 127.5 and becomes 128 in the default rounding
        // mode, written as "80".
        return static_cast<unsigned>(std::nearbyint(clamped * 255.0));
    };
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    const unsigned parts[] = {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
        // High digit first: 128 >> 4 is 8 and 128 & 0xF is 0.
        out += kDigits[(parts[i] >> 4) & 0xF];
        out += kDigits[parts[i] & 0xF];
    }
    return out;
}

// Does not throw on malformed text but returns opaque black. The leading '#' is optional, and six
// digits leave alpha at 1. "#FF000080" gives red 1 and alpha 128 / 255, about 0.502, which
// ColorToHex turns into "80" again.
math::types::Color ColorFromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    const math::types::Color black(0, 0, 0, 1);
    if (text.size() != 6 && text.size() != 8) {
        return black;
    }
    std::array<float, 4> channels = {0, 0, 0, 1};
    // The length is 6 or 8 at this point, so the loop fills three or four channels and stays
    // inside the array.
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int hi = base::Ascii::HexValue(text[2 * i]);
        const int lo = base::Ascii::HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return black;
        }
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0F;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

BaseSketchItem* BaseDescriptor::CreateSketchItem() {
    return SketchItemFactory::CreateSketchItem(*this);
}

Json BaseDescriptor::ToJson() const {
    Json out = Json::object();
    // The JSON type keeps insertion order, so the class's own fields come first in the text. A
    // class must not reuse a common name: the common value would overwrite it here, and ApplyJson
    // would never pass it to ReadOwnField.
    WriteOwnFields(out);
    out["LayerName"] = OptText(LayerName);
    // The number is stored and not the name, so renumbering the enum would change the meaning of
    // sketches already saved.
    out["Type"] = static_cast<std::int32_t>(Type);
    out["ObjectId"] = GuidJson(ObjectId);
    out["Name"] = Name;
    out["Position"] = PointJson(Position);
    out["Rotation"] = RotationJson(Rotation);
    out["Color"] = ColorToHex(Color, true);
    out["Visible"] = Visible;
    out["LineThickness"] = core::JsonFloat(LineThickness);
    out["DynamicProperties"] = TextMapJson(DynamicProperties);
    // No settings are written as null and an empty map as {}, the same distinction TextMapJson
    // makes.
    if (DynamicPropertiesSettings) {
        Json settings = Json::object();
        for (const auto& [key, value] : *DynamicPropertiesSettings) {
            Json entry = Json::object();
            entry["ReadOnly"] = value.ReadOnly;
            entry["Deletable"] = value.Deletable;
            settings[key] = std::move(entry);
        }
        out["DynamicPropertiesSettings"] = std::move(settings);
    } else {
        out["DynamicPropertiesSettings"] = nullptr;
    }
    return out;
}

// Applies the members on top of what the object already holds, in the order of the text, so
// members that are absent keep their value. If two names differ in case alone, the later one is
// applied last. An error part of the way leaves the earlier members changed.
void BaseDescriptor::ApplyJson(const Json& json) {
    if (!json.is_object()) {
        throw base::FormatError("A sketch item descriptor is a JSON object, not " +
                                std::string(json.type_name()));
    }
    for (const auto& [key, value] : json.items()) {
        if (Is(key, "LayerName")) {
            LayerName = ReadOptText(value, key);
        } else if (Is(key, "Type")) {
            // Any 32-bit number is taken here without a check against the enum; DescriptorFromJson
            // afterwards puts back the type it created the class for.
            Type = static_cast<SketchItemType>(ReadInt32(value, key, static_cast<std::int32_t>(Type)));
        } else if (Is(key, "ObjectId")) {
            ObjectId = ReadGuid(value, key, ObjectId);
        } else if (Is(key, "Name")) {
            // Name is not optional, so null leaves it as it was instead of clearing it.
            if (!value.is_null()) {
                Name = ReadText(value, key);
            }
        } else if (Is(key, "Position")) {
            Position = ReadPoint(value, key, Position);
        } else if (Is(key, "Rotation")) {
            Rotation = ReadRotation(value, key, Rotation);
        } else if (Is(key, "Color")) {
            if (!value.is_null()) {
                // Malformed colour text ends as opaque black and not as an error; a value that is
                // no text still throws.
                Color = ColorFromHex(ReadText(value, key));
            }
        } else if (Is(key, "Visible")) {
            Visible = ReadBool(value, key, Visible);
        } else if (Is(key, "LineThickness")) {
            LineThickness = ReadFloat(value, key, LineThickness);
        } else if (Is(key, "DynamicProperties")) {
            // A map made here ignores the case of its keys, unlike the attribute maps of comments
            // and custom symbols.
            ReadTextMap(DynamicProperties, true, value, key);
        } else if (Is(key, "DynamicPropertiesSettings")) {
            if (value.is_null()) {
                DynamicPropertiesSettings.reset();
                // Goes on with the next member; a return here would leave the rest of the
                // descriptor unread.
                continue;
            }
            if (!value.is_object()) {
                Unexpected(value, "the map", key);
            }
            if (!DynamicPropertiesSettings) {
                // When the map is made here, its keys are compared with case.
                DynamicPropertiesSettings.emplace(false);
            }
            for (const auto& [k, v] : value.items()) {
                // Null is refused for a single entry, although null for the whole map is allowed.
                if (!v.is_object()) {
                    Unexpected(v, "the attribute settings", k);
                }
                // Each entry starts from the defaults, so a flag that is left out or null takes
                // its default and not the value of an earlier entry.
                DynamicPropertiesSetting setting;
                for (const auto& [field, flag] : v.items()) {
                    if (Is(field, "ReadOnly")) {
                        setting.ReadOnly = ReadBool(flag, field, setting.ReadOnly);
                    } else if (Is(field, "Deletable")) {
                        setting.Deletable = ReadBool(flag, field, setting.Deletable);
                    }
                }
                DynamicPropertiesSettings->Set(k, setting);
            }
        } else {
            // What the base does not know goes to the class, which skips names it does not know
            // either.
            ReadOwnField(key, value);
        }
    }
}

// Break line.
void BreakLineDescriptor::WriteOwnFields(Json& out) const {
    out["ParentUid"] = GuidJson(ParentUid);
    out["PathName"] = OptText(PathName);
    // No list is written as null and an empty one as [], so the reader can restore either.
    if (PathNames) {
        out["PathNames"] = Json(*PathNames);
    } else {
        out["PathNames"] = nullptr;
    }
}
void BreakLineDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "ParentUid")) {
        ParentUid = ReadGuid(value, key, ParentUid);
    } else if (Is(key, "PathName")) {
        PathName = ReadOptText(value, key);
    } else if (Is(key, "PathNames")) {
        if (value.is_null()) {
            PathNames.reset();
            return;
        }
        if (!value.is_array()) {
            Unexpected(value, "the list", key);
        }
        // Starts a new list, so a repeated member replaces the names read before instead of adding
        // to them.
        PathNames.emplace();
        PathNames->reserve(value.size());
        for (const Json& name : value) {
            // A null name inside the list throws, because ReadText accepts text alone.
            PathNames->push_back(ReadText(name, key));
        }
    }
}

// Circle.
void CircleDescriptor::WriteOwnFields(Json& out) const {
    out["Radius"] = core::JsonFloat(Radius);
}
void CircleDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Radius")) {
        Radius = ReadFloat(value, key, Radius);
    }
}

// Comment.
void CommentDescriptor::WriteOwnFields(Json& out) const {
    out["Text"] = OptText(Text);
    out["FontSize"] = FontSize;
    out["RelatedObjectUid"] = GuidJson(RelatedObjectUid);
    out["StartPosition"] = PointJson(StartPosition);
    out["EndPosition"] = PointJson(EndPosition);
    out["LineVisible"] = LineVisible;
    out["IsIsolationPoint"] = IsIsolationPoint;
    out["Key"] = OptText(Key);
    out["IsAutoLabeling"] = IsAutoLabeling;
    out["AttributeName"] = OptText(AttributeName);
    out["IsolationPointCustomAttributes"] = TextMapJson(IsolationPointCustomAttributes);
    if (AssociatedElement) {
        const AssociatedDrawing& d = *AssociatedElement;
        Json e = Json::object();
        e["FileName"] = OptText(d.FileName);
        e["OriginalFileName"] = OptText(d.OriginalFileName);
        e["DrawingFolder"] = OptText(d.DrawingFolder);
        e["DisplayName"] = OptText(d.DisplayName);
        e["HideInTree"] = d.HideInTree;
        // Stored as a value of its own; neither writing nor reading derives it from the two file
        // names above.
        e["OriginalOrCurrentFileName"] = OptText(d.OriginalOrCurrentFileName);
        e["Path"] = OptText(d.Path);
        out["AssociatedElement"] = std::move(e);
    } else {
        out["AssociatedElement"] = nullptr;
    }
}
void CommentDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Text")) {
        Text = ReadOptText(value, key);
    } else if (Is(key, "FontSize")) {
        // Whole numbers alone are accepted: 12.5, and even 12.0, ends in a FormatError, while
        // legend and text items take fractions.
        FontSize = ReadInt32(value, key, FontSize);
    } else if (Is(key, "RelatedObjectUid")) {
        RelatedObjectUid = ReadGuid(value, key, RelatedObjectUid);
    } else if (Is(key, "StartPosition")) {
        StartPosition = ReadPoint(value, key, StartPosition);
    } else if (Is(key, "EndPosition")) {
        EndPosition = ReadPoint(value, key, EndPosition);
    } else if (Is(key, "LineVisible")) {
        LineVisible = ReadBool(value, key, LineVisible);
    } else if (Is(key, "IsIsolationPoint")) {
        IsIsolationPoint = ReadBool(value, key, IsIsolationPoint);
    } else if (Is(key, "Key")) {
        Key = ReadOptText(value, key);
    } else if (Is(key, "IsAutoLabeling")) {
        IsAutoLabeling = ReadBool(value, key, IsAutoLabeling);
    } else if (Is(key, "AttributeName")) {
        AttributeName = ReadOptText(value, key);
    } else if (Is(key, "IsolationPointCustomAttributes")) {
        // A map made here keeps keys that differ in case apart.
        ReadTextMap(IsolationPointCustomAttributes, false, value, key);
    } else if (Is(key, "AssociatedElement")) {
        if (value.is_null()) {
            AssociatedElement.reset();
            return;
        }
        if (!value.is_object()) {
            Unexpected(value, "the drawing", key);
        }
        // Filled separately and moved in at the end: members left out take their defaults instead
        // of old values, and an error part of the way leaves the previous drawing untouched.
        AssociatedDrawing d;
        for (const auto& [k, v] : value.items()) {
            if (Is(k, "FileName")) {
                d.FileName = ReadOptText(v, k);
            } else if (Is(k, "OriginalFileName")) {
                d.OriginalFileName = ReadOptText(v, k);
            } else if (Is(k, "DrawingFolder")) {
                d.DrawingFolder = ReadOptText(v, k);
            } else if (Is(k, "DisplayName")) {
                d.DisplayName = ReadOptText(v, k);
            } else if (Is(k, "HideInTree")) {
                d.HideInTree = ReadBool(v, k, d.HideInTree);
            } else if (Is(k, "OriginalOrCurrentFileName")) {
                d.OriginalOrCurrentFileName = ReadOptText(v, k);
            } else if (Is(k, "Path")) {
                d.Path = ReadOptText(v, k);
            }
        }
        AssociatedElement = std::move(d);
    }
}

// Custom symbol.
void CustomSymbolDescriptor::WriteOwnFields(Json& out) const {
    out["FileName"] = OptText(FileName);
    out["Path"] = OptText(Path);
    // The vector is stored as two separate numbers and not as a point object, so one can be absent
    // while the other is read.
    out["LeaderVectorX"] = core::JsonFloat(LeaderVectorX);
    out["LeaderVectorY"] = core::JsonFloat(LeaderVectorY);
    out["RelatedObjectUid"] = GuidJson(RelatedObjectUid);
    out["CustomAttributes"] = TextMapJson(CustomAttributes);
}
void CustomSymbolDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "FileName")) {
        FileName = ReadOptText(value, key);
    } else if (Is(key, "Path")) {
        Path = ReadOptText(value, key);
    } else if (Is(key, "LeaderVectorX")) {
        LeaderVectorX = ReadFloat(value, key, LeaderVectorX);
    } else if (Is(key, "LeaderVectorY")) {
        LeaderVectorY = ReadFloat(value, key, LeaderVectorY);
    } else if (Is(key, "RelatedObjectUid")) {
        RelatedObjectUid = ReadGuid(value, key, RelatedObjectUid);
    } else if (Is(key, "CustomAttributes")) {
        // Keys that differ in case alone are separate attributes in a map made here.
        ReadTextMap(CustomAttributes, false, value, key);
    }
}

// Equipment.
void EquipmentDescriptor::WriteOwnFields(Json& out) const {
    out["Vertices"] = PointsJson(Vertices);
    if (SubMeshes) {
        Json meshes = Json::array();
        for (const EquipmentSubMesh& mesh : *SubMeshes) {
            Json m = Json::object();
            // The points of a sub-mesh are no optional list, so an empty one is written as [] and
            // never as null.
            m["MeshPoints"] = PointsJson(mesh.MeshPoints);
            m["IsMoveOp"] = Json(mesh.IsMoveOp);
            meshes.push_back(std::move(m));
        }
        out["SubMeshes"] = std::move(meshes);
    } else {
        out["SubMeshes"] = nullptr;
    }
}
void EquipmentDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Vertices")) {
        Vertices = ReadPoints(value, key);
    } else if (Is(key, "SubMeshes")) {
        if (value.is_null()) {
            SubMeshes.reset();
            return;
        }
        if (!value.is_array()) {
            Unexpected(value, "the list", key);
        }
        // Replaces any list read earlier, and turns an empty JSON array into an empty list instead
        // of no list.
        SubMeshes.emplace();
        SubMeshes->reserve(value.size());
        for (const Json& m : value) {
            // A null sub-mesh is refused here, whereas a null point inside a list becomes a
            // default point.
            if (!m.is_object()) {
                Unexpected(m, "the sub-mesh", key);
            }
            EquipmentSubMesh mesh;
            for (const auto& [k, v] : m.items()) {
                if (Is(k, "MeshPoints")) {
                    // The field cannot be missing, so null is read as an empty list.
                    mesh.MeshPoints = ReadPoints(v, k).value_or(std::vector<Vector2>{});
                } else if (Is(k, "IsMoveOp")) {
                    // Cleared before the null test, so null means empty, and a second member whose
                    // name differs in case replaces the flags instead of adding to them.
                    mesh.IsMoveOp.clear();
                    if (v.is_null()) {
                        // Continues with the next member of this sub-mesh, so points that follow a
                        // null flag list are still read.
                        continue;
                    }
                    if (!v.is_array()) {
                        Unexpected(v, "the list", k);
                    }
                    for (const Json& flag : v) {
                        // A null flag counts as false and still takes its place, so the later
                        // flags keep their index.
                        mesh.IsMoveOp.push_back(ReadBool(flag, k, false));
                    }
                }
            }
            SubMeshes->push_back(std::move(mesh));
        }
    }
}

// Layer.
void SorviPidLayerDescriptor::WriteOwnFields(Json& out) const {
    out["DrawingName"] = OptText(DrawingName);
    out["IsActive"] = IsActive;
}
void SorviPidLayerDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "DrawingName")) {
        // Null clears the name, while null for the flag below leaves it unchanged.
        DrawingName = ReadOptText(value, key);
    } else if (Is(key, "IsActive")) {
        IsActive = ReadBool(value, key, IsActive);
    }
}

// Legend.
void LegendDescriptor::WriteOwnFields(Json& out) const {
    out["LegendType"] = static_cast<std::int32_t>(LegendType);
    out["FontSize"] = core::JsonFloat(FontSize);
}
void LegendDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "LegendType")) {
        // Any 32-bit number is taken, so one that the enum does not name is kept and written back
        // as it came. The type is qualified because the member of the same name hides it here.
        LegendType =
            static_cast<sketch::LegendType>(ReadInt32(value, key, static_cast<std::int32_t>(LegendType)));
    } else if (Is(key, "FontSize")) {
        FontSize = ReadFloat(value, key, FontSize);
    }
}

// Rectangle.
void RectangleDescriptor::WriteOwnFields(Json& out) const {
    out["Width"] = core::JsonFloat(Width);
    out["Height"] = core::JsonFloat(Height);
}
void RectangleDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Width")) {
        // Each side is read on its own: {"Width":30.5} sets the width and leaves the height at the
        // value the descriptor was created with.
        Width = ReadFloat(value, key, Width);
    } else if (Is(key, "Height")) {
        Height = ReadFloat(value, key, Height);
    }
}

// Routing.
void RoutingDescriptor::WriteOwnFields(Json& out) const {
    out["Vertices"] = PointsJson(Vertices);
    // The two ends are stored as object GUIDs and not as nested descriptors. Nothing here checks
    // that items with those GUIDs are among the ones read.
    out["FromItemObjectId"] = GuidJson(FromItemObjectId);
    out["ToItemObjectId"] = GuidJson(ToItemObjectId);
    out["ConvertedLinePathObjectId"] = GuidJson(ConvertedLinePathObjectId);
    out["ConvertedLinePathMidpoint"] = PointJson(ConvertedLinePathMidpoint);
    out["ParentUid"] = GuidJson(ParentUid);
}
void RoutingDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Vertices")) {
        Vertices = ReadPoints(value, key);
    } else if (Is(key, "FromItemObjectId")) {
        FromItemObjectId = ReadGuid(value, key, FromItemObjectId);
    } else if (Is(key, "ToItemObjectId")) {
        ToItemObjectId = ReadGuid(value, key, ToItemObjectId);
    } else if (Is(key, "ConvertedLinePathObjectId")) {
        ConvertedLinePathObjectId = ReadGuid(value, key, ConvertedLinePathObjectId);
    } else if (Is(key, "ConvertedLinePathMidpoint")) {
        // Null keeps the current midpoint, while an object replaces both coordinates.
        ConvertedLinePathMidpoint = ReadPoint(value, key, ConvertedLinePathMidpoint);
    } else if (Is(key, "ParentUid")) {
        ParentUid = ReadGuid(value, key, ParentUid);
    }
}

// Text.
void TextDescriptor::WriteOwnFields(Json& out) const {
    // JSON has no form for NaN or infinity, so null is written for them, and reading that null
    // leaves the size the descriptor was created with.
    out["FontSize"] = std::isfinite(FontSize) ? Json(FontSize) : Json(nullptr);
    out["FontName"] = OptText(FontName);
    out["TextContent"] = OptText(TextContent);
    out["ParentUid"] = GuidJson(ParentUid);
}
void TextDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "FontSize")) {
        FontSize = ReadDouble(value, key, FontSize);
    } else if (Is(key, "FontName")) {
        FontName = ReadOptText(value, key);
    } else if (Is(key, "TextContent")) {
        TextContent = ReadOptText(value, key);
    } else if (Is(key, "ParentUid")) {
        ParentUid = ReadGuid(value, key, ParentUid);
    }
}

// Text marker.
void TextMarkerDescriptor::WriteOwnFields(Json& out) const {
    out["Points"] = PointsJson(Points);
    // Separate from the common LineThickness; both are written for a text marker.
    out["Thickness"] = core::JsonFloat(Thickness);
}
void TextMarkerDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Points")) {
        Points = ReadPoints(value, key);
    } else if (Is(key, "Thickness")) {
        Thickness = ReadFloat(value, key, Thickness);
    }
}

// Valve.
void ValveDescriptor::WriteOwnFields(Json& out) const {
    // These are the same two members a rectangle writes, so the type number is what tells the two
    // apart when reading.
    out["Width"] = core::JsonFloat(Width);
    out["Height"] = core::JsonFloat(Height);
}
void ValveDescriptor::ReadOwnField(std::string_view key, const Json& value) {
    if (Is(key, "Width")) {
        Width = ReadFloat(value, key, Width);
    } else if (Is(key, "Height")) {
        Height = ReadFloat(value, key, Height);
    }
}

// Chooses the class and does not assign Type; a caller that writes the descriptor must set it, as
// DescriptorFromJson does. A new enum value needs a case here, or reading an item of that type
// throws.
std::shared_ptr<BaseDescriptor> SketchItemTypeToDescriptorBinding::Create(SketchItemType type) {
    switch (type) {
        case SketchItemType::None:
            // None has its own error, distinct from the one for a number without a class.
            throw base::ArgumentError("Abstract types do not have a binding: " + SketchItemTypeName(type));
        case SketchItemType::Comment:
            return std::make_shared<CommentDescriptor>();
        case SketchItemType::BreakLine:
            return std::make_shared<BreakLineDescriptor>();
        case SketchItemType::TextMarker:
            return std::make_shared<TextMarkerDescriptor>();
        case SketchItemType::Routing:
            return std::make_shared<RoutingDescriptor>();
        case SketchItemType::Rectangle:
            return std::make_shared<RectangleDescriptor>();
        case SketchItemType::Circle:
            return std::make_shared<CircleDescriptor>();
        case SketchItemType::Valve:
            return std::make_shared<ValveDescriptor>();
        case SketchItemType::CustomSymbol:
            return std::make_shared<CustomSymbolDescriptor>();
        case SketchItemType::SorviPidLayer:
            return std::make_shared<SorviPidLayerDescriptor>();
        case SketchItemType::Text:
            return std::make_shared<TextDescriptor>();
        case SketchItemType::Equipment:
            return std::make_shared<EquipmentDescriptor>();
        case SketchItemType::Legend:
            return std::make_shared<LegendDescriptor>();
    }
    // Reached by a number without a case, such as 99 read from a file, because the cast to the
    // enum does not check it.
    throw base::KeyNotFoundError("No descriptor class is bound to the sketch item type " +
                                 std::to_string(static_cast<std::int32_t>(type)));
}

// Tries every type number once and logs the ones without a class in a single message, such as
// "Valve;Text;". It does not throw, so a missing binding shows in the log before a sketch of that
// type is read.
void SketchItemTypeToDescriptorBinding::CheckError() {
    std::string missing;
    for (std::int32_t n = 0; n < SketchItemTypeCount; ++n) {
        const auto type = static_cast<SketchItemType>(n);
        // Types marked as ignored are expected to have no class and must not be reported.
        if (IsIgnored(type)) {
            continue;
        }
        try {
            (void)Create(type);
        } catch (const base::Error&) {
            missing += SketchItemTypeName(type) + ";";
        }
    }
    if (!missing.empty()) {
        core::Logger().LogError("Descriptor binding missing for SketchItemTypes: " + missing);
    }
}

Json ParseBoundedJson(std::string_view text, const DescriptorReadLimits& limits) {
    // The length test costs nothing and comes before the two scans of the text, and all three come
    // before parsing, so an oversized or deeply nested text is refused before a tree is built from
    // it. The limits are inclusive: a text of exactly MaxBytes passes.
    if (text.size() > limits.MaxBytes) {
        throw base::FormatError("The sketch text of " + std::to_string(text.size()) +
                                " bytes is larger than " + std::to_string(limits.MaxBytes) + " bytes");
    }
    if (core::JsonNestingDepth(text) > limits.MaxDepth) {
        throw base::FormatError("The sketch text nests deeper than " + std::to_string(limits.MaxDepth) +
                                " levels");
    }
    if (core::JsonValueCount(text) > limits.MaxValues) {
        throw base::FormatError("The sketch text holds more than " + std::to_string(limits.MaxValues) +
                                " values");
    }
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Turned into our own error type, so callers need to catch just one family of errors for
        // bad text.
        throw base::FormatError(std::string("The sketch text is no valid JSON: ") + e.what());
    }
}

std::shared_ptr<BaseDescriptor> DescriptorFromJson(const Json& json) {
    // The type is looked up ahead of the other members because it decides which class reads them,
    // wherever it stands in the object. A value that is no object ends in the same error as an
    // object without a type.
    const Json* type = json.is_object() ? core::FindJsonMember(json, "Type", true) : nullptr;
    if (type == nullptr) {
        // Invalid UTF-8 is replaced in the dump; otherwise building this message could itself
        // throw a library exception.
        throw base::FormatError("Error deserializing json - Type property missing in object: " +
                                json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    // A null type reads as 0, which is None, so Create refuses it.
    const auto kind = static_cast<SketchItemType>(ReadInt32(*type, "Type", 0));
    auto descriptor = SketchItemTypeToDescriptorBinding::Create(kind);
    descriptor->ApplyJson(json);
    // The kind is the one whose descriptor read the members: a second member naming the type in other
    // case ("TYpe") must not make it write itself as a kind whose descriptor cannot read it.
    descriptor->Type = kind;
    return descriptor;
}

std::vector<std::shared_ptr<BaseDescriptor>> ReadDescriptors(std::string_view text,
                                                             const DescriptorReadLimits& limits) {
    const Json json = ParseBoundedJson(text, limits);
    if (!json.is_array()) {
        throw base::FormatError("A sketch is a JSON array of descriptors, not " +
                                std::string(json.type_name()));
    }
    std::vector<std::shared_ptr<BaseDescriptor>> out;
    out.reserve(json.size());
    for (const Json& element : json) {
        // A null entry stays as a null pointer, so the positions in the list are kept and
        // WriteDescriptors writes null there again. Callers must expect null pointers in the
        // result.
        out.push_back(element.is_null() ? nullptr : DescriptorFromJson(element));
    }
    return out;
}

std::shared_ptr<BaseDescriptor> ReadDescriptor(std::string_view text, const DescriptorReadLimits& limits) {
    // Takes a single object: an array here ends in the error about the missing Type property.
    return DescriptorFromJson(ParseBoundedJson(text, limits));
}

std::string WriteDescriptors(const std::vector<std::shared_ptr<BaseDescriptor>>& descriptors) {
    Json out = Json::array();
    for (const auto& descriptor : descriptors) {
        // The counterpart of the null entries in ReadDescriptors: without the test a null pointer
        // would be dereferenced.
        out.push_back(descriptor ? descriptor->ToJson() : Json(nullptr));
    }
    // Indents by two spaces and leaves non-ASCII characters as they are. Invalid UTF-8 in a name
    // or text is replaced by U+FFFD; the default handler would throw and the whole sketch could
    // not be written.
    return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WriteDescriptor(const BaseDescriptor& descriptor) {
    // Uses the same dump settings as the list, so bad UTF-8 in a single descriptor does not throw
    // either.
    return descriptor.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qzr::pid::sketch
