#include "model/schema/ExternalFrameworkMessages.h"

#include "model/schema/MeshSerializerImpl.h"

QZR_MESH_SERIALIZER_ABSTRACT_ROOT(qzr::model::SerializationModel::ExternalFramework::MessageBase);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ExternalFramework::MultipartFormDataContent);
