/*
 * Converts vectors, quaternions, boxes and dates to and from their stored JSON, and indents JSON
 * text. Positions can be shifted by a translation that comes from one replaceable, process-wide
 * source: writing subtracts it and normal reading adds it back. The vector and quaternion readers
 * log unusable content and return none, while JsonToBounds turns such a result into a FormatError.
 * The dictionary getters look up a member and hand it to these readers.
 */
#include "core/json/JsonHelper.h"

#include <exception>

#include "base/Errors.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::core {

namespace {

using Json = core::OrderedJson;

// Created on first use, so callers that run during static initialisation find it ready. It starts
// empty, which GeometryTranslation treats as a zero shift.
JsonHelper::GeometryTranslationSource& Source() {
    static JsonHelper::GeometryTranslationSource source;
    return source;
}

// A stored number: JSON numbers, and number texts in the invariant culture.
double ToDouble(const Json& json) {
    const auto value = JsonScalarToValue(json).ToDouble();
    // Booleans are refused even where the scalar conversion would yield a number, and objects and
    // arrays fail as non-primitive.
    if (!json.is_primitive() || json.is_boolean() || !value) {
        throw base::FormatError("Could not convert " + json.dump() + " to a number");
    }
    return *value;
}

bool HasMembers(const Json& json, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!json.contains(name)) {
            return false;
        }
    }
    return true;
}

// A null dictionary is the caller's error and throws, while a missing key comes back as nullptr,
// which the getters report as none.
const Json* MemberOf(const Json* dictionary, std::string_view key) {
    if (dictionary == nullptr || dictionary->is_null()) {
        throw base::ArgumentNullError("dictionary");
    }
    return FindJsonMember(*dictionary, key, false);
}

}  // namespace

// Passing an empty source switches the shift off again.
void JsonHelper::SetGeometryTranslationSource(GeometryTranslationSource source) {
    Source() = std::move(source);
}

math::Vector3D JsonHelper::GeometryTranslation() {
    return Source() ? Source()() : math::Vector3D::Zero;
}

Json JsonHelper::Vector3DToJson(const std::optional<math::Vector3D>& vector, bool adjust) {
    if (!vector) {
        return nullptr;
    }
    // With a translation of (4, 0, 0), the position (10, 0, 0) is stored as x = 6, and reading
    // with adjust adds the 4 back.
    const math::Vector3D v = adjust ? *vector - GeometryTranslation() : *vector;
    Json out = Json::object();
    out["x"] = v.X;
    out["y"] = v.Y;
    out["z"] = v.Z;
    return out;
}

std::optional<math::Vector3D> JsonHelper::JsonToVector3D(const Json* json, bool adjust, bool legacyMode) {
    // Tested outside the try block, so this error reaches the caller instead of becoming none.
    if (json == nullptr || json->is_null()) {
        throw base::ArgumentNullError("json");
    }
    try {
        // The members must be known to exist before the lookups below, because operator[] on a
        // const JSON object does not allow a missing key.
        if (!json->is_object() || !HasMembers(*json, {"x", "y", "z"})) {
            Logger().LogWarning("Can't Convert to Vector");
            return std::nullopt;
        }
        math::Vector3D v(ToDouble((*json)["x"]), ToDouble((*json)["y"]), ToDouble((*json)["z"]));
        if (adjust) {
            // The legacy mode subtracts where the normal mode adds: with a translation of 4, a
            // stored x of 6 becomes 2 instead of 10.
            v = legacyMode ? v - GeometryTranslation() : v + GeometryTranslation();
        }
        return v;
    } catch (const std::exception& e) {
        Logger().LogError(e.what());
        return std::nullopt;
    }
}

std::optional<math::Vector3D> JsonHelper::GetVectorFromJsonDictionary(const Json* dictionary,
                                                                      std::string_view key, bool adjust,
                                                                      bool legacyMode) {
    const Json* member = MemberOf(dictionary, key);
    if (member == nullptr) {
        return std::nullopt;
    }
    // A null member also stops here with a warning, so it never reaches the null check that throws
    // in JsonToVector3D.
    if (!member->is_object()) {
        Logger().LogWarning("Invalid Json for Vector 3 Element");
        return std::nullopt;
    }
    return JsonToVector3D(member, adjust, legacyMode);
}

Json JsonHelper::QuaternionToJson(const std::optional<math::types::Quaternion>& quaternion) {
    if (!quaternion) {
        return nullptr;
    }
    Json out = Json::object();
    out["x"] = JsonFloat(quaternion->x);
    out["y"] = JsonFloat(quaternion->y);
    out["z"] = JsonFloat(quaternion->z);
    out["w"] = JsonFloat(quaternion->w);
    return out;
}

