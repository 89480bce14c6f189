#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/scene/Scene.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::engine {
namespace {

using math::types::Quaternion;
using math::types::Vector3;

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

        EXPECT_TRUE(math::types::Near(child.TransformPoint(c.point), c.world, 1e-4F)) << c.name;
        EXPECT_TRUE(math::types::Near(child.InverseTransformPoint(c.world), c.point, 1e-4F)) << c.name;
        EXPECT_TRUE(math::types::Near(child.localToWorldMatrix().MultiplyPoint3x4(c.point), c.world, 1e-4F))
            << c.name;
        EXPECT_TRUE(math::types::Near(child.worldToLocalMatrix().MultiplyPoint3x4(c.world), c.point, 1e-4F))
            << c.name;
        EXPECT_TRUE(math::types::Near(child.position(), child.TransformPoint(Vector3::zero), 1e-4F))
            << c.name;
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

    EXPECT_TRUE(math::types::Near(child.position(), {1, 2, 3}, 1e-4F)) << "child at the parent's origin";
    EXPECT_TRUE(math::types::Near(child.lossyScale(), {2, 3, 1}, 1e-4F)) << "scales multiply";
    EXPECT_TRUE(math::types::Near(child.eulerAngles(), {0, 90, 0}, 1e-4F)) << "rotation inherited";
    EXPECT_TRUE(math::types::Near(child.forward(), {1, 0, 0}, 1e-4F)) << "forward turned about y";
    EXPECT_TRUE(math::types::Near(child.TransformDirection({1, 0, 0}), {0, 0, -1}, 1e-4F))
        << "directions ignore scale";
    EXPECT_TRUE(math::types::Near(child.TransformVector({1, 0, 0}), {0, 0, -2}, 1e-4F))
        << "vectors take scale";
    EXPECT_TRUE(math::types::Near(child.InverseTransformDirection({0, 0, -1}), {1, 0, 0}, 1e-4F))
        << "inverse direction";

    child.setPosition({5, 5, 5});
    EXPECT_TRUE(math::types::Near(child.position(), {5, 5, 5}, 1e-4F)) << "world position set under a parent";
    child.setRotation(Quaternion::identity);
    EXPECT_TRUE(math::types::Near(child.localEulerAngles(), {0, 270, 0}, 1e-4F))
        << "local rotation undoes the parent's";

    child.setPosition({1, 2, 3});
    child.Translate({0, 0, 1});  // along its own forward, which is the world's z now
    EXPECT_TRUE(math::types::Near(child.position(), {1, 2, 4}, 1e-4F)) << "translate in own space";
    child.Translate({1, 0, 0}, Space::World);
    EXPECT_TRUE(math::types::Near(child.position(), {2, 2, 4}, 1e-4F)) << "translate in world space";

    Transform& free = SceneObject::Create("F")->transform();
    free.setPosition({1, 0, 0});
    free.RotateAround(Vector3::zero, Vector3::up, 90);
    EXPECT_TRUE(math::types::Near(free.position(), {0, 0, -1}, 1e-4F)) << "rotate around moves the position";
    EXPECT_TRUE(math::types::Near(free.eulerAngles(), {0, 90, 0}, 1e-4F)) << "rotate around turns the object";

    free.setPosition({0, 0, 0});
    free.LookAt(Vector3{0, 0, -5});
    EXPECT_TRUE(math::types::Near(free.forward(), {0, 0, -1}, 1e-4F)) << "look at";
    EXPECT_TRUE(math::types::Near(free.up(), {0, 1, 0}, 1e-4F)) << "look at keeps up";
    free.LookAt(Vector3{0, 0, 0});  // at its own position: no change
    EXPECT_TRUE(math::types::Near(free.forward(), {0, 0, -1}, 1e-4F)) << "look at itself";

