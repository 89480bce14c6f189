#include "model/schema/TextureMessages.h"

#include "model/schema/DocumentFieldsImpl.h"
#include "model/schema/MeshSerializerImpl.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/PictureMessages.h"

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::TextureInfoCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::TextureInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::TextureLodInfo);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::TextureFrameCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::TextureCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::PicturesCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::Picture);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::PanoramaCollection);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::Panorama);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::TextureFrame);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::Texture);
