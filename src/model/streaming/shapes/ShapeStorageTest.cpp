/*
 * Checks how shapes are reduced to a canonical shape and a scale, and how the storage shares
 * meshes between requests. The first tests send a shape through a fresh broker, or straight
 * through a normaliser, and look at the transform that comes back. The storage tests compare mesh
 * pointers: one pointer for two requests means that both fell on the same key. Since a mesh lives
 * only while somebody holds it, those tests keep their results on purpose and let go of them to
 * bring on a reclaim.
 */
#include "model/streaming/shapes/ShapeStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/mesh/PseudoMesh.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::model::streaming {
namespace {

using math::Vector2D;
using math::Vector3D;
using math::types::Vector3;

const Vector3D Zero{};

// The name goes into the failure message, because the table test calls this from a single line for
// all its cases.
void ExpectScale(const Vector3& actual, const Vector3& expected, const std::string& name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << name;
}

// The broker is local, so no pooled normaliser carries anything over from an earlier call. The
// transform is read after the broker is gone, so it has to keep its canonical shape alive by
// itself.
NormalizedShapeTransform Normalize(const math::ShapeDefinition& shape) {
    ShapeBroker broker;
    return broker.GetNormalizedShapeTransform(shape);
}

TEST(ShapeNormalizersTest, ScalesRestoreTheRequestedSize) {
    struct Case {
        std::string name;
        std::shared_ptr<math::ShapeDefinition> shape;
        Vector3 scale;
    };
    // Lengths run along x for cones: diameters 0 and 0.5 with length 2 give (2, 0.5, 0.5), the
    // second diameter standing in for the missing first. A box size of -2 counts as 2, and a size
    // of 0 becomes 0.001, so that no axis is scaled to nothing. Only the axis-parallel line is
    // stretched; the diagonal one keeps a scale of 1.
    const std::vector<Case> cases = {
        {"box",
         std::make_shared<math::BoxShapeDefinition>(3, 2, 3, 4, Vector3D(1, 2, 3), Vector3D(5, 6, 7)),
         {2, 3, 4}},
        {"cone without first diameter",
         std::make_shared<math::ConeShapeDefinition>(0, 0.0, 0.5, 2.0, Zero, Zero),
         {2, 0.5F, 0.5F}},
        {"negative and zero lengths",
         std::make_shared<math::BoxShapeDefinition>(0, -2, 0, 4, Zero, Zero),
         {2, 0.001F, 4}},
        {"eccentric cone turned: uniform",
         std::make_shared<math::EccentricCircularConeShapeDefinition>(0, 0.3, 0, 2, 1, 1.5, 1, 1, 0, 0, Zero,
                                                                      Zero),
         {3, 3, 3}},
        {"axis-parallel line",
         std::make_shared<math::LineShapeDefinition>(0, std::vector<Vector3D>{{0, 0, 0}, {5, 0, 0}}, Zero,
                                                     Zero),
         {5, 1, 1}},
        {"diagonal line",
         std::make_shared<math::LineShapeDefinition>(0, std::vector<Vector3D>{{0, 0, 0}, {5, 5, 0}}, Zero,
                                                     Zero),
         {1, 1, 1}},
        {"extruded solid with a hole",
         std::make_shared<math::ExtrudedSolidShapeDefinition>(
             0, 1, 2.5, std::vector<Vector2D>{{0, 0}, {4, 0}, {4, 3}},
             std::vector<math::Circle2D>{{{1, 1}, 0.2}}, Zero, Zero),
         {2.5F, 1, 1}},
    };
    for (const auto& c : cases) {
        ExpectScale(Normalize(*c.shape).Scale, c.scale, c.name);
    }
    // The scale alone does not prove the shape right, so the canonical diameters are checked too:
    // 1.0 times the scale of 0.5 gives the requested 0.5 back, and the zero end stays zero.
    const auto cone = Normalize(math::ConeShapeDefinition(0, 0.0, 0.5, 2.0, Zero, Zero));
    const auto& canonical = dynamic_cast<const math::ConeShapeDefinition&>(*cone.NormalizedShape);
    EXPECT_EQ(canonical.Diameter1, 0.0);
    EXPECT_EQ(canonical.Diameter2, 1.0);
}

TEST(ShapeNormalizersTest, AZeroRadiusOrDiameterKeepsTheCanonicalShapeFinite) {
    // Dividing a size by zero would give infinity or NaN, and a NaN has no place in an ordering by
    // field. The casts to a reference throw if the canonical shape has another class, which fails
    // the test as well.
    const auto torus = Normalize(math::TorusShapeDefinition(0, 1.0, 0.2, 0.0, Zero, Zero));
    EXPECT_TRUE(
        std::isfinite(dynamic_cast<const math::TorusShapeDefinition&>(*torus.NormalizedShape).Diameter));
    const auto rect = Normalize(math::RectangularTorusShapeDefinition(0, 1.0, 0.3, 0.2, 0.0, Zero, Zero));
    EXPECT_TRUE(std::isfinite(
        dynamic_cast<const math::RectangularTorusShapeDefinition&>(*rect.NormalizedShape).Length1));
    const auto transition = Normalize(math::TransitionElementShapeDefinition(0, 0.0, 1, 2, 3, Zero, Zero));
    const auto& t = dynamic_cast<const math::TransitionElementShapeDefinition&>(*transition.NormalizedShape);
    EXPECT_TRUE(std::isfinite(t.Length1) && std::isfinite(t.Length2));
}

TEST(ShapeNormalizersTest, APlyShapeKeepsItsDefinitionAndIsNotSharedByTheBroker) {
    auto mesh = std::make_shared<math::PseudoMesh>();
    math::PlyShapeDefinition ply(3, mesh);
    ply.SetTranslation(Vector3D(1, 2, 3));
    PlyShapeNormalizer normalizer;
    const auto own = normalizer.NormalizeShape(ply);
    ExpectScale(own.Scale, {1, 1, 1}, "ply");
    const auto& kept = dynamic_cast<const math::PlyShapeDefinition&>(*own.NormalizedShape);
    // Compares pointers, so the canonical ply must refer to the very mesh it was given, not to an
    // equal copy.
    EXPECT_EQ(kept.TriangleMesh, mesh);
    EXPECT_EQ(kept.Translation(), Vector3D(1, 2, 3));
    EXPECT_EQ(kept.Aspect, 3);
    normalizer.Reset();
    // The broker leaves ply shapes to the fallback, which drops the placement.
    const auto fallback = Normalize(ply);
    EXPECT_EQ(fallback.NormalizedShape->Translation(), Vector3D());
    ExpectScale(fallback.Scale, {1, 1, 1}, "ply through the broker");
}

class ShapeStorageTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so the mesh storage must stand
    // before the shape storage that takes it. Each test gets a new fixture and therefore starts
    // with no entries.
    std::shared_ptr<MeshStorage> meshStorage = std::make_shared<MeshStorage>();
    ShapeStorage storage{meshStorage};
};

