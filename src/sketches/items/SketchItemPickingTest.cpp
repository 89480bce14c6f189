#include "sketches/items/SketchItemPicking.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/SketchItemRaycaster.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::items {
namespace {

using math::types::Color;
using math::types::Ray;
using math::types::Vector3;

// A ball of 2 m before a wall, both looked at along +z as the 3D view's picking casts its rays: the first
// item the pick meets is the one a click selects.
class SketchItemPickingTest : public ::testing::Test {
protected:
    SketchItem* Picked(const Vector3& at) {
        for (const interaction::RayHitInfo& hit : raycaster.Raycast(Ray({at.x, at.y, -20.0F}, Vector3::forward))) {
            return PickedItem(hit.ObjectInfo.LiveSketchObject());
        }
        return nullptr;
    }
    std::string NameOf(const SketchItem* item) { return item == nullptr ? "nothing" : item->sceneObject().name(); }

    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    SketchItemsController* controller = view->AddComponent<SketchItemsController>();
    SketchItemKit kit{SketchRenderServices{&cache, nullptr}, controller};
    interaction::SketchItemRaycaster raycaster{std::make_shared<interaction::MeshColliderRepository>(), {}};
    const Color red{1, 0, 0, 1};
    SketchItem* wall = kit.CreateBox(view, SketchItemType::Cube, {30, 30, 1}, {{0, 0, 10}, {}}, red);
    SketchItem* ball = kit.CreateSphere(view, 2, {{0, 0, 0}, {}}, red);
};

// The pick meets the ball's own triangles: a ray through the corner of the box round the ball, beside the
// ball itself, goes on to the wall behind it.
TEST_F(SketchItemPickingTest, APickMeetsTheItemsOwnMeshNotTheBoxRoundIt) {
    wall->sceneObject().setName("wall");
    ball->sceneObject().setName("ball");
    const Vector3 centre = ball->ItemBounds().center;
    struct Case {
        const char* Where;
        Vector3 Offset;
        const SketchItem* Expected;
    };
    const std::vector<Case> cases = {
        {"the ball's middle", {0, 0, 0}, ball},
        {"near its rim", {0.9F, 0, 0}, ball},
        {"the corner of its box, beside the ball", {0.85F, 0.85F, 0}, wall},
        {"beside the box", {1.5F, 0, 0}, wall},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameOf(Picked(centre + c.Offset)), NameOf(c.Expected)) << c.Where;
    }
}

// The pick follows the item at once, before another frame is drawn: a moved ball is met where it is now
// and no longer where it was, and a cube made larger is met out to its new side.
TEST_F(SketchItemPickingTest, ThePickFollowsTheItemsPlaceAndSizeAtOnce) {
    wall->sceneObject().setName("wall");
    ball->sceneObject().setName("ball");
    const Vector3 before = ball->ItemBounds().center;
    ASSERT_EQ(NameOf(Picked(before)), "ball");
    ball->transform().setPosition(ball->transform().position() + Vector3(5, 0, 0));
    EXPECT_EQ(NameOf(Picked(before)), "wall") << "not where it was";
    EXPECT_EQ(NameOf(Picked(before + Vector3(5, 0, 0))), "ball") << "where it is";

    // A box's mesh is the same at every size: only its scale changes.
    SketchItem* cube = kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {{-8, 0, 0}, {}}, red);
    cube->sceneObject().setName("cube");
    RenderInformation* solid = cube->GetComponentInChildren<RenderInformation>(true);
    const auto mesh = solid->mesh();
    const Vector3 rim = cube->ItemBounds().center + Vector3(1.2F, 0, 0);
    ASSERT_EQ(NameOf(Picked(rim)), "wall");
    solid->setShapeDefinition(std::make_shared<math::BoxShapeDefinition>(
        0, 3, 3, 3, math::Vector3D(), solid->shapeDefinition()->Translation()));
    ASSERT_EQ(solid->mesh(), mesh) << "a change of size alone keeps the shared mesh";
    EXPECT_EQ(NameOf(Picked(rim)), "cube") << "the larger cube is met out to its new side";
}

}  // namespace
}  // namespace qzr::sketches::items