    free.setRotation(Quaternion::identity);
    free.Rotate({0, 0, 90});
    EXPECT_TRUE(math::types::Near(free.right(), {0, 1, 0}, 1e-4F)) << "rotate by Euler angles";
    free.Rotate(Vector3::up, 90, Space::World);
    EXPECT_TRUE(math::types::Near(free.right(), {0, 1, 0}, 1e-4F))
        << "world turn about y leaves an up-pointing axis";
    EXPECT_TRUE(math::types::Near(free.up(), {0, 0, 1}, 1e-4F)) << "world turn about y";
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
    EXPECT_TRUE(math::types::Near(a.position(), {1, 2, 3}, 1e-4F)) << "world position stays";
    EXPECT_TRUE(math::types::Near(a.eulerAngles(), {0, 45, 0}, 1e-4F)) << "world rotation stays";
    EXPECT_TRUE(math::types::Near(a.lossyScale(), {1, 1, 1}, 1e-4F)) << "world scale stays";
    EXPECT_TRUE(math::types::Near(a.localScale(), {0.5F, 0.5F, 0.5F}, 1e-4F)) << "local scale compensates";
    EXPECT_EQ(a.parent(), &parent);

    a.SetParent(nullptr, false);
    EXPECT_TRUE(math::types::Near(a.position(), a.localPosition(), 1e-4F))
        << "a root's world values are its local ones";
    EXPECT_TRUE(math::types::Near(a.localScale(), {0.5F, 0.5F, 0.5F}, 1e-4F)) << "local values stay";

    Transform& b = SceneObject::Create("B")->transform();
    b.setLocalPosition({1, 0, 0});
    b.SetParent(&parent, false);
    EXPECT_TRUE(math::types::Near(b.position(), {10, 0, -2}, 1e-4F)) << "local values stay, world moves";
    EXPECT_TRUE(b.IsChildOf(parent));
    EXPECT_EQ(&b.root(), &parent);
    EXPECT_EQ(parent.childCount(), 1U);
    EXPECT_EQ(parent.GetChild(0), &b);
}

// The world matrix is kept between reads: every change on the way to the root must show in the next read.
TEST(TransformTest, WorldValuesFollowEveryChangeAboveAfterARead) {
    Scene scene;
    Transform& top = SceneObject::Create("Top")->transform();
    Transform& middle = SceneObject::Create("Middle", &top.sceneObject())->transform();
    Transform& leaf = SceneObject::Create("Leaf", &middle.sceneObject())->transform();
    Transform& other = SceneObject::Create("Other")->transform();
    other.setLocalPosition({0, 100, 0});
    leaf.setLocalPosition({1, 0, 0});
    struct Step {
        const char* name;
        std::function<void()> change;
        Vector3 leafWorld;
    };
    const Step steps[] = {
        {"nothing yet", [] {}, {1, 0, 0}},
        {"top moves",
         [&] {
             top.setLocalPosition({10, 0, 0});
         },
         {11, 0, 0}},
        {"middle scales",
         [&] {
             middle.setLocalScale({3, 3, 3});
         },
         {13, 0, 0}},
        {"top turns about z",
         [&] {
             top.setLocalEulerAngles({0, 0, 90});
         },
         {10, 3, 0}},
        {"top's world rotation set back", [&] { top.setRotation(Quaternion::identity); }, {13, 0, 0}},
        {"middle's world position set",
         [&] {
             middle.setPosition({0, 0, 5});
         },
         {3, 0, 5}},
        {"middle moves under another root, local values kept",
         [&] { middle.SetParent(&other, false); },
         {-7, 100, 5}},
        {"the new root moves",
         [&] {
             other.setLocalPosition({0, 0, 0});
         },
         {-7, 0, 5}},
        {"the leaf itself moves",
         [&] {
             leaf.setLocalPosition({2, 0, 0});
         },
         {-4, 0, 5}},
    };
    std::uint64_t stamp = leaf.worldStamp();
    for (const Step& step : steps) {
        step.change();
        // Read twice: the second read is served from what the first one kept.
        EXPECT_TRUE(math::types::Near(leaf.position(), step.leafWorld, 1e-4F)) << step.name;
        EXPECT_TRUE(math::types::Near(leaf.localToWorldMatrix().MultiplyPoint3x4({}), step.leafWorld, 1e-4F))
            << step.name;
        EXPECT_GE(leaf.worldStamp(), stamp) << step.name;
        stamp = leaf.worldStamp();
    }
    const std::uint64_t still = leaf.worldStamp();
    other.setLocalPosition({0, 0, 0});
    EXPECT_GT(leaf.worldStamp(), still) << "a change above counts even when it sets the same value";
}

}  // namespace
}  // namespace qzr::engine
