#include "model/schema/MeshSerializer.h"

#include "core/text/TypeName.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/MeshSerializerImpl.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"

namespace qzr::model {

namespace SM = SerializationModel;

namespace wire {

void Fail(const std::string& message) {
    throw base::FormatError(message);
}

void FailWireType(const Reader& reader) {
    Fail("Field " + std::to_string(reader.tag()) + " cannot be read from wire type " +
         std::to_string(static_cast<int>(reader.wire_type())));
}

void FailUnexpectedType(const std::type_info& type) {
    throw base::InvalidOperationError("Unexpected sub-type: " + core::TypeName(type));
}

void FailNullElement(std::uint32_t field) {
    throw base::ArgumentNullError("A list of field " + std::to_string(field) + " holds a null element");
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
