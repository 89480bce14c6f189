#include "model/streaming/MeshTransform.h"

#include <gtest/gtest.h>

namespace qzr::model::streaming {
namespace {

using math::types::Quaternion;
using math::types::Vector3;

TEST(MeshTransformTest, IdentityToleratesOnlyRoundingNoise) {
    EXPECT_TRUE(MeshTransform::Identity.IsIdentity());
    EXPECT_TRUE(MeshTransform(Vector3(0, 0, 0.000001F), Quaternion::identity, Vector3::one).IsIdentity());
    EXPECT_FALSE(MeshTransform(Vector3(0, 0, 0.001F), Quaternion::identity, Vector3::one).IsIdentity());
    EXPECT_FALSE(MeshTransform(Vector3::zero, Quaternion::identity, Vector3(1, 1, 1.01F)).IsIdentity());
    EXPECT_FALSE(MeshTransform(Vector3::zero, Quaternion::Euler(0, 10, 0), Vector3::one).IsIdentity());
}

TEST(MeshTransformTest, MatrixScalesThenRotatesThenTranslates) {
    const MeshTransform transform(Vector3(10, 0, 0), Quaternion::Euler(0, 0, 90), Vector3(2, 1, 1));
    const Vector3 moved = transform.CreateMatrix().MultiplyPoint3x4(Vector3(1, 0, 0));
    // (1,0,0) scaled to (2,0,0), turned a quarter about z to (0,2,0), then moved.
    EXPECT_EQ(moved, Vector3(10, 2, 0));
}

}  // namespace
}  // namespace qzr::model::streaming
