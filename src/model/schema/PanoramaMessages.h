#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"
#include "model/schema/ValueMessages.h"

namespace qzr::model::SerializationModel {

enum class TextureProjectionType : std::int32_t { Unknown = 0, Spherical = 1, Cube = 2, Plane = 3, Uv = 4 };
enum class ViewType : std::int32_t { None = 0, Three60Degree = 1 };

struct Panorama {
    // The plant object the panorama belongs to; a zero GUID with a value is still written.
    std::optional<core::Guid> ObjectUid;
    Vector3D Position;
    Vector3D Rotation;
    // -1: no texture.
    std::int32_t TextureId = -1;
    TextureProjectionType ProjectionType = TextureProjectionType::Unknown;
    SerializationModel::ViewType ViewType = ViewType::None;
    std::optional<std::string> Name;
    // The image file itself; occurrences on the wire concatenate.
    std::optional<std::vector<std::uint8_t>> PictureFileData;
};

struct PanoramaCollection {
    std::vector<Panorama> Panoramas;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::Panorama> {
    using T = SerializationModel::Panorama;
    static inline const auto Fields =
        std::tuple{WhenPresent<Guid>(1, &T::ObjectUid),
                   Always<Message<SerializationModel::Vector3D>>(2, &T::Position),
                   Always<Message<SerializationModel::Vector3D>>(3, &T::Rotation),
                   NonDefault<Int32>(4, &T::TextureId, -1),
                   NonDefault<Enum<SerializationModel::TextureProjectionType>>(5, &T::ProjectionType),
                   NonDefault<Enum<SerializationModel::ViewType>>(6, &T::ViewType),
                   WhenPresent<String>(7, &T::Name),
                   WhenPresent<Bytes>(8, &T::PictureFileData)};
};

template <>
struct MessageTable<SerializationModel::PanoramaCollection> {
    using T = SerializationModel::PanoramaCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::Panorama>>(1, &T::Panoramas)};
};

}  // namespace qzr::model::wire
