#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"

namespace qzr::model::SerializationModel {

// Camera metadata of a photo.
struct ExifData {
    double FocalLength35Mm = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::optional<std::string> Model;
    double FocalLength = 0;
};

struct Picture {
    core::Guid Uid;
    std::optional<std::string> Name;
    // -1: no texture.
    std::int32_t TextureId = -1;
    std::shared_ptr<SerializationModel::ExifData> ExifData;
};

struct PicturesCollection {
    std::vector<Picture> Pictures;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::ExifData> {
    using T = SerializationModel::ExifData;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(1, &T::FocalLength35Mm), NonDefault<Int32>(2, &T::Width),
                   NonDefault<Int32>(3, &T::Height), WhenPresent<String>(4, &T::Model),
                   NonDefault<Double>(5, &T::FocalLength)};
};

template <>
struct MessageTable<SerializationModel::Picture> {
    using T = SerializationModel::Picture;
    static inline const auto Fields =
        std::tuple{NonDefault<Guid>(1, &T::Uid), WhenPresent<String>(2, &T::Name),
                   NonDefault<Int32>(3, &T::TextureId, -1),
                   WhenPresent<Message<SerializationModel::ExifData>>(4, &T::ExifData)};
};

template <>
struct MessageTable<SerializationModel::PicturesCollection> {
    using T = SerializationModel::PicturesCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::Picture>>(1, &T::Pictures)};
};

}  // namespace qzr::model::wire