std::optional<math::types::Quaternion> JsonHelper::JsonToQuaternion(const Json* json) {
    try {
        // Unlike in JsonToVector3D, this check sits inside the try block, so null ends in the
        // handler below as a logged error and none.
        if (json == nullptr || json->is_null()) {
            throw base::ArgumentNullError("json");
        }
        if (!json->is_object() || !HasMembers(*json, {"x", "y", "z", "w"})) {
            Logger().LogWarning("Can't Convert to Quaternion");
            return std::nullopt;
        }
        // The values are narrowed to float and taken as they are; nothing here normalises the
        // rotation.
        return math::types::Quaternion(
            static_cast<float>(ToDouble((*json)["x"])), static_cast<float>(ToDouble((*json)["y"])),
            static_cast<float>(ToDouble((*json)["z"])), static_cast<float>(ToDouble((*json)["w"])));
    } catch (const std::exception& e) {
        Logger().LogError(e.what());
        return std::nullopt;
    }
}

std::optional<math::types::Quaternion> JsonHelper::GetQuaternionFromJsonDictionary(const Json* dictionary,
                                                                                   std::string_view key) {
    const Json* member = MemberOf(dictionary, key);
    if (member == nullptr) {
        return std::nullopt;
    }
    if (!member->is_object()) {
        Logger().LogWarning("Invalid Json for Vector 3 Element");
        return std::nullopt;
    }
    return JsonToQuaternion(member);
}

Json JsonHelper::BoundsToJson(const math::BoundsD& bounds, bool adjust) {
    Json out = Json::object();
    out["center"] = Vector3DToJson(bounds.Center, adjust);
    // A size is a distance between corners and does not move with the origin, so it is never
    // shifted, whatever adjust says.
    out["size"] = Vector3DToJson(bounds.Size(), false);
    return out;
}

math::BoundsD JsonHelper::JsonToBounds(const Json* json, bool adjust) {
    if (json == nullptr || json->is_null()) {
        throw base::ArgumentNullError("json");
    }
    const auto center = GetVectorFromJsonDictionary(json, "center", adjust, false);
    const auto size = GetVectorFromJsonDictionary(json, "size", false, false);
    // Returning a box with a made-up part would hide bad data, so one unusable member rejects the
    // whole value.
    if (!center || !size) {
        throw base::FormatError("Invalid Json for Bounds: " + json->dump());
    }
    return math::BoundsD(*center, *size);
}

std::string JsonHelper::DateTimeToJsonString(const DateTime& dateTime) {
    return dateTime.ToString("s");
}

DateTime JsonHelper::JsonStringToDateTime(std::string_view text) {
    // The "s" form carries no zone, so the text is taken as UTC and kept in UTC rather than moved
    // to local time.
    return DateTime::ParseExact(text, "s",
                                DateTimeStyles::AssumeUniversal | DateTimeStyles::AdjustToUniversal);
}

// Works in one pass over the characters without parsing, so it accepts text that is not valid
// JSON. {"a":1} gets a line break and a tab after the brace, a space after the colon, and a line
// break before the closing brace. Whitespace already in the text is kept.
std::string JsonHelper::FormatJson(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    int depth = 0;
    bool inString = false;
    const auto newLine = [&](int tabs) {
        out.push_back('\n');
        // Surplus closing brackets drive depth below zero; cast to size_t, a negative count would
        // ask for a huge string.
        out.append(static_cast<std::size_t>(tabs > 0 ? tabs : 0), '\t');
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            std::size_t backslashes = 0;
            // Counts the backslashes directly before the quote. One means the quote is escaped;
            // two are an escaped backslash, so the quote does end the string. The bound stops the
            // scan at the start of the text.
            while (backslashes < i && text[i - 1 - backslashes] == '\\') {
                ++backslashes;
            }
            if (backslashes % 2 == 0) {
                inString = !inString;
            }
        }
        // An opening quote is copied here; a closing one has already cleared the flag and goes
        // through the default case.
        if (inString) {
            out.push_back(c);
            continue;
        }
        switch (c) {
            case '{':
            case '[':
                out.push_back(c);
                newLine(++depth);
                break;
            case '}':
            case ']':
                // The depth drops before the break, so the closing bracket lines up with the line
                // that opened it.
                newLine(--depth);
                out.push_back(c);
                break;
            case ',':
                out.push_back(c);
                newLine(depth);
                break;
            case ':':
                out.push_back(c);
                out.push_back(' ');
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace qzr::core
