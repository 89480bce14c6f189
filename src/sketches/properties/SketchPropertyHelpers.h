#pragma once

// What the property sets of the sketch items share: number parsing, the steel profile and clipping mode
// names, and the writers of one axis of an edit.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "core/text/Value.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/properties/SketchProperties.h"

namespace qzr::sketches::properties::detail {

using math::Vector3D;
using math::types::Vector3;

constexpr float kMinimumSize = 0.0001F;

// The names of the steel profiles and the clipping modes, in the order of their enumerations.
constexpr core::EnumName kProfileNames[] = {{0, "HEB100"}, {1, "HEB160"}, {2, "HEB200"}, {3, "HEB260"},
                                            {4, "HEB300"}, {5, "HEB400"}, {6, "HEB500"}, {7, "HEB600"},
                                            {8, "HEB800"}, {9, "HEB1000"}};
constexpr core::EnumName kClippingNames[] = {
    {0, "Ignore"}, {1, "Isolate"}, {2, "Delete"}, {3, "ClipOutside"}, {4, "Update"}};

inline std::optional<double> Parse(const std::string& text) {
    return edit::TryParseWithUiCulture(text);
}

// A parsed size, refused when it is no number or (almost) zero.
inline std::optional<double> ParseSize(const std::string& text) {
    const auto value = Parse(text);
    if (!value || std::abs(*value) < kMinimumSize) {
        return std::nullopt;
    }
    return value;
}

inline float AxisValue(const Vector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

inline Vector3 Positive(const Vector3& v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
inline Vector3 Normalized(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0F ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{};
}

inline std::string Hex(const math::types::Color& color) {
    auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0F, 1.0F) * 255.0F)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b),
                  byte(color.a));
    return buffer;
}

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

inline std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

inline items::SteelProfiles* ProfileByName(const std::string& name, items::SteelProfiles& out) {
    for (const core::EnumName& entry : kProfileNames) {
        if (entry.name == name) {
            out = static_cast<items::SteelProfiles>(entry.value);
            return &out;
        }
    }
    return nullptr;
}

inline std::string ProfileName(items::SteelProfiles profile) {
    for (const core::EnumName& entry : kProfileNames) {
        if (entry.value == static_cast<std::int64_t>(profile)) {
            return std::string(entry.name);
        }
    }
    return "HEB300";
}

inline modifiers::SketchModifierTarget* TargetOf(items::SketchItem& item) {
    return dynamic_cast<modifiers::SketchModifierTarget*>(item.Target.get());
}

// The writers of one axis of an edit: engineering X, Y, Z of a position; the scene axes of a size ("Scale
// Y" is the scene's z, "Scale Z" its y, up).
using Writer3D = SketchDefaultProperties::Vector3DOutAction;
using Writer = SketchDefaultProperties::Vector3OutAction;
constexpr Writer3D WriteX = [](Vector3D& v, double value) { v.X = value; };
constexpr Writer3D WriteY = [](Vector3D& v, double value) { v.Y = value; };
constexpr Writer3D WriteZ = [](Vector3D& v, double value) { v.Z = value; };
constexpr Writer WriteSceneX = [](Vector3& v, float value) { v.x = value; };
constexpr Writer WriteSceneY = [](Vector3& v, float value) { v.y = value; };
constexpr Writer WriteSceneZ = [](Vector3& v, float value) { v.z = value; };

}  // namespace qzr::sketches::properties::detail

namespace qzr::sketches::properties {

// The names the property sets' sources use.
using math::Extensions;
using math::Vector3D;
using math::types::Quaternion;
using math::types::Vector3;
using Keys = std::string;
namespace K = SketchPropertyKeys;
using namespace detail;  // NOLINT(google-build-using-namespace)

}  // namespace qzr::sketches::properties
