#include "model/schema/DocumentMessages.h"

#include "model/schema/MeshSerializerImpl.h"

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::DocumentSearchIndex);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::DocumentSearchIndexEntry);
