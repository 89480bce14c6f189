/*
 * Writes math values as JSON objects, or as hex text for colours, and reads them back. Readers
 * return no value for JSON null. The double types Vector3D, Vector2D and BoundsD match member
 * names without regard to case and need all of them; the scene vectors and the quaternion match
 * exact names and take 0 for a missing one. Malformed objects raise FormatError, while malformed
 * colours become opaque black. BoundsD goes through the Vector3D converter registered in the
 * settings, so those must contain one.
 */
#include "core/json/JsonConverters.h"

#include <string>

#include "base/Ascii.h"
#include "core/text/Extensions.h"
#include "math/text/NumberText.h"

namespace qzr::core {

namespace {

using Json = core::OrderedJson;

// Takes JSON numbers only: the text "1.5" or a null raises a FormatError that names the member.
double NumberOf(const Json& json, std::string_view name) {
    if (!json.is_number()) {
        throw base::FormatError("The member \"" + std::string(name) + "\" is no number: " + json.dump());
    }
    return json.get<double>();
}

const Json& RequiredMember(const Json& json, std::string_view name, bool ignoreCase) {
    const Json* member = FindJsonMember(json, name, ignoreCase);
    if (member == nullptr) {
        throw base::FormatError("The member \"" + std::string(name) + "\" is missing in " + json.dump());
    }
    return *member;
}

// Members of the scene types: a missing member keeps its default.
float OptionalFloat(const Json& json, std::string_view name, float fallback) {
    // The fallback covers a missing member; one that is present but null still raises FormatError
    // through NumberOf.
    const Json* member = FindJsonMember(json, name, false);
    return member == nullptr ? fallback : static_cast<float>(NumberOf(*member, name));
}

void RequireObject(const Json& json, std::string_view type) {
    if (!json.is_object()) {
        throw base::FormatError("Unexpected JSON " + std::string(json.type_name()) + " when reading " +
                                std::string(type));
    }
}

Json Vector3Json(const math::types::Vector3& v) {
    Json out = Json::object();
    out["x"] = JsonFloat(v.x);
    out["y"] = JsonFloat(v.y);
    out["z"] = JsonFloat(v.z);
    return out;
}

// Has no case for null, unlike Vector3Converter::Read: a null center inside Bounds raises
// FormatError. {"y": 2} reads as (0, 2, 0).
math::types::Vector3 Vector3FromJson(const Json& json) {
    RequireObject(json, "Vector3");
    return {OptionalFloat(json, "x", 0.0F), OptionalFloat(json, "y", 0.0F), OptionalFloat(json, "z", 0.0F)};
}

}  // namespace

// Reads RRGGBB or RRGGBBAA with an optional leading #. "#FF8000" loses its #, leaves three pairs
// and gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0, while alpha keeps its preset 255. Another
// length or one bad digit gives black for the whole colour, not a partly read one.
math::types::Color32 Color32FromHex(std::string_view text) {
    const math::types::Color32 black(0, 0, 0, 255);
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return black;
    }
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int high = base::Ascii::HexValue(text[2 * i]);
        const int low = base::Ascii::HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return black;
        }
        channels[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

Json Vector3DConverter::Write(const math::Vector3D& value, const JsonSerializerSettings&) const {
    Json out = Json::object();
    out["X"] = value.X;
    out["Y"] = value.Y;
    out["Z"] = value.Z;
    return out;
}

// Both {"X": 1, "Y": 2, "Z": 3} and the same with small letters are read, but leaving out Z raises
// FormatError instead of giving 0.
std::optional<math::Vector3D> Vector3DConverter::Read(const Json& json, const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, "Vector3D");
    return math::Vector3D(NumberOf(RequiredMember(json, "X", true), "X"),
                          NumberOf(RequiredMember(json, "Y", true), "Y"),
                          NumberOf(RequiredMember(json, "Z", true), "Z"));
}

Json Vector2DConverter::Write(const math::Vector2D& value, const JsonSerializerSettings&) const {
    Json out = Json::object();
    out["X"] = value.X;
    out["Y"] = value.Y;
    return out;
}

// Members beyond X and Y are not looked at, so a Vector3D object is read too and its Z dropped.
std::optional<math::Vector2D> Vector2DConverter::Read(const Json& json, const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, "Vector2D");
    return math::Vector2D(NumberOf(RequiredMember(json, "X", true), "X"),
                          NumberOf(RequiredMember(json, "Y", true), "Y"));
}

namespace {
// Raises InvalidOperationError and not FormatError, because the settings lack a converter whatever
// the JSON holds.
const JsonValueConverter<math::Vector3D>& Vector3DSerializer(const JsonSerializerSettings& settings) {
    const auto* converter = settings.FindConverter<math::Vector3D>();
    if (converter == nullptr) {
        throw base::InvalidOperationError("Vector3D serializer missing");
    }
    return *converter;
}
}  // namespace

