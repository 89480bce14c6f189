#include "model/streaming/MeshTransform.h"

namespace qzr::model::streaming {

math::types::Matrix4x4 MeshTransform::CreateMatrix() const {
    return math::types::Matrix4x4::TRS(Translation, Rotation, Scale);
}

bool MeshTransform::IsIdentity() const {
    return Translation == math::types::Vector3::zero && Rotation == math::types::Quaternion::identity &&
           Scale == math::types::Vector3::one;
}

}  // namespace qzr::model::streaming
