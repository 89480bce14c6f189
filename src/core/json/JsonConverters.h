#pragma once

// The JSON forms of the value types that settings and sketch files share.

#include <optional>

#include "core/json/JsonSerializerSettings.h"
#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::core {

// {"X", "Y", "Z"}; reading matches the names without regard to case and needs all three.
class Vector3DConverter final : public JsonValueConverter<math::Vector3D> {
public:
    core::OrderedJson Write(const math::Vector3D& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::Vector3D> Read(const core::OrderedJson& json,
                                       const JsonSerializerSettings& settings) const override;
};

// {"X", "Y"}, read like Vector3DConverter.
class Vector2DConverter final : public JsonValueConverter<math::Vector2D> {
public:
    core::OrderedJson Write(const math::Vector2D& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::Vector2D> Read(const core::OrderedJson& json,
                                       const JsonSerializerSettings& settings) const override;
};

// {"Min", "Max"} of Vector3D objects written and read by the settings' Vector3DConverter; names read
// without regard to case. Without a Vector3DConverter in the settings it fails with
// "Vector3D serializer missing".
class BoundsDConverter final : public JsonValueConverter<math::BoundsD> {
public:
    core::OrderedJson Write(const math::BoundsD& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::BoundsD> Read(const core::OrderedJson& json,
                                      const JsonSerializerSettings& settings) const override;
};

// The scene's single-precision types use lower-case member names, matched exactly.
// {"x", "y", "z"}.
class Vector3Converter final : public JsonValueConverter<math::types::Vector3> {
public:
    core::OrderedJson Write(const math::types::Vector3& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::types::Vector3> Read(const core::OrderedJson& json,
                                             const JsonSerializerSettings& settings) const override;
};

// {"x", "y"}.
class Vector2Converter final : public JsonValueConverter<math::types::Vector2> {
public:
    core::OrderedJson Write(const math::types::Vector2& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::types::Vector2> Read(const core::OrderedJson& json,
                                             const JsonSerializerSettings& settings) const override;
};

// {"x", "y", "z", "w"}.
class QuaternionConverter final : public JsonValueConverter<math::types::Quaternion> {
public:
    core::OrderedJson Write(const math::types::Quaternion& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::types::Quaternion> Read(const core::OrderedJson& json,
                                                const JsonSerializerSettings& settings) const override;
};

// {"center": {"x", "y", "z"}, "size": {"x", "y", "z"}}, the form the JSON helper gives double boxes.
class BoundsConverter final : public JsonValueConverter<math::types::Bounds> {
public:
    core::OrderedJson Write(const math::types::Bounds& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::types::Bounds> Read(const core::OrderedJson& json,
                                            const JsonSerializerSettings& settings) const override;
};

// "#RRGGBBAA" upper case. Reading: null gives none; 6 or 8 hex digits with an optional "#" (alpha 255
// for 6); any other value gives opaque black.
class Color32Converter final : public JsonValueConverter<math::types::Color32> {
public:
    core::OrderedJson Write(const math::types::Color32& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::types::Color32> Read(const core::OrderedJson& json,
                                             const JsonSerializerSettings& settings) const override;
};

// Float colours as "#RRGGBBAA" of their 8-bit channels (clamped to 0..1, times 255, rounded halves to
// even). Reading: null gives none; other values are read like hex colour texts, each pair / 255.
class ColorConverter final : public JsonValueConverter<math::types::Color> {
public:
    core::OrderedJson Write(const math::types::Color& value,
                            const JsonSerializerSettings& settings) const override;
    std::optional<math::types::Color> Read(const core::OrderedJson& json,
                                           const JsonSerializerSettings& settings) const override;
};

// The colour of a hex text: an optional "#" and exactly 6 or 8 hex digits (R, G, B, optional A);
// opaque black for anything else.
math::types::Color32 Color32FromHex(std::string_view text);

}  // namespace qzr::core
