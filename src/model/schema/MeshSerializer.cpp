#include "model/schema/MeshSerializer.h"

#include <typeindex>
#include <unordered_map>

#include "core/TypeName.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/MeshSerializerImpl.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"

namespace qzr::model {

namespace SM = SerializationModel;

int MeshSerializer::GetKeyImpl(const std::type_info& type) {
    static const auto table = [] {
        std::unordered_map<std::type_index, int> keys;
        keys.reserve(99);
        // Subtypes map to the key of their base, so that the base's routine writes the subtype field.
        keys.emplace(typeid(SM::MeshPartInfo), 58);
        keys.emplace(typeid(SM::ProceduralPartInfo), 58);
        keys.emplace(typeid(SM::Vector2D), 55);
        keys.emplace(typeid(SM::MeshLodInfo), 57);
        keys.emplace(typeid(SM::BasePartInfo), 58);
        keys.emplace(typeid(SM::ProceduralLodInfo), 59);
        keys.emplace(typeid(SM::CachedMeshObject), 62);
        keys.emplace(typeid(SM::MaterialColor), 63);
        keys.emplace(typeid(SM::MeshCollection), 65);
        keys.emplace(typeid(SM::MeshObject), 67);
        keys.emplace(typeid(SM::ObjectInfo), 68);
        keys.emplace(typeid(SM::BoundsD), 70);
        keys.emplace(typeid(SM::ModelInfo), 71);
        keys.emplace(typeid(SM::ProjectInfo), 73);
        keys.emplace(typeid(SM::SessionInfo), 74);
        keys.emplace(typeid(SM::Vector3D), 75);
        keys.emplace(typeid(SM::CachedMeshObject::CachedVector3), 80);
        keys.emplace(typeid(SM::CachedMeshObject::CachedVector2), 81);
        keys.emplace(typeid(SM::CachedMeshObject::MeshIdentifier), 82);
        keys.emplace(typeid(SM::WebViewerCommonViewsMode), 96);
        return keys;
    }();
    const auto it = table.find(std::type_index(type));
    return it == table.end() ? -1 : it->second;
}

namespace wire {

void Fail(const std::string& message) {
    throw core::FormatError(message);
}

void FailWireType(const Reader& reader) {
    Fail("Field " + std::to_string(reader.tag()) + " cannot be read from wire type " +
         std::to_string(static_cast<int>(reader.wire_type())));
}

void FailUnexpectedType(const std::type_info& type) {
    throw core::InvalidOperationError("Unexpected sub-type: " + core::TypeName(type));
}

void FailNullElement(std::uint32_t field) {
    throw core::ArgumentNullError("A list of field " + std::to_string(field) + " holds a null element");
}

}  // namespace wire

}  // namespace qzr::model

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::Vector2D);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::Vector3D);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::BoundsD);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::MaterialColor);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ProjectInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::SessionInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ModelInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ObjectInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::MeshLodInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ProceduralLodInfo);
QZR_MESH_SERIALIZER_ABSTRACT_ROOT(qzr::model::SerializationModel::BasePartInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::MeshCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::MeshObject);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::CachedMeshObject);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::CachedMeshObject::CachedVector3);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::CachedMeshObject::CachedVector2);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::CachedMeshObject::MeshIdentifier);
