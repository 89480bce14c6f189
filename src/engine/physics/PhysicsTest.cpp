/*
 * Checks the 3D queries against small scenes whose distances can be worked out by hand. Each test
 * opens its own Scene, places colliders with known sizes and compares names, distances and normals
 * with the expected ones. Colliders share one scene within a test, so a shape that is moved or
 * added can get in the way of another case's ray.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::engine {
namespace {

using math::types::Ray;
using math::types::Vector3;

// Creates an object, sets its transform and only then adds the collider, which is returned for
// further changes. Call it while the test's Scene is alive, because queries look only at objects
// of the current scene.
template <class T>
T* Place(const char* name, const Vector3& position, const Vector3& euler = {},
         const Vector3& scale = Vector3::one) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().setPosition(position);
    o->transform().setEulerAngles(euler);
    o->transform().setLocalScale(scale);
    return o->AddComponent<T>();
}

TEST(PhysicsTest, RaysHitEachShapeWhereExpected) {
    Scene scene;
    // One unit on each side, so it spans z 4.5 to 5.5: the ray from 0 meets it after 4.5 and the
    // ray back from 9 after 3.5.
    Place<BoxCollider>("Box", {0, 0, 5});
    // Four long on its local x, turned so that axis runs along the world z: it spans z 8 to 12.
    Place<BoxCollider>("Beam", {10, 0, 10}, {0, 90, 0}, {4, 1, 1});
    // Scaled by 2 its radius is 1, so from the origin along x it is met at 3 - 1 = 2.
    Place<SphereCollider>("Ball", {3, 0, 0}, {}, {2, 2, 2});
    Place<PlaneCollider>("Floor", {0, -2, 0});

    struct Case {
        const char* name;
        Ray ray;
        const char* hitName;  // null: no hit
        float distance;
        Vector3 normal;
    };
    // The expected normal faces the side the ray comes from, so the plane gives opposite normals
    // from above and below. The last two rows fix that 3D shapes are not hit from inside, unlike
    // the 2D colliders.
    const Case cases[] = {
        {"box front face", Ray({0, 0, 0}, {0, 0, 1}), "Box", 4.5F, {0, 0, -1}},
        {"box from behind", Ray({0, 0, 9}, {0, 0, -1}), "Box", 3.5F, {0, 0, 1}},
        {"turned, scaled box", Ray({10, 0, 0}, {0, 0, 1}), "Beam", 8.0F, {0, 0, -1}},
        {"box side of the beam", Ray({5, 0, 10}, {1, 0, 0}), "Beam", 4.5F, {-1, 0, 0}},
        {"sphere radius grows with scale", Ray({0, 0, 0}, {1, 0, 0}), "Ball", 2.0F, {-1, 0, 0}},
        {"plane from above", Ray({0, 0, 0}, {0, -1, 0}), "Floor", 2.0F, {0, 1, 0}},
        {"plane from below", Ray({1, -5, 1}, {0, 1, 0}), "Floor", 3.0F, {0, -1, 0}},
        {"plane is finite", Ray({6, 0, 0}, {0, -1, 0}), nullptr, 0, {}},
        {"ray pointing away", Ray({0, 0, 0}, {0, 0, -1}), nullptr, 0, {}},
        {"start inside a box", Ray({0, 0, 5}, {0, 1, 0}), nullptr, 0, {}},
        {"start inside a sphere", Ray({3, 0, 0}, {0, 1, 0}), nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        const auto hit = Physics::Raycast(c.ray);
        if (c.hitName == nullptr) {
            EXPECT_FALSE(hit.has_value()) << c.name;
            // There is no hit to read here, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.name;
        EXPECT_EQ(hit->sceneObject()->name(), c.hitName) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4F) << c.name;
        EXPECT_TRUE(math::types::Near(hit->normal, c.normal, 1e-4F)) << c.name;
        EXPECT_TRUE(math::types::Near(hit->point, c.ray.GetPoint(c.distance), 1e-4F)) << c.name;
    }

    // The quarter turn swaps the extents: the length of 4 gives z 10 - 2 to 10 + 2, and x keeps
    // half a unit each way. The tolerance absorbs rounding in the rotation.
    const auto box = scene.Find("Beam")->GetComponent<BoxCollider>()->bounds();
    EXPECT_TRUE(math::types::Near(box.min(), {9.5F, -0.5F, 8}, 1e-4F)) << "bounds of the turned box";
    EXPECT_TRUE(math::types::Near(box.max(), {10.5F, 0.5F, 12}, 1e-4F)) << "bounds of the turned box";
}

TEST(PhysicsTest, MasksDistancesAndTheSetOfLiveColliders) {
    Scene scene;
    // Along the ray the front faces lie at 1.5 for Near and 5.5 for Far, with the ball in front of
    // both at 0.5. The distance limits below are chosen around these values.
    BoxCollider* near = Place<BoxCollider>("Near", {0, 0, 2});
    BoxCollider* far = Place<BoxCollider>("Far", {0, 0, 6});
    SphereCollider* ignored = Place<SphereCollider>("Ignored", {0, 0, 1});
    ignored->sceneObject().setLayer(Physics::kIgnoreRaycastLayer);
    far->sceneObject().setLayer(5);
    const Ray ray({0, 0, 0}, {0, 0, 1});

    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> n;
        for (const RaycastHit& h : hits) {
            n.push_back(h.sceneObject()->name());
        }
        return n;
    };
    // The default mask leaves out the ball's layer, though it is the closest shape.
    EXPECT_EQ(names(Physics::RaycastAll(ray)), (std::vector<std::string>{"Near", "Far"}));
    EXPECT_EQ(names(Physics::RaycastAll(ray, 100, Physics::kAllLayers)),
              (std::vector<std::string>{"Ignored", "Near", "Far"}));
    EXPECT_EQ(names(Physics::RaycastAll(ray, 100, 1 << 5)), (std::vector<std::string>{"Far"}));
    // A limit of 5 falls between Near at 1.5 and Far at 5.5, and a limit of 1 stops short of both.
    EXPECT_EQ(names(Physics::RaycastAll(ray, 5.0F)), (std::vector<std::string>{"Near"}));
    EXPECT_TRUE(Physics::RaycastAll(ray, 1.0F).empty());
    EXPECT_TRUE(Physics::RaycastAll(ray, -1.0F).empty());

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, near);

    // Stepping just past each hit finds the next collider, as multi-hit picking does.
    const auto next = Physics::Raycast(Ray(ray.GetPoint(hit.distance + 0.01F), ray.direction()));
    // The new ray starts at z 1.51, inside Near. Since a box is not hit from inside, Far is the
    // next one found.
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->collider, far);

    // Switching off the component and deactivating its object must each take Near out of the
    // queries, and undoing either must bring it back as the nearest.
    near->setEnabled(false);
    EXPECT_EQ(Physics::Raycast(ray)->collider, far);
    near->setEnabled(true);
    near->sceneObject().SetActive(false);
    EXPECT_EQ(Physics::Raycast(ray)->collider, far);
    near->sceneObject().SetActive(true);
    EXPECT_EQ(Physics::Raycast(ray)->collider, near);
    Destroy(&near->sceneObject());
    // Destruction has to be carried through before the next query, and near must not be used from
    // here on.
    scene.ProcessDestroyed();
    EXPECT_EQ(Physics::Raycast(ray)->collider, far);

    {
        // A scene made for a while hides the colliders of the one before it.
        Scene inner;
        EXPECT_FALSE(Physics::Raycast(ray).has_value());
    }
    // Far stayed listed all along and was only filtered out by its scene, so it is found again
    // once the inner scene is gone.
    EXPECT_EQ(Physics::Raycast(ray)->collider, far);

    // A box squashed flat cannot be hit.
    far->transform().setLocalScale({0, 0, 0});
    EXPECT_FALSE(Physics::Raycast(ray).has_value());
}

TEST(PhysicsTest, ASphereCastMeetsTheBoxesItsRadiusReaches) {
    Scene scene;
    // Unit boxes beside the ray along z, 0.9 and 1.2 off its axis, and one behind the origin.
    Place<BoxCollider>("Near", {0.9F, 0, 5});
    Place<BoxCollider>("Far", {1.2F, 0, 3});
    Place<BoxCollider>("Behind", {0, 0, -5});
    const Ray ray({0, 0, 0}, {0, 0, 1});
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const RaycastHit& hit : hits) {
            out.push_back(hit.sceneObject()->name());
        }
        return out;
    };
    // With radius 0.5 the reach is 1.0, enough for 0.9 but not for 1.2.
    EXPECT_EQ(names(Physics::SphereCastAll(ray, 0.5F)), std::vector<std::string>{"Near"});
    const auto wide = Physics::SphereCastAll(ray, 0.8F);
    // A radius of 0.8 reaches 1.3, so both are met: Far at 3 - 1.3 = 1.7 and Near at 5 - 1.3 =
    // 3.7. Far was placed second, so this order comes from the sort.
    EXPECT_EQ(names(wide), (std::vector<std::string>{"Far", "Near"})) << "nearest first";
    EXPECT_NEAR(wide[0].distance, 3.0F - 0.5F - 0.8F, 1e-4F);
    EXPECT_TRUE(Physics::SphereCastAll(ray, 0.8F, 1.0F).empty()) << "beyond the distance";
    // Near's grown box spans x -0.1 to 1.9 and so contains the origin of this ray.
    EXPECT_EQ(names(Physics::SphereCastAll(Ray({0, 0, 5}, {0, 0, 1}), 0.5F)),
              std::vector<std::string>{"Near"})
        << "starting inside the grown box";
}

}  // namespace
}  // namespace qzr::engine