TEST_F(ShapeStorageTest, EqualShapesUnderTheToleranceShareOneMeshAtOneQuality) {
    // All results are held to the end of the test. If this one were dropped, its mesh could be
    // reclaimed before the next request, and the comparison would say nothing about sharing.
    auto a = storage.GetMeshStorageResult(
        math::CylinderShapeDefinition(0, 0.2, 3.0, Vector3D(0, 1, 0), Vector3D(9, 9, 9)), 12);
    // Another size, place and turn: the same canonical cylinder.
    auto b = storage.GetMeshStorageResult(math::CylinderShapeDefinition(0, 0.5, 1.0, Zero, Zero), 12);
    auto otherQuality =
        storage.GetMeshStorageResult(math::CylinderShapeDefinition(0, 0.5, 1.0, Zero, Zero), 16);
    EXPECT_EQ(a.MeshStorageMesh, b.MeshStorageMesh);
    EXPECT_NE(a.MeshStorageMesh, otherQuality.MeshStorageMesh);
    // The scale belongs to the request and not to the shared mesh: length 3.0 and diameter 0.2
    // here, 1.0 and 0.5 below, both on one canonical cylinder.
    ExpectScale(a.Scale, {3.0F, 0.2F, 0.2F}, "first");
    ExpectScale(b.Scale, {1.0F, 0.5F, 0.5F}, "second");

    // Canonical fields that differ by less than 0.001 match; by 0.001 or more they do not.
    auto near1 = storage.GetMeshStorageResult(math::ConeShapeDefinition(0, 1.0, 0.5, 1, Zero, Zero), 12);
    // 0.5009 is 0.0009 away from 0.5 and finds the first entry. 0.5011 is 0.0011 away and gets a
    // mesh of its own, although it is only 0.0002 from 0.5009: the second request must not have
    // left a key of its own for the third to match.
    auto near2 = storage.GetMeshStorageResult(math::ConeShapeDefinition(0, 1.0, 0.5009, 1, Zero, Zero), 12);
    auto far = storage.GetMeshStorageResult(math::ConeShapeDefinition(0, 1.0, 0.5011, 1, Zero, Zero), 12);
    EXPECT_EQ(near1.MeshStorageMesh, near2.MeshStorageMesh);
    EXPECT_NE(near1.MeshStorageMesh, far.MeshStorageMesh);
}

