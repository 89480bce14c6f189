#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "core/collections/OrderedMap.h"
#include "model/schema/DocumentFields.h"
#include "model/schema/FieldTable.h"

namespace qzr::model::SerializationModel {

enum class TextureType : std::int32_t { Unknown = 0, TwoD = 1, Cube = 2 };
enum class ImageFileFormat : std::int32_t { Unknown = 0, Png = 1, Jpeg = 2 };
enum class CubemapFace : std::int32_t {
    Undefined = 0,
    PositiveX = 1,
    NegativeX = 2,
    PositiveY = 3,
    NegativeY = 4,
    PositiveZ = 5,
    NegativeZ = 6,
};

struct TextureLodInfo {
    std::int32_t LodLevel = 0;
    // The data file "Data/textures/{FileId}.bytes" of this level.
    std::int32_t FileId = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t FrameCount = 0;
    ImageFileFormat FileFormat = ImageFileFormat::Unknown;
};

struct TextureInfo {
    std::int32_t Id = 0;
    SerializationModel::TextureType TextureType = TextureType::Unknown;
    // Null levels may stand in the list; they are not written.
    std::vector<std::shared_ptr<TextureLodInfo>> LodInfos;
};

struct TextureInfoCollection {
    std::vector<TextureInfo> Textures;
};

struct TextureFrame {
    // Occurrences on the wire concatenate.
    std::optional<std::vector<std::uint8_t>> ImageData;
    SerializationModel::CubemapFace CubemapFace = CubemapFace::Undefined;
};

struct TextureFrameCollection {
    std::vector<TextureFrame> Frames;
};

// A texture put on object parts.
struct Texture {
    std::int32_t TextureId = 0;
    core::Guid Uid;
    // Object GUID -> part numbers carrying the texture.
    core::OrderedMap<core::Guid, std::vector<std::int32_t>> Mapping;
};

struct TextureCollection {
    std::vector<Texture> Textures;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::TextureLodInfo> {
    using T = SerializationModel::TextureLodInfo;
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::LodLevel),
                   NonDefault<Int32>(2, &T::FileId),
                   NonDefault<Int32>(3, &T::Width),
                   NonDefault<Int32>(4, &T::Height),
                   NonDefault<Int32>(5, &T::FrameCount),
                   NonDefault<Enum<SerializationModel::ImageFileFormat>>(6, &T::FileFormat)};
};

template <>
struct MessageTable<SerializationModel::TextureInfo> {
    using T = SerializationModel::TextureInfo;
    static inline const auto Fields = std::tuple{
        NonDefault<Int32>(1, &T::Id), NonDefault<Enum<SerializationModel::TextureType>>(2, &T::TextureType),
        RepeatedShared<SerializationModel::TextureLodInfo, true>(3, &T::LodInfos)};
};

template <>
struct MessageTable<SerializationModel::TextureInfoCollection> {
    using T = SerializationModel::TextureInfoCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::TextureInfo>>(1, &T::Textures)};
};

template <>
struct MessageTable<SerializationModel::TextureFrame> {
    using T = SerializationModel::TextureFrame;
    static inline const auto Fields =
        std::tuple{WhenPresent<Bytes>(1, &T::ImageData),
                   NonDefault<Enum<SerializationModel::CubemapFace>>(2, &T::CubemapFace)};
};

template <>
struct MessageTable<SerializationModel::TextureFrameCollection> {
    using T = SerializationModel::TextureFrameCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::TextureFrame>>(1, &T::Frames)};
};

template <>
struct MessageTable<SerializationModel::Texture> {
    using T = SerializationModel::Texture;
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::TextureId), NonDefault<Guid>(3, &T::Uid),
                   PairMap<Guid, Int32>(4, &T::Mapping)};
};

template <>
struct MessageTable<SerializationModel::TextureCollection> {
    using T = SerializationModel::TextureCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::Texture>>(1, &T::Textures)};
};

}  // namespace qzr::model::wire
