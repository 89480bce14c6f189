#include "model/schema/DrawingMappingMessages.h"

#include "model/schema/DocumentFieldsImpl.h"
#include "model/schema/MeshSerializerImpl.h"

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::DrawingObjectMapping);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::SorviPidDrawingObjectMapping);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::PidGraphicObjectMapping);
