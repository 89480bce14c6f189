#pragma once

// The saved form of a 2D-to-3D mapping entry, the content of its container: the entry with every
// enumeration written as its name and every maths value as a vector of the saved-file schema. Members are
// written in the order they are declared, each under its own name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "math/algebra/Bounds2D.h"
#include "model/schema/ValueMessages.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"

namespace qzr::tools {

// The saved-file schema's vector of an engineering vector, Y and Z swapped when asked; and back.
model::SerializationModel::Vector3D ToSerializationModel(const math::Vector3D& value,
                                                         bool switchYAndZ = false);
model::SerializationModel::Vector2D ToSerializationModel(const math::Vector2D& value);
// A 2D box as Min = (minimum x, minimum y, 0) and Size = (width, height, 0).
model::SerializationModel::BoundsD ToSerializationModel(const math::Bounds2D& value);
math::Vector3D FromSerializationModel(const model::SerializationModel::Vector3D& value);
math::Vector2D FromSerializationModel(const model::SerializationModel::Vector2D& value);
// The box from (Min.X, Min.Y) to (Min.X + Size.X, Min.Y + Size.Y); the Z components are ignored.
math::Bounds2D BoundsFromSerializationModel(const model::SerializationModel::BoundsD& value);

// One mapped point pair.
struct MappedCoordinatesEntity {
    model::SerializationModel::Vector2D TwoD;
    model::SerializationModel::Vector3D ThreeD;
    model::SerializationModel::Vector3D ThreeDAxisPinningAdjusted;

    static MappedCoordinatesEntity ToEntity(const tools::MappedCoordinates& pair);
    tools::MappedCoordinates FromEntity() const;
};

// A projection configuration; `NotInitialized` for an entry that has none.
struct ProjectionConfigurationEntity {
    std::optional<std::string> MappingType;
    std::vector<MappedCoordinatesEntity> MappedCoordinates;
    model::SerializationModel::Vector3D Origin3d;
    model::SerializationModel::Vector3D Rotation;
    model::SerializationModel::BoundsD ViewPort2d;
    model::SerializationModel::Vector2D Origin2d;
    std::optional<std::string> AxisPinning;
    float AxisOffset = 0.0F;
    double Scale = 0.0;
    bool NotInitialized = false;

    static ProjectionConfigurationEntity ToEntity(
        const std::optional<tools::ProjectionConfiguration>& configuration);
    // None when not initialised; names that are no value of their enumeration leave the defaults.
    std::optional<tools::ProjectionConfiguration> FromEntity() const;
};

struct TwoDToThreeDEntity {
    core::Guid Identifier;
    std::optional<std::string> Source;
    std::optional<std::string> Name;
    // None when the saved mapping has no projection record (then the entry has no configuration).
    std::optional<ProjectionConfigurationEntity> ProjectionConfiguration;
    bool ProjectionActive = false;
    float FocalLengthInMM = 0.0F;
    float OrthogonalAlpha = 0.0F;
    std::optional<std::string> DrawingPath;
    core::Guid PictureUid;
    std::optional<std::vector<std::uint8_t>> PictureFileData;

    TwoDToThreeDEntity() = default;
    explicit TwoDToThreeDEntity(const ProjectionMappingConfigurationEntry& entry);

    // The entry the record describes; a source that names no source type is logged and stays Undefined.
    std::unique_ptr<ProjectionMappingConfigurationEntry> ToMappingConfig() const;

    // Indented JSON (two spaces), GUIDs as hyphenated text, the picture as Base64, absent texts as null.
    std::string ToJson() const;
    // A text that is no JSON object, or a member of the wrong kind, is a base::FormatError.
    static TwoDToThreeDEntity FromJson(const std::string& text);
};

}  // namespace qzr::tools
