#include "engine/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

using math::types::Vector2;
using math::types::Vector3;

TEST(Physics2DTest, PointsInBoxesAndPolygons) {
    Scene scene;
    SceneObject* boxObject = SceneObject::Create("Box");
    boxObject->AddComponent<BoxCollider2D>()->size = {2, 2};
    SceneObject* diamondObject = SceneObject::Create("Diamond");
    diamondObject->transform().setPosition({10, 0, 0});
    diamondObject->transform().setEulerAngles({0, 0, 45});
    diamondObject->AddComponent<BoxCollider2D>()->size = {2, 2};
    // An L: the notch at the upper right is outside.
    SceneObject* ellObject = SceneObject::Create("Ell");
    ellObject->transform().setPosition({20, 0, 0});
    ellObject->transform().setLocalScale({2, 2, 1});
    auto* ell = ellObject->AddComponent<PolygonCollider2D>();
    ell->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    ell->offset = {-1, -1};

    struct Case {
        Vector2 point;
        const char* expected;
    };
    const Case cases[] = {
        {{0.5F, 0.5F}, "Box"},    {{1, 1}, "Box"},          // the corner counts
        {{1.5F, 0}, nullptr},     {{11.2F, 0}, "Diamond"},  // the turned box reaches out to sqrt(2) on x
        {{10.9F, 0.9F}, nullptr}, {{19, -1}, "Ell"},        // scaled: spans 18 to 22
        {{21.5F, 1.5F}, nullptr}, {{19, 1.5F}, "Ell"},     {{21.5F, -1.5F}, "Ell"},
    };
    for (const Case& c : cases) {
        Collider2D* hit = Physics2D::OverlapPoint(c.point);
        if (c.expected == nullptr) {
            EXPECT_EQ(hit, nullptr) << c.point.ToString();
        } else {
            ASSERT_NE(hit, nullptr) << c.point.ToString();
            EXPECT_EQ(hit->name(), c.expected) << c.point.ToString();
        }
    }
    // Fewer than three points make nothing that can be hit.
    ell->points.resize(2);
    EXPECT_EQ(Physics2D::OverlapPoint({19, -1}), nullptr);
}

TEST(Physics2DTest, OrderMasksAndRays) {
    Scene scene;
    auto makeBox = [](const char* name, float z) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().setPosition({0, 0, z});
        o->AddComponent<BoxCollider2D>()->size = {2, 2};
        return o;
    };
    SceneObject* back = makeBox("Back", 0);
    SceneObject* front = makeBox("Front", -1);
    SceneObject* hidden = makeBox("Hidden", -2);
    hidden->setLayer(Physics::kIgnoreRaycastLayer);

    const auto all = Physics2D::OverlapPointAll({0, 0});
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(&all[0]->sceneObject(), front);
    EXPECT_EQ(&all[1]->sceneObject(), back);
    EXPECT_EQ(&Physics2D::OverlapPoint({0, 0}, 1 << Physics::kIgnoreRaycastLayer)->sceneObject(), hidden);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1 << 3), nullptr);

    RaycastHit2D hit = Physics2D::Raycast({-5, 0.5F}, {2, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 4.0F, 1e-5F);
    EXPECT_TRUE(hit.point == Vector2(-1, 0.5F));
    EXPECT_TRUE(hit.normal == Vector2(-1, 0));
    EXPECT_FALSE(Physics2D::Raycast({-5, 0.5F}, {1, 0}, 3.0F));
    EXPECT_FALSE(Physics2D::Raycast({-5, 3}, {1, 0}));
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {0, 0}));

    // A ray that starts inside a collider hits it at once.
    hit = Physics2D::Raycast({0.5F, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.distance, 0.0F);
    EXPECT_TRUE(hit.normal == Vector2(0, -1));

    EXPECT_EQ(Physics2D::RaycastAll({-5, 0}, {1, 0}).size(), 2U);
    back->SetActive(false);
    front->GetComponent<BoxCollider2D>()->setEnabled(false);
    EXPECT_TRUE(Physics2D::RaycastAll({-5, 0}, {1, 0}).empty());
}

// Outlines are kept between queries: a query after any change sees the change, and the quick box test
// before the exact distance drops no collider that the exact test would take.
TEST(Physics2DTest, CircleQueriesFollowChangesAndMatchTheExactDistance) {
    Scene scene;
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().setLocalScale({2, 2, 1});
    SceneObject* edgeObject = SceneObject::Create("Edge", parent);
    auto* edge = edgeObject->AddComponent<EdgeCollider2D>();
    edge->points = {{0, 0}, {10, 0}, {10, 5}};
    edge->edgeRadius = 0.5F;
    SceneObject* boxObject = SceneObject::Create("Box", parent);
    boxObject->transform().setLocalPosition({-20, 3, 0});
    boxObject->transform().setLocalEulerAngles({0, 0, 30});
    boxObject->AddComponent<BoxCollider2D>()->size = {4, 1};
    SceneObject* polygonObject = SceneObject::Create("Polygon");
    auto* polygon = polygonObject->AddComponent<PolygonCollider2D>();
    polygon->points = {{40, 0}, {44, 0}, {42, 3}};

    std::array<Collider2D*, 8> buffer{};
    const auto names = [&](Vector2 p, float radius) {
        buffer.fill(nullptr);
        const int n = Physics2D::OverlapCircleNonAlloc(p, radius, buffer);
        std::vector<std::string> found;
        for (int i = 0; i < n; ++i) {
            found.push_back(buffer[static_cast<std::size_t>(i)]->name());
        }
        return found;
    };
    using Names = std::vector<std::string>;
    // The edge runs from (0, 0) to (20, 0) and up to (20, 10) in the world, half a unit thick.
    EXPECT_EQ(names({10, 1.4F}, 1), Names{"Edge"});
    EXPECT_EQ(names({10, 1.6F}, 1), Names{});
    // Points changed in place (by less than Vector2's own equality allows) and transforms changed above.
    edge->points[0].y = 1.5F;
    edge->points[1].y = 1.5F;
    EXPECT_EQ(names({10, 4.4F}, 1), Names{"Edge"});
    edge->points[1].y = 1.5F + 1e-6F;
    EXPECT_EQ(edge->worldOutline()[1].y, 2 * (1.5F + 1e-6F));
    parent->transform().setLocalPosition({0, 100, 0});
    EXPECT_EQ(names({10, 4.4F}, 1), Names{});
    EXPECT_EQ(names({10, 104.4F}, 1), Names{"Edge"});
    polygon->offset = {0, -50};
    EXPECT_EQ(names({42, 1}, 0.1F), Names{});
    EXPECT_EQ(names({42, -49}, 0.1F), Names{"Polygon"});

    // Over a grid of probes and radii the query takes exactly the colliders the exact distance takes.
    const std::array<Collider2D*, 3> colliders{edge, boxObject->GetComponent<BoxCollider2D>(), polygon};
    int hits = 0;
    for (float x = -60; x <= 60; x += 1.7F) {
        for (float y = -60; y <= 120; y += 1.3F) {
            for (const float radius : {0.0F, 0.25F, 3.0F}) {
                Names expected;
                for (Collider2D* c : colliders) {
                    if (c->DistanceTo({x, y}) <= radius) {
                        expected.push_back(c->name());
                    }
                }
                hits += static_cast<int>(expected.size());
                ASSERT_EQ(names({x, y}, radius), expected) << x << ", " << y << " r " << radius;
            }
        }
    }
    EXPECT_GT(hits, 50);
}

}  // namespace
}  // namespace qzr::engine
