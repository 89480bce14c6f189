#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::engine {
namespace {

using math::types::Vector2;
using math::types::Vector3;

class RectTransformTest : public ::testing::Test {
protected:
    RectTransformTest() {
        SceneObject* root = SceneObject::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->setSize({400, 200});
    }
    Scene scene;
    Canvas* canvas = nullptr;
};

TEST_F(RectTransformTest, AnchorsPivotAndAnchoredPositionPlaceTheObjectInItsParent) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Vector3 local;    // where the pivot lands in the canvas
        Vector2 size;     // the rectangle's size
        Vector2 rectMin;  // its lower left corner, pivot at the origin
    };
    const Case cases[] = {
        // Anchored at the lower left corner: the anchored position is the offset from it.
        {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {10, 20, 0}, {30, 40}, {0, 0}},
        // Anchored at the centre with a centred pivot.
        {{0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {0, 0}, {30, 40}, {200, 100, 0}, {30, 40}, {-15, -20}},
        // Upper right anchor, pivot at the rectangle's upper right corner.
        {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 40}, {395, 195, 0}, {30, 40}, {-30, -40}},
        // Stretched over the whole parent, less 20 a side: the size follows the parent.
        {{0, 0}, {1, 1}, {0.5F, 0.5F}, {0, 0}, {-40, -40}, {200, 100, 0}, {360, 160}, {-180, -80}},
        // Stretched horizontally along the bottom edge.
        {{0, 0}, {1, 0}, {0, 0}, {0, 5}, {0, 10}, {0, 5, 0}, {400, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Canvas::CreateObject("item", canvas->sceneObject());
        rt->setAnchorMin(c.anchorMin);
        rt->setAnchorMax(c.anchorMax);
        rt->setPivot(c.pivot);
        rt->setAnchoredPosition(c.anchored);
        rt->setSizeDelta(c.sizeDelta);
        EXPECT_TRUE(math::types::Near(rt->transform().localPosition(), c.local, 1e-4F));
        EXPECT_NEAR(rt->rect().width, c.size.x, 1e-4F);
        EXPECT_NEAR(rt->rect().height, c.size.y, 1e-4F);
        EXPECT_NEAR(rt->rect().x, c.rectMin.x, 1e-4F);
        EXPECT_NEAR(rt->rect().y, c.rectMin.y, 1e-4F);
    }
}

TEST_F(RectTransformTest, ChildrenFollowAResizedParentAndScaleAndRotationTurnTheCorners) {
    RectTransform* panel = Canvas::CreateObject("panel", canvas->sceneObject());
    panel->setAnchorMin({0, 0});
    panel->setAnchorMax({1, 1});
    panel->setSizeDelta({0, 0});
    RectTransform* badge = Canvas::CreateObject("badge", panel->sceneObject());
    badge->setAnchorMin({1, 1});
    badge->setAnchorMax({1, 1});
    badge->setPivot({1, 1});
    badge->setSizeDelta({10, 10});
    EXPECT_TRUE(math::types::Near(badge->transform().position(), {400, 200, 0}, 1e-4F));

    canvas->setSize({800, 600});
    EXPECT_NEAR(panel->rect().width, 800, 1e-4F);
    EXPECT_TRUE(math::types::Near(badge->transform().position(), {800, 600, 0}, 1e-4F));

    // SetSizeWithCurrentAnchors works out the size delta for the current anchors.
    panel->SetSizeWithCurrentAnchors({700, 500});
    EXPECT_NEAR(panel->sizeDelta().x, -100, 1e-4F);
    EXPECT_NEAR(panel->rect().height, 500, 1e-4F);

    RectTransform* box = Canvas::CreateObject("box", canvas->sceneObject());
    box->setAnchorMin({0, 0});
    box->setAnchorMax({0, 0});
    box->setPivot({0, 0});
    box->setAnchoredPosition({100, 100});
    box->setSizeDelta({20, 10});
    box->setLocalScale({2, 2});
    box->setLocalRotation(90);
    EXPECT_NEAR(box->localRotation(), 90, 1e-3F);
    const auto corners = box->GetWorldCorners();
    EXPECT_TRUE(math::types::Near(corners[0], {100, 100, 0}, 1e-4F));
    EXPECT_TRUE(math::types::Near(corners[2], {80, 140, 0},
                                  1e-4F));  // (20, 10) doubled and turned a quarter anticlockwise
    const Vector2 back = box->WorldToLocal(corners[2]);
    EXPECT_NEAR(back.x, 20, 1e-3F);
    EXPECT_NEAR(back.y, 10, 1e-3F);
}

TEST_F(RectTransformTest, AddingARectTransformKeepsTheObjectInPlaceAndTheCameraSeesTheWholeCanvas) {
    SceneObject* object = SceneObject::Create("placed", &canvas->sceneObject());
    object->transform().setLocalPosition({30, 40, 0});
    auto* rt = object->AddComponent<RectTransform>();
    EXPECT_TRUE(math::types::Near(object->transform().localPosition(), {30, 40, 0}, 1e-4F));
    EXPECT_NEAR(rt->anchoredPosition().x, 30 - 200, 1e-4F);  // anchors at the canvas centre by default

    SceneObject* cameraObject = SceneObject::Create("camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->setAspect(2.0F);
    canvas->setWorldCamera(camera);
    EXPECT_TRUE(camera->orthographic());
    EXPECT_NEAR(camera->orthographicSize(), 100, 1e-4F);
    const Vector3 lowerLeft = camera->WorldToViewportPoint({0, 0, 0});
    const Vector3 upperRight = camera->WorldToViewportPoint({400, 200, 0});
    EXPECT_NEAR(lowerLeft.x, 0, 1e-4F);
    EXPECT_NEAR(lowerLeft.y, 0, 1e-4F);
    EXPECT_NEAR(upperRight.x, 1, 1e-4F);
    EXPECT_NEAR(upperRight.y, 1, 1e-4F);
}

TEST_F(RectTransformTest, MovedUnderAnotherParentTheObjectStaysWhereItIsThroughLaterLayouts) {
    const auto corner = [&](const char* name, Vector2 at) {
        RectTransform* rt = Canvas::CreateObject(name, canvas->sceneObject());
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({0, 0});
        rt->setPivot({0, 0});
        rt->setAnchoredPosition(at);
        rt->setSizeDelta({50, 20});
        return rt;
    };
    RectTransform* parent = corner("parent", {100, 50});
    RectTransform* label = corner("label", {120, 80});
    label->sceneObject().SetParent(&parent->sceneObject(), true);
    EXPECT_TRUE(math::types::Near(label->transform().position(), {120, 80, 0}, 1e-4F));
    EXPECT_NEAR(label->anchoredPosition().x, 20, 1e-4F);
    EXPECT_NEAR(label->anchoredPosition().y, 30, 1e-4F);
    // Resizing the label or its parent lays it out again from its anchored position.
    label->SetSizeWithCurrentAnchors({60, 30});
    parent->setSizeDelta({70, 40});
    EXPECT_TRUE(math::types::Near(label->transform().position(), {120, 80, 0}, 1e-4F));

    // Moved without keeping its place, it keeps its local position under the new parent.
    RectTransform* other = corner("other", {10, 10});
    other->sceneObject().SetParent(&parent->sceneObject(), false);
    other->setSizeDelta({5, 5});
    EXPECT_TRUE(math::types::Near(other->transform().position(), {110, 60, 0}, 1e-4F));
}

}  // namespace
}  // namespace qzr::engine
