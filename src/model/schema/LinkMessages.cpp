#include "model/schema/LinkMessages.h"

#include "model/schema/MeshSerializerImpl.h"

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::LinkMapping);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::LinkData);
