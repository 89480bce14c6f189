#include "model/schema/ProceduralCollection.h"

#include "model/schema/MeshSerializerImpl.h"

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ProceduralCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ProceduralObject);
QZR_MESH_SERIALIZER_ABSTRACT_ROOT(qzr::model::SerializationModel::ProceduralGeometryShapes::ProceduralBase);
