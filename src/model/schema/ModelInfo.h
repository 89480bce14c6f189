#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "core/collections/OrderedMap.h"
#include "model/schema/FieldTable.h"
#include "model/schema/ValueMessages.h"

namespace qzr::model::SerializationModel {

struct MeshLodInfo {
    std::int32_t TrianglesCount = 0;
    // The mesh node file of this level that holds the part.
    std::int32_t NodeId = 0;
    friend bool operator==(const MeshLodInfo&, const MeshLodInfo&) = default;
};

struct ProceduralLodInfo {
    std::int32_t TrianglesCount = 0;
    friend bool operator==(const ProceduralLodInfo&, const ProceduralLodInfo&) = default;
};

// One part of a plant object: a mesh part or a procedural part.
struct BasePartInfo {
    virtual ~BasePartInfo() = default;

    std::int32_t Id = 0;
    BoundsD Bounds;
    std::int32_t Aspect = 0;
    MaterialColor DefaultColor;

protected:
    BasePartInfo() = default;
    BasePartInfo(const BasePartInfo&) = default;
    BasePartInfo& operator=(const BasePartInfo&) = default;
};

struct MeshPartInfo final : BasePartInfo {
    // Level 0 first.
    std::vector<MeshLodInfo> LodInfos;
};

struct ProceduralPartInfo final : BasePartInfo {
    std::vector<ProceduralLodInfo> LodInfos;
    // The procedural node file that holds the part's shapes.
    std::int32_t NodeId = 0;
};

struct ObjectInfo {
    core::Guid Uid;
    std::vector<std::shared_ptr<BasePartInfo>> Parts;
    // Index into the project info's sessions.
    std::int32_t SessionIndex = 0;
};

// The root message of the octree file.
struct ModelInfo {
    BoundsD ViewBounds;
    Vector3D GeometryTranslation;
    // An object's position is its element number.
    std::vector<ObjectInfo> ObjectInfos;
    // Aspect number -> aspect name (absent names allowed).
    core::OrderedMap<std::int32_t, std::optional<std::string>> Aspects;
    // Indexed by level of detail.
    std::vector<float> RasterSizePerLod;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::MeshLodInfo> {
    using T = SerializationModel::MeshLodInfo;
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::TrianglesCount), NonDefault<Int32>(2, &T::NodeId)};
};

template <>
struct MessageTable<SerializationModel::ProceduralLodInfo> {
    using T = SerializationModel::ProceduralLodInfo;
    static inline const auto Fields = std::tuple{NonDefault<Int32>(1, &T::TrianglesCount)};
};

template <>
struct MessageTable<SerializationModel::BasePartInfo> {
    using T = SerializationModel::BasePartInfo;
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::Id), Always<Message<SerializationModel::BoundsD>>(2, &T::Bounds),
                   NonDefault<Int32>(3, &T::Aspect),
                   Always<Message<SerializationModel::MaterialColor>>(4, &T::DefaultColor)};
};

template <>
struct SubtypeTable<SerializationModel::BasePartInfo> {
    static inline const auto Subtypes = std::tuple{Subtype<SerializationModel::MeshPartInfo>{20},
                                                   Subtype<SerializationModel::ProceduralPartInfo>{21}};
};

template <>
struct MessageTable<SerializationModel::MeshPartInfo> {
    using T = SerializationModel::MeshPartInfo;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::MeshLodInfo>>(10, &T::LodInfos)};
};

template <>
struct MessageTable<SerializationModel::ProceduralPartInfo> {
    using T = SerializationModel::ProceduralPartInfo;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::ProceduralLodInfo>>(10, &T::LodInfos),
                   NonDefault<Int32>(11, &T::NodeId)};
};

template <>
struct MessageTable<SerializationModel::ObjectInfo> {
    using T = SerializationModel::ObjectInfo;
    static inline const auto Fields = std::tuple{
        NonDefault<Guid>(1, &T::Uid), Repeated<Message<SerializationModel::BasePartInfo>>(2, &T::Parts),
        NonDefault<Int32>(3, &T::SessionIndex)};
};

template <>
struct MessageTable<SerializationModel::ModelInfo> {
    using T = SerializationModel::ModelInfo;
    static inline const auto Fields =
        std::tuple{Always<Message<SerializationModel::BoundsD>>(1, &T::ViewBounds),
                   Always<Message<SerializationModel::Vector3D>>(2, &T::GeometryTranslation),
                   Repeated<Message<SerializationModel::ObjectInfo>>(3, &T::ObjectInfos),
                   PairMap<Int32, String>(4, &T::Aspects), Repeated<Float>(5, &T::RasterSizePerLod)};
};

}  // namespace qzr::model::wire