Json BoundsDConverter::Write(const math::BoundsD& value, const JsonSerializerSettings& settings) const {
    const auto& vectors = Vector3DSerializer(settings);
    Json out = Json::object();
    out["Min"] = vectors.Write(value.Min(), settings);
    out["Max"] = vectors.Write(value.Max(), settings);
    return out;
}

std::optional<math::BoundsD> BoundsDConverter::Read(const Json& json,
                                                    const JsonSerializerSettings& settings) const {
    // Looked up before the null check, so a missing converter raises even for JSON null.
    const auto& vectors = Vector3DSerializer(settings);
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, "BoundsD");
    const auto min = vectors.Read(RequiredMember(json, "Min", true), settings);
    const auto max = vectors.Read(RequiredMember(json, "Max", true), settings);
    // RequiredMember accepts a member that is null, for which the vector converter may return no
    // value; without this check the dereference below would be undefined.
    if (!min || !max) {
        throw base::FormatError("BoundsD needs both \"Min\" and \"Max\": " + json.dump());
    }
    math::BoundsD bounds;
    bounds.SetBoundsFromMinAndMax(*min, *max);
    return bounds;
}

Json Vector3Converter::Write(const math::types::Vector3& value, const JsonSerializerSettings&) const {
    return Vector3Json(value);
}

std::optional<math::types::Vector3> Vector3Converter::Read(const Json& json,
                                                           const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    return Vector3FromJson(json);
}

Json Vector2Converter::Write(const math::types::Vector2& value, const JsonSerializerSettings&) const {
    Json out = Json::object();
    out["x"] = JsonFloat(value.x);
    out["y"] = JsonFloat(value.y);
    return out;
}

// Unlike Vector2D, {} is accepted and reads as (0, 0).
std::optional<math::types::Vector2> Vector2Converter::Read(const Json& json,
                                                           const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, "Vector2");
    return math::types::Vector2(OptionalFloat(json, "x", 0.0F), OptionalFloat(json, "y", 0.0F));
}

Json QuaternionConverter::Write(const math::types::Quaternion& value, const JsonSerializerSettings&) const {
    Json out = Json::object();
    out["x"] = JsonFloat(value.x);
    out["y"] = JsonFloat(value.y);
    out["z"] = JsonFloat(value.z);
    out["w"] = JsonFloat(value.w);
    return out;
}

// w falls back to 0 like the others: {"w": 1} reads as (0, 0, 0, 1) and {} as four zeros.
std::optional<math::types::Quaternion> QuaternionConverter::Read(const Json& json,
                                                                 const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, "Quaternion");
    return math::types::Quaternion(OptionalFloat(json, "x", 0.0F), OptionalFloat(json, "y", 0.0F),
                                   OptionalFloat(json, "z", 0.0F), OptionalFloat(json, "w", 0.0F));
}

// Writes centre and size, the pair that Read passes to the Bounds constructor, so the two must
// change together.
Json BoundsConverter::Write(const math::types::Bounds& value, const JsonSerializerSettings&) const {
    Json out = Json::object();
    out["center"] = Vector3Json(value.center);
    out["size"] = Vector3Json(value.size());
    return out;
}

std::optional<math::types::Bounds> BoundsConverter::Read(const Json& json,
                                                         const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, "Bounds");
    // Both members must be present, but their components may be missing: {"center": {}, "size":
    // {"x": 2}} gives the centre (0, 0, 0) and the size (2, 0, 0).
    return math::types::Bounds(Vector3FromJson(RequiredMember(json, "center", false)),
                               Vector3FromJson(RequiredMember(json, "size", false)));
}

Json Color32Converter::Write(const math::types::Color32& value, const JsonSerializerSettings&) const {
    return Extensions::ToHexString(value, true);
}

std::optional<math::types::Color32> Color32Converter::Read(const Json& json,
                                                           const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    // A value that is no string is passed on as empty text, whose length is neither 6 nor 8, so it
    // reads as black instead of raising an error.
    return Color32FromHex(json.is_string() ? json.get_ref<const std::string&>() : std::string_view{});
}

Json ColorConverter::Write(const math::types::Color& value, const JsonSerializerSettings&) const {
    return Extensions::ToHexString(value, true);
}

std::optional<math::types::Color> ColorConverter::Read(const Json& json,
                                                       const JsonSerializerSettings&) const {
    if (json.is_null()) {
        return std::nullopt;
    }
    const auto c = Color32FromHex(json.is_string() ? json.get_ref<const std::string&>() : std::string_view{});
    // Scales bytes to the range 0 to 1: 255 gives 1 and 128 about 0.502. Reading goes through
    // bytes, so a channel takes one of 256 values.
    return math::types::Color(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
}

}  // namespace qzr::core
