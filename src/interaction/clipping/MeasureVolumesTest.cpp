/*
 * Drives the measuring grid, its volumes and its axis planes through direct calls and checks where
 * objects end up in the scene. The fixture gives each test a camera 20 units before the origin, a
 * movable target and one axis plane bound to it. Points in the world are projected through that
 * camera to get pointer positions for the drags. The scene is shared, so it is reset after each
 * test, and the fixture's pointers are good only until then.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/MeasureVolumes.h"

namespace qzr::interaction::clipping {
namespace {

using math::types::Vector2;
using math::types::Vector3;

class MeasureVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The projection depends on the screen size, so a fixed one keeps the pointer positions
        // the same from test to test.
        engine::Screen::SetSize(800, 600);
        engine::SceneObject* eye = engine::SceneObject::Create("Eye");
        eye->transform().setPosition({0, 0, -20});
        camera = eye->AddComponent<engine::Camera>();
        target = engine::SceneObject::Create("Grid");
        target->transform().setPosition({1, 2, 3});
        plane = engine::SceneObject::Create("Plane", target)->AddComponent<AxisPlaneBehaviour>();
        plane->MoveTarget = target;
    }
    void TearDown() override { engine::Scene::current().Reset(); }

    // The screen point of a world point, as the pointer would be there.
    Vector2 Screen(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    engine::Camera* camera = nullptr;
    engine::SceneObject* target = nullptr;
    AxisPlaneBehaviour* plane = nullptr;
};

TEST_F(MeasureVolumesTest, DraggingAnAxisPlaneMovesTheTargetOnlyAlongItsAxesKeepingTheGrabOffset) {
    struct Case {
        Vector3 Direction;
        Vector3 Expected;  // the target after the pointer moved by (3, 4, 0) on the camera's plane
    };
    // The target starts at (1, 2, 3). Direction (0, 1, 0) lets through just the 4 on y, giving (1,
    // 6, 3); (1, 0, 0) lets through the 3 on x, giving (4, 2, 3); (1, 1, 1) takes both.
    const Case cases[] = {
        {{0, 1, 0}, {1, 6, 3}},
        {{1, 0, 0}, {4, 2, 3}},
        {{1, 1, 1}, {4, 6, 3}},
    };
    for (const Case& c : cases) {
        target->transform().setPosition({1, 2, 3});
        plane->Direction = c.Direction;
        // Pressed off the target's centre: the grab point keeps its distance from it.
        const Vector3 press(2, 1, 3);
        // The press lies (1, -1, 0) off the target's centre. A drag that snapped the centre to the
        // pointer would end the last case at (5, 5, 3) instead of (4, 6, 3).
        ASSERT_TRUE(plane->OnBeginDrag(0, Screen(press), press, *camera));
        EXPECT_TRUE(plane->Dragging());
        plane->OnDrag(0, Screen(press + Vector3(3, 4, 0)));
        const Vector3 at = target->transform().position();
        EXPECT_NEAR(at.x, c.Expected.x, 1e-3F);
        EXPECT_NEAR(at.y, c.Expected.y, 1e-3F);
        EXPECT_NEAR(at.z, c.Expected.z, 1e-3F);
        plane->OnEndDrag(0);
        EXPECT_FALSE(plane->Dragging());
    }
    // Other buttons start nothing and move nothing.
    target->transform().setPosition({1, 2, 3});
    EXPECT_FALSE(plane->OnBeginDrag(1, Screen({1, 2, 3}), {1, 2, 3}, *camera));
    // The refused press must leave no drag behind, or this move would shift the target.
    plane->OnDrag(0, Screen({5, 5, 3}));
    EXPECT_EQ(target->transform().position(), Vector3(1, 2, 3));
}

TEST_F(MeasureVolumesTest, AVolumePutsPlanesAndEdgesAtItsCornerOnlyWhenTheCameraEntersIt) {
    engine::SceneObject* cube = engine::SceneObject::Create("Cube", target);
    auto* volume = cube->AddComponent<MeasureVolumeBehaviour>(nullptr);
    volume->CornerPoint = {1, -2, 3};
    // Centred on the grid at (1, 2, 3).
    volume->Size = {10, 10, 10};
    const auto child = [&](const char* name) { return engine::SceneObject::Create(name, cube); };
    volume->XYPlane = child("XY");
    volume->ZYPlane = child("ZY");
    volume->XZPlane = child("XZ");
    volume->XCutOutEdge = child("EdgeX");
    volume->YCutOutEdge = child("EdgeY");
    volume->ZCutOutEdge = child("EdgeZ");
    volume->YAxisPlane = plane;

    // Size 10 around (1, 2, 3) spans -4 to 6 on x, -3 to 7 on y and -2 to 8 on z, so x = 20 is
    // outside and (1, 1, 1) inside.
    volume->Follow({20, 0, 0});
    EXPECT_FALSE(volume->CurrentlyActive);
    volume->Follow({1, 1, 1});
    EXPECT_TRUE(volume->CurrentlyActive);
    // Each plane takes the negated corner coordinates on its own two axes and 0 on the third:
    // corner (1, -2, 3) gives (-1, 2, 0) for XY.
    EXPECT_EQ(volume->XYPlane->transform().localPosition(), Vector3(-1, 2, 0));
    EXPECT_EQ(volume->ZYPlane->transform().localPosition(), Vector3(0, 2, -3));
    EXPECT_EQ(volume->XZPlane->transform().localPosition(), Vector3(-1, 0, -3));
    // Each edge lies 500 along its own axis, with the sign opposite to the corner's: x = 1 gives
    // -500, y = -2 gives 500.
    EXPECT_EQ(volume->XCutOutEdge->transform().localPosition(), Vector3(-500, 0, 0));
    EXPECT_EQ(volume->YCutOutEdge->transform().localPosition(), Vector3(0, 500, 0));
    EXPECT_EQ(volume->ZCutOutEdge->transform().localPosition(), Vector3(0, 0, -500));
    EXPECT_EQ(plane->ActiveVolume(), volume);
    // Staying inside repositions nothing again; leaving and entering again does.
    volume->XYPlane->transform().setLocalPosition({7, 7, 7});
    // Placing the planes would overwrite the marker (7, 7, 7), so its survival shows that Follow
    // did not do that work again.
    volume->Follow({2, 2, 2});
    EXPECT_EQ(volume->XYPlane->transform().localPosition(), Vector3(7, 7, 7));
    volume->Follow({50, 2, 2});
    EXPECT_FALSE(volume->CurrentlyActive);
    volume->Follow({2, 2, 2});
    EXPECT_EQ(volume->XYPlane->transform().localPosition(), Vector3(-1, 2, 0));
}

TEST_F(MeasureVolumesTest, TheGridsCubeThatHoldsTheCameraIsTheCornerBoxCutOutAndServesTheAxisPlanes) {
    auto* grid = engine::SceneObject::Create("MeasureGrid")->AddComponent<MeasureGridBehaviour>(nullptr);
    grid->sceneObject().transform().setPosition({5, -2, 8});
    grid->CreateParts();
    ASSERT_EQ(grid->Cubes().size(), 8u);
    for (int axis = 0; axis < 3; ++axis) {
        ASSERT_NE(grid->AxisPlane(axis), nullptr);
        EXPECT_EQ(grid->AxisPlane(axis)->MoveTarget, &grid->sceneObject());
    }
    // Relative to the grid these lie at (1, 1, 1), (-45, 5, -1) and (-1, -1, 92), so each falls in
    // a different cube. The loop's camera is a position and hides the fixture's member of that
    // name.
    for (const Vector3& camera : {Vector3(6, -1, 9), Vector3(-40, 3, 7), Vector3(4, -3, 100)}) {
        MeasureVolumeBehaviour* active = nullptr;
        for (MeasureVolumeBehaviour* cube : grid->Cubes()) {
            cube->Follow(camera);
            if (cube->CurrentlyActive) {
                // Checked before the assignment, so a second cube holding the same camera fails
                // here instead of quietly replacing the first.
                EXPECT_EQ(active, nullptr) << "one cube holds the camera at " << camera.ToString();
                active = cube;
            }
        }
        ASSERT_NE(active, nullptr) << camera.ToString();
        const auto expected = MeasureGridBehaviour::CornerBox({5, -2, 8}, camera);
        EXPECT_LT((active->WorldBounds().center - expected.center).magnitude(), 1e-2F) << camera.ToString();
        EXPECT_LT((active->WorldBounds().size() - expected.size()).magnitude(), 1e-2F) << camera.ToString();
        // Read after every cube has followed the camera: the cube being left may come later in the
        // list than the one entered, and must not take the plane away from it.
        EXPECT_EQ(grid->AxisPlane(1)->ActiveVolume(), active);
    }  // Editing shows the axis planes; leaving it puts them on their hidden layer.
    grid->SetEditMode(true);
    EXPECT_EQ(grid->AxisPlane(0)->sceneObject().layer(), 0);
    grid->SetEditMode(false);
    EXPECT_EQ(grid->AxisPlane(0)->sceneObject().layer(), grid->AxisPlane(0)->DefaultLayer);
}

TEST_F(MeasureVolumesTest, TheGridTextureIsTiledAThousandTimesDenserWhileHiddenAndThePlanesCrossAtTheGrid) {
    auto* grid = engine::SceneObject::Create("MeasureGrid")->AddComponent<MeasureGridBehaviour>(nullptr);
    grid->sceneObject().transform().setPosition({5, -2, 8});
    grid->SetPlaneTextureScale({2, 2});
    EXPECT_EQ(grid->PlaneTextureScale(), Vector2(2, 2));
    // PlaneTextureScale reports the scale in effect, so hiding turns 2 into 2 * 1000 = 2000, and
    // showing must bring back exactly 2.
    grid->SetPlaneGridVisibility(false);
    EXPECT_EQ(grid->PlaneTextureScale(), Vector2(2000, 2000));
    EXPECT_FALSE(grid->ShowPlaneGrid());
    grid->SetPlaneGridVisibility(true);
    EXPECT_EQ(grid->PlaneTextureScale(), Vector2(2, 2));
    EXPECT_TRUE(grid->ShowPlaneGrid());
    struct Case {
        math::types::ScenePlane Plane;
        Vector3 Normal;
    };
    for (const Case& c : {Case{grid->XYPlane(), {0, 0, 1}}, Case{grid->ZYPlane(), {1, 0, 0}},
                          Case{grid->XZPlane(), {0, 1, 0}}}) {
        EXPECT_EQ(c.Plane.normal(), c.Normal);
        EXPECT_NEAR(c.Plane.GetDistanceToPoint({5, -2, 8}), 0, 1e-5);
    }
}

TEST_F(MeasureVolumesTest, AnAxisPlaneIsDrawnWhenVisibleAndOnItsHiddenLayerOtherwise) {
    engine::Scene::current().RunUpdate();
    plane->SetVisible(true);
    EXPECT_EQ(plane->sceneObject().layer(), 0);
    plane->SetVisible(false);
    EXPECT_EQ(plane->sceneObject().layer(), plane->DefaultLayer);
    plane->SetVisible(true);
    // The test presses no key, so this update must leave the visible plane on layer 0.
    engine::Scene::current().RunUpdate();
    EXPECT_EQ(plane->sceneObject().layer(), 0) << "without Left Shift the plane keeps its layer";
}

}  // namespace
}  // namespace qzr::interaction::clipping