TEST_F(ShapeStorageTest, AReclaimedMeshIsBuiltAndRegisteredAgain) {
    const math::BoxShapeDefinition box(0, 1, 2, 3, Zero, Zero);
    auto first = storage.GetMeshStorageResult(box, 1).MeshStorageMesh;
    // The identifier is copied while the mesh exists. Identifiers are compared below rather than
    // addresses, since a new mesh may be given the memory of the old one.
    const auto firstId = first->Id();
    EXPECT_EQ(storage.Count(), 1U);
    // This was the last holder, so the mesh goes now, while its entry waits to be dropped at the
    // next access to the storage.
    first.reset();
    auto second = storage.GetMeshStorageResult(box, 1).MeshStorageMesh;
    EXPECT_NE(second->Id(), firstId);
    // Still 1 and not 2: the stale entry was removed before or while the new one was registered.
    EXPECT_EQ(storage.Count(), 1U);
    EXPECT_EQ(storage.GetMeshStorageResult(box, 1).MeshStorageMesh, second);
}

// Both describe a solid without holes, yet a missing list and an empty one compare as different,
// so the same geometry is meshed twice.
TEST_F(ShapeStorageTest, AHoleListAbsentOrEmptyMakesTwoKeys) {
    const std::vector<Vector2D> profile{{0, 0}, {1, 0}, {1, 1}};
    auto none = storage.GetMeshStorageResult(
        math::ExtrudedSolidShapeDefinition(0, 1, 1, profile, std::nullopt, Zero, Zero), 8);
    auto empty = storage.GetMeshStorageResult(
        math::ExtrudedSolidShapeDefinition(0, 1, 1, profile, std::vector<math::Circle2D>{}, Zero, Zero), 8);
    EXPECT_NE(none.MeshStorageMesh, empty.MeshStorageMesh);
}

TEST_F(ShapeStorageTest, ShapesWithoutAFieldComparisonAreKeysOfTheirOwnAndGoCleanly) {
    // Ply shapes have no comparison of their fields: each is a key of its own, in a strict order, so the
    // storage's map keeps, finds and removes every one of them (an order that called every key smaller
    // than every other lost entries of the map).
    qzr::testing::ScopedLogCapture logs;
    std::vector<std::shared_ptr<MeshStorage::Mesh>> held;
    std::vector<std::shared_ptr<MeshStorage::Mesh>> dropped;
    // Even numbers go to one list and odd ones to the other, 12 meshes each. Both lists keep their
    // meshes alive until all 24 entries have been counted.
    for (int i = 0; i < 24; ++i) {
        auto mesh = std::make_shared<math::PseudoMesh>();
        auto result = storage.GetMeshStorageResult(math::PlyShapeDefinition(i, mesh), 1).MeshStorageMesh;
        for (const auto& other : held) {
            EXPECT_NE(other, result) << i;
        }
        (i % 2 == 0 ? held : dropped).push_back(std::move(result));
    }
    EXPECT_EQ(storage.Count(), 24U);
    dropped.clear();
    // The next request reclaims the entries of the meshes nobody holds.
    auto mesh = std::make_shared<math::PseudoMesh>();
    held.push_back(storage.GetMeshStorageResult(math::PlyShapeDefinition(99, mesh), 1).MeshStorageMesh);
    // 24 entries less the 12 dropped plus the new one make 13, the number of meshes held. The
    // request has to come before the count, as it is what works off the queued removals.
    EXPECT_EQ(storage.Count(), held.size());
}

}  // namespace
}  // namespace qzr::model::streaming
