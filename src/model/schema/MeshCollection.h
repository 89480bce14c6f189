#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"
#include "model/schema/ValueMessages.h"

namespace qzr::model::SerializationModel {

// The message form of a triangle mesh of one object part.
struct MeshObject {
    core::Guid Uid;
    std::int32_t PartId = 0;
    std::vector<Vector3D> Vertices;
    // Three vertex indexes per triangle.
    std::vector<std::int32_t> TriangleIndexes;
    std::vector<Vector2D> UVs;
    friend bool operator==(const MeshObject&, const MeshObject&) = default;
};

struct MeshCollection {
    std::vector<MeshObject> MeshObjects;
    friend bool operator==(const MeshCollection&, const MeshCollection&) = default;
};

struct CachedMeshObject {
    struct CachedVector3 {
        double X = 0;
        double Y = 0;
        double Z = 0;
        friend bool operator==(const CachedVector3&, const CachedVector3&) = default;
    };
    struct CachedVector2 {
        double X = 0;
        double Y = 0;
        friend bool operator==(const CachedVector2&, const CachedVector2&) = default;
    };
    struct MeshIdentifier {
        core::Guid Uid;
        std::int32_t Lod = 0;
        std::int32_t PartId = 0;
        friend bool operator==(const MeshIdentifier&, const MeshIdentifier&) = default;
    };

    std::vector<CachedVector3> Vertices;
    std::vector<std::int32_t> TriangleIndexes;
    std::vector<CachedVector2> Uvs;
    friend bool operator==(const CachedMeshObject&, const CachedMeshObject&) = default;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::MeshObject> {
    using T = SerializationModel::MeshObject;
    static inline const auto Fields = std::tuple{
        NonDefault<Guid>(1, &T::Uid), NonDefault<Int32>(2, &T::PartId),
        Repeated<Message<SerializationModel::Vector3D>>(3, &T::Vertices),
        Repeated<Int32>(4, &T::TriangleIndexes), Repeated<Message<SerializationModel::Vector2D>>(5, &T::UVs)};
};

template <>
struct MessageTable<SerializationModel::MeshCollection> {
    using T = SerializationModel::MeshCollection;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::MeshObject>>(1, &T::MeshObjects)};
};

template <>
struct MessageTable<SerializationModel::CachedMeshObject::CachedVector3> {
    using T = SerializationModel::CachedMeshObject::CachedVector3;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(1, &T::X), NonDefault<Double>(2, &T::Y), NonDefault<Double>(3, &T::Z)};
};

template <>
struct MessageTable<SerializationModel::CachedMeshObject::CachedVector2> {
    using T = SerializationModel::CachedMeshObject::CachedVector2;
    static inline const auto Fields = std::tuple{NonDefault<Double>(1, &T::X), NonDefault<Double>(2, &T::Y)};
};

template <>
struct MessageTable<SerializationModel::CachedMeshObject::MeshIdentifier> {
    using T = SerializationModel::CachedMeshObject::MeshIdentifier;
    static inline const auto Fields = std::tuple{NonDefault<Guid>(1, &T::Uid), NonDefault<Int32>(2, &T::Lod),
                                                 NonDefault<Int32>(3, &T::PartId)};
};

template <>
struct MessageTable<SerializationModel::CachedMeshObject> {
    using T = SerializationModel::CachedMeshObject;
    static inline const auto Fields =
        std::tuple{Repeated<Message<T::CachedVector3>>(1, &T::Vertices),
                   Repeated<Int32>(2, &T::TriangleIndexes), Repeated<Message<T::CachedVector2>>(3, &T::Uvs)};
};

}  // namespace qzr::model::wire
