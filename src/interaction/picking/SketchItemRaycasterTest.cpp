/*
 * Checks the sketch item raycaster against a real scene with box colliders and small cube meshes.
 * Item builds an object tree with one item component at the root and a collider, shape and mesh on
 * each child, so a physics hit on a child must find its way up to the item and back to the shapes.
 * Expected distances follow from the cubes' places and their half size of 0.5. Each test gets a
 * fresh fixture, so items do not leak from one to the next.
 */
#include "interaction/picking/SketchItemRaycaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::interaction {
namespace {

using math::types::Ray;
using math::types::Vector3;
using model::streaming::MeshStorage;

// The root component that a hit on a child's collider resolves to through its parents.
class TestItem final : public engine::Component, public ISketchElement {
public:
    model::elements::ElementIdentifier ElementId() const override {
        return {0, model::elements::ElementSource::Sketch};
    }
    engine::SceneObject* SketchSceneObject() const override { return &sceneObject(); }
    core::OwnerToken LifetimeToken() const override { return lifetimeToken(); }
};

// A unit cube round its object's position, imported as a bare mesh.
class TestShape final : public engine::Component, public ISketchShape {
public:
    explicit TestShape(std::shared_ptr<MeshStorage::Mesh> mesh) : _mesh(std::move(mesh)) {}
    core::OwnerToken ShapeLifetime() const override { return lifetimeToken(); }
    std::shared_ptr<MeshStorage::Mesh> MeshStorageMesh() const override { return _mesh; }
    // The mesh's id doubles as the cache id under which the shape's colliders are kept.
    core::CacheEntry CacheEntry() const override { return _mesh->Id(); }
    Vector3 ScenePosition() const override { return transform().position(); }
    math::types::Quaternion SceneRotation() const override { return transform().rotation(); }
    Vector3 LocalScale() const override { return transform().localScale(); }
    math::types::Matrix4x4 LocalToSceneMatrix() const override { return transform().localToWorldMatrix(); }
    // Sends GetMeshData down the path without a shape definition, so the null returned below is
    // not asked for.
    bool IsPly() const override { return true; }
    std::shared_ptr<math::ShapeDefinition> GetEngineeringShapeDefinition() const override { return nullptr; }

private:
    std::shared_ptr<MeshStorage::Mesh> _mesh;
};

class SketchItemRaycasterTest : public ::testing::Test {
protected:
    std::shared_ptr<MeshStorage::Mesh> Cube() {
        auto mesh = MeshStorage::Mesh::Create(*storage);
        const float h = 0.5F;
        // Corners 0 to 3 form the face at z = -0.5 and 4 to 7 the one at z = 0.5, in the same
        // order round the square.
        const std::vector<Vector3> v{{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
        mesh->SetVertices(v);
        // Two triangles for each of the six faces. Both z faces are split along the diagonal x =
        // y, which the fixture's ray at (0.1, 0.2) stays clear of.
        const std::vector<std::int32_t> indices{0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                                3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
        mesh->SetIndices(indices);
        return mesh;
    }
    // An item whose shapes stand at the given places, each with a box collider.
    TestItem* Item(std::vector<Vector3> places) {
        engine::SceneObject* root = engine::SceneObject::Create("Item");
        auto* item = root->AddComponent<TestItem>();
        // Each place gets a mesh of its own, and the collider sits on the same child as the shape.
        for (const Vector3& place : places) {
            engine::SceneObject* part = engine::SceneObject::Create("Shape", root);
            part->transform().setPosition(place);
            part->AddComponent<engine::BoxCollider>();
            part->AddComponent<TestShape>(Cube());
        }
        return item;
    }
    static std::vector<RayHitInfo> All(base::Generator<RayHitInfo> hits) { return hits.ToVector(); }

    engine::Scene scene;
    std::shared_ptr<MeshStorage> storage = std::make_shared<MeshStorage>();
    SketchItemRaycaster raycaster{std::make_shared<MeshColliderRepository>(), {}};
    // Off the faces' diagonals, so each face is hit once.
    const Ray ray{{0.1F, 0.2F, 0}, {0, 0, 1}};
};

TEST_F(SketchItemRaycasterTest, ARayHitsEachShapeOnceOnItsExactSurfaceAtTheSketchPriority) {
    // The cubes reach from z = 4.5 to 5.5 and from 7.5 to 8.5, and the ray starts at z = 0, which
    // gives the first and last distance below.
    TestItem* item = Item({{0, 0, 5}, {0, 0, 8}});
    const auto hits = All(raycaster.Raycast(ray));
    // Front and back face of both cubes, although the ray crosses two colliders of the item.
    ASSERT_EQ(hits.size(), 4U);
    EXPECT_NEAR(hits[0].Distance, 4.5F, 1e-4F);
    EXPECT_NEAR(hits[3].Distance, 8.5F, 1e-4F);
    EXPECT_EQ(hits[0].Priority, SketchItemRaycaster::Priority);
    EXPECT_EQ(hits[0].ObjectInfo, ObjectInfo(static_cast<ISketchElement*>(item)));
    // Restricted to the item, the candidates come from the item itself instead of a physics query,
    // and the same four faces must result.
    EXPECT_EQ(All(raycaster.Raycast(ray, ObjectInfo(static_cast<ISketchElement*>(item)))).size(), 4U);
    // The number 0 is the one TestItem reports too; the ObjectInfo is of another type, which ends
    // the candidate source at once.
    EXPECT_TRUE(All(raycaster.Raycast(ray, ObjectInfo(model::elements::ElementIdentifier(
                                               0, model::elements::ElementSource::ThreeD))))
                    .empty())
        << "model elements are not this raycaster's";
    // At x = 3 the ray passes well outside the cubes, which end at x = 0.5.
    EXPECT_TRUE(All(raycaster.Raycast(Ray({3, 0, 0}, {0, 0, 1}))).empty());

    // A shape destroyed between finding and testing gives nothing.
    engine::DestroyImmediate(&item->sceneObject());
    EXPECT_TRUE(All(raycaster.Raycast(ray)).empty());
}

TEST_F(SketchItemRaycasterTest,
       ASphereCastFindsItemsBesideTheRayUpTo500UnitsAheadAndABareMeshHasOnlySurfaces) {
    // This cube begins at x = 0.4, so the ray at x = 0.1 misses it by 0.3, which is inside the
    // cast's radius of 0.5.
    Item({{0.9F, 0, 5}});
    // Its front face at z = 599.5 lies beyond the 501 units of the sweep.
    Item({{0, 0, 600}});
    const auto cast = All(raycaster.Spherecast(ray, [](float) { return 0.5F; }));
    ASSERT_FALSE(cast.empty());
    for (const RayHitInfo& hit : cast) {
        EXPECT_LT(hit.Location.z, 10.0F) << "the far item is beyond the sweep";
        EXPECT_EQ(hit.HitType, RayHitType::Surface) << "a bare mesh has no corners or edges";
    }
    // The plain ray has no such limit and misses the near cube, so its first hit is the far one.
    // The tolerance is wider than above because floats are coarser at this distance.
    const auto far = All(raycaster.Raycast(ray));
    ASSERT_FALSE(far.empty()) << "a plain ray finds the far item";
    EXPECT_NEAR(far[0].Distance, 599.5F, 1e-2F);
}

}  // namespace
}  // namespace qzr::interaction
