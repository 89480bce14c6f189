#pragma once

// The saved form of a spraying: one container of feature type Spraying (version 1.0, ".qzrsp") whose
// indented JSON content holds the spraying's descriptor and the camera pose at save time. Painted
// triangles are kept as references into the model's own meshes (element GUID, level of detail, part,
// triangle index), so a spraying reads only against the conversion of the model it was made on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/time/DateTime.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Color32.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::tools::spraying {

enum class LaserscanClippingMode : std::int32_t {
    Ignore = 0,
    Isolate = 1,
    Delete = 2,
    ClipOutside = 3,
    Update = 4
};
// "Ignore", "Isolate", ...; the names in their order.
const std::vector<std::string>& LaserscanClippingModeNames();
std::string ToString(LaserscanClippingMode mode);
std::optional<LaserscanClippingMode> ParseLaserscanClippingMode(const std::string& name);

struct BundledSprayingData {
    core::Guid Uid;
    std::int32_t Lod = 0;
    std::int32_t PartId = 0;
    // The position of each painted triangle's first index in the mesh's index list.
    std::vector<std::int32_t> Indices;

    friend bool operator==(const BundledSprayingData&, const BundledSprayingData&) = default;
};

struct SprayingDescriptor {
    core::Guid Version;
    core::Guid Uid;
    std::string Name;
    math::types::Color32 Color;
    tools::spraying::LaserscanClippingMode LaserscanClippingMode = LaserscanClippingMode::Ignore;
    // Key to value, in the store's order.
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<BundledSprayingData> BundledData;
};

// What a save records of the scene beside the descriptor.
struct SprayingSaveContext {
    // Engineering camera angles in degrees, engineering coordinates.
    math::Vector3D CameraEulerRotation;
    math::Vector3D CameraPosition;
    math::Vector3D CameraTarget;
    core::DateTime ConversionDate;
};

struct PersistedSpraying {
    math::Vector3D CameraEulerRotation;
    math::Vector3D CameraPosition;
    math::Vector3D CameraTarget;
    core::DateTime ConversionDate;
    std::vector<SprayingDescriptor> Descriptors;

    std::string ToJson() const;
    // A text that is no such document is a format error.
    static PersistedSpraying FromJson(const std::string& text);
};

class SprayingPersistenceManager {
public:
    static constexpr std::int32_t ContainerFileVersionMajor = 1;
    static constexpr std::int32_t ContainerFileVersionMinor = 0;

    // "#RRGGBBAA"; read from 6 or 8 hexadecimal digits with an optional "#" (alpha 255 with 6), any other
    // text is opaque black.
    static std::string ColorToText(const math::types::Color32& color);
    static math::types::Color32 ColorFromText(const std::string& text);

    static std::shared_ptr<shared::SerializationContainer> ToContainer(const SprayingDescriptor& descriptor,
                                                                       const SprayingSaveContext& context);
    // The checked content of a spraying container: an argument error for another feature type, another
    // major version or another conversion of the model (`conversionDate`, to the tick).
    static PersistedSpraying Read(const shared::SerializationContainer& container,
                                  const core::DateTime& conversionDate);
};

}  // namespace qzr::tools::spraying
