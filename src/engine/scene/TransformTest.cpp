#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

using math::types::Quaternion;
using math::types::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4F) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4F) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4F) << what;
}

TEST(TransformTest, HierarchyMapsPointsBothWays) {
    struct Case {
        const char* name;
        Vector3 parentPosition, parentEuler, parentScale;
        Vector3 childPosition, childEuler;
        Vector3 point, world;
    };
    const Vector3 one = Vector3::one;
    const Case cases[] = {
        {"identity", {}, {}, one, {}, {}, {1, 2, 3}, {1, 2, 3}},
        {"moved, turned about y and scaled parent",
         {1, 2, 3},
         {0, 90, 0},
         {2, 2, 2},
         {1, 0, 0},
         {},
         {},
         {1, 2, 1}},
        {"point off the child's origin",
         {1, 2, 3},
         {0, 90, 0},
         {2, 2, 2},
         {1, 0, 0},
         {},
         {0, 0, 1},
         {3, 2, 1}},
        // z is applied first: x turns to y about z, then y to z about x.
        {"Euler angles apply z, then x, then y", {}, {}, one, {}, {90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        {"uneven parent scale", {}, {}, {2, 1, 1}, {1, 1, 1}, {}, {}, {2, 1, 1}},
        {"parent turned about z", {}, {0, 0, 90}, one, {1, 0, 0}, {}, {0, 1, 0}, {-1, 1, 0}},
        {"parent turned about x", {}, {90, 0, 0}, one, {}, {}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject* parent = SceneObject::Create("P");
        parent->transform().setLocalPosition(c.parentPosition);
        parent->transform().setLocalEulerAngles(c.parentEuler);
        parent->transform().setLocalScale(c.parentScale);
        Transform& child = SceneObject::Create("C", parent)->transform();
        child.setLocalPosition(c.childPosition);
        child.setLocalEulerAngles(c.childEuler);

        ExpectNear(child.TransformPoint(c.point), c.world, c.name);
        ExpectNear(child.InverseTransformPoint(c.world), c.point, c.name);
        ExpectNear(child.localToWorldMatrix().MultiplyPoint3x4(c.point), c.world, c.name);
        ExpectNear(child.worldToLocalMatrix().MultiplyPoint3x4(c.world), c.point, c.name);
        ExpectNear(child.position(), child.TransformPoint(Vector3::zero), c.name);
    }
}

TEST(TransformTest, WorldValuesAndMovements) {
    Scene scene;
    Transform& parent = SceneObject::Create("P")->transform();
    parent.setPosition({1, 2, 3});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 1, 1});
    Transform& child = SceneObject::Create("C", &parent.sceneObject())->transform();
    child.setLocalScale({1, 3, 1});

    ExpectNear(child.position(), {1, 2, 3}, "child at the parent's origin");
    ExpectNear(child.lossyScale(), {2, 3, 1}, "scales multiply");
    ExpectNear(child.eulerAngles(), {0, 90, 0}, "rotation inherited");
    ExpectNear(child.forward(), {1, 0, 0}, "forward turned about y");
    ExpectNear(child.TransformDirection({1, 0, 0}), {0, 0, -1}, "directions ignore scale");
    ExpectNear(child.TransformVector({1, 0, 0}), {0, 0, -2}, "vectors take scale");
    ExpectNear(child.InverseTransformDirection({0, 0, -1}), {1, 0, 0}, "inverse direction");

    child.setPosition({5, 5, 5});
    ExpectNear(child.position(), {5, 5, 5}, "world position set under a parent");
    child.setRotation(Quaternion::identity);
    ExpectNear(child.localEulerAngles(), {0, 270, 0}, "local rotation undoes the parent's");

    child.setPosition({1, 2, 3});
    child.Translate({0, 0, 1});  // along its own forward, which is the world's z now
    ExpectNear(child.position(), {1, 2, 4}, "translate in own space");
    child.Translate({1, 0, 0}, Space::World);
    ExpectNear(child.position(), {2, 2, 4}, "translate in world space");

    Transform& free = SceneObject::Create("F")->transform();
    free.setPosition({1, 0, 0});
    free.RotateAround(Vector3::zero, Vector3::up, 90);
    ExpectNear(free.position(), {0, 0, -1}, "rotate around moves the position");
    ExpectNear(free.eulerAngles(), {0, 90, 0}, "rotate around turns the object");

    free.setPosition({0, 0, 0});
    free.LookAt(Vector3{0, 0, -5});
    ExpectNear(free.forward(), {0, 0, -1}, "look at");
    ExpectNear(free.up(), {0, 1, 0}, "look at keeps up");
    free.LookAt(Vector3{0, 0, 0});  // at its own position: no change
    ExpectNear(free.forward(), {0, 0, -1}, "look at itself");

    free.setRotation(Quaternion::identity);
    free.Rotate({0, 0, 90});
    ExpectNear(free.right(), {0, 1, 0}, "rotate by Euler angles");
    free.Rotate(Vector3::up, 90, Space::World);
    ExpectNear(free.right(), {0, 1, 0}, "world turn about y leaves an up-pointing axis");
    ExpectNear(free.up(), {0, 0, 1}, "world turn about y");
}

TEST(TransformTest, ReparentingKeepsWorldOrLocalValues) {
    Scene scene;
    Transform& parent = SceneObject::Create("P")->transform();
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    Transform& a = SceneObject::Create("A")->transform();
    a.setPosition({1, 2, 3});
    a.setEulerAngles({0, 45, 0});

    a.SetParent(&parent);
    ExpectNear(a.position(), {1, 2, 3}, "world position stays");
    ExpectNear(a.eulerAngles(), {0, 45, 0}, "world rotation stays");
    ExpectNear(a.lossyScale(), {1, 1, 1}, "world scale stays");
    ExpectNear(a.localScale(), {0.5F, 0.5F, 0.5F}, "local scale compensates");
    EXPECT_EQ(a.parent(), &parent);

    a.SetParent(nullptr, false);
    ExpectNear(a.position(), a.localPosition(), "a root's world values are its local ones");
    ExpectNear(a.localScale(), {0.5F, 0.5F, 0.5F}, "local values stay");

    Transform& b = SceneObject::Create("B")->transform();
    b.setLocalPosition({1, 0, 0});
    b.SetParent(&parent, false);
    ExpectNear(b.position(), {10, 0, -2}, "local values stay, world moves");
    EXPECT_TRUE(b.IsChildOf(parent));
    EXPECT_EQ(&b.root(), &parent);
    EXPECT_EQ(parent.childCount(), 1U);
    EXPECT_EQ(parent.GetChild(0), &b);
}

}  // namespace
}  // namespace qzr::engine
