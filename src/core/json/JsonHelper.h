#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/OrderedJsonFwd.h"
#include "core/time/DateTime.h"
#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Quaternion.h"

namespace qzr::core {

// Vectors, rotations, boxes and dates in the JSON maps of settings, comments and markups. A map that
// may be absent is passed by pointer; "none" results are JSON null or an empty optional.
//
// Positions are stored in plant coordinates; in the scene they carry the model's geometry translation.
// "adjust" converts between the two on the way.
class JsonHelper {
public:
    // The model's geometry translation in scene axes (zero while no model is loaded). The app sets the
    // source when the conversions are wired; the default is zero.
    using GeometryTranslationSource = std::function<math::Vector3D()>;
    static void SetGeometryTranslationSource(GeometryTranslationSource source);
    static math::Vector3D GeometryTranslation();

    // {"x", "y", "z"} (null for none). With adjust, the scene position is first reduced by the
    // translation.
    static core::OrderedJson Vector3DToJson(const std::optional<math::Vector3D>& vector, bool adjust);
    // An absent map is an ArgumentNullError naming "json". Without all of "x", "y", "z" the warning
    // "Can't Convert to Vector" and none. With adjust the translation is added (plant to scene); in legacy
    // mode it is subtracted. Values that do not convert are logged and give none.
    static std::optional<math::Vector3D> JsonToVector3D(const core::OrderedJson* json, bool adjust,
                                                        bool legacyMode);
    // An absent map is an ArgumentNullError naming "dictionary"; an absent key gives none; a member that
    // is no object logs the warning "Invalid Json for Vector 3 Element" and gives none.
    static std::optional<math::Vector3D> GetVectorFromJsonDictionary(const core::OrderedJson* dictionary,
                                                                     std::string_view key, bool adjust,
                                                                     bool legacyMode);

    // {"x", "y", "z", "w"} (null for none).
    static core::OrderedJson QuaternionToJson(const std::optional<math::types::Quaternion>& quaternion);
    // Without all four members the warning "Can't Convert to Quaternion" and none; other failures (also
    // an absent map) are logged and give none.
    static std::optional<math::types::Quaternion> JsonToQuaternion(const core::OrderedJson* json);
    static std::optional<math::types::Quaternion> GetQuaternionFromJsonDictionary(
        const core::OrderedJson* dictionary, std::string_view key);

    // {"center": vector (adjusted), "size": vector (never adjusted)}.
    static core::OrderedJson BoundsToJson(const math::BoundsD& bounds, bool adjust);
    // A missing member or an unreadable vector is a FormatError.
    static math::BoundsD JsonToBounds(const core::OrderedJson* json, bool adjust);

    // "yyyy-MM-ddTHH:mm:ss".
    static std::string DateTimeToJsonString(const DateTime& dateTime);
    // Parsed exactly in that pattern and taken as UTC; anything else is a FormatError.
    static DateTime JsonStringToDateTime(std::string_view text);

    // Lays JSON text out with a line break after "{", "[" and "," and before "}" and "]", one tab per
    // level, and a blank after ":", all outside strings; the content is not changed.
    static std::string FormatJson(std::string_view text);
};

}  // namespace qzr::core
