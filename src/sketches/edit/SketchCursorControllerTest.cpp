/*
 * Drives the sketch cursor along fixed rays through a small scene and checks what it hovers, where
 * it stands, when its cursor object shows and when queued handle steps run. The fixture puts a
 * surface in front of a move handle on the z axis, so one forward ray meets both and the choice
 * between them can be seen. Rays are passed straight to ShowCursor, so neither a camera nor mouse
 * input is needed. Each test sets the create type or the handle's renderer first, calls ShowCursor
 * once per simulated frame and then reads the state which that frame left.
 */
#include "sketches/edit/SketchCursorController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "sketches/edit/SketchCursorObjects.h"
#include "sketches/modifiers/SketchItemHandles.h"

namespace qzr::sketches::edit {
namespace {

using math::types::Ray;
using math::types::Vector3;

// A surface of the model and a move handle behind it, both hit along the z axis from the origin.
class SketchCursorControllerTest : public ::testing::Test {
protected:
    // The collider keeps its default size, which the tests take as one unit centred on the object:
    // a wall at z 5 has its near face at 5 - 0.5 = 4.5.
    engine::SceneObject* Wall(const std::string& name, float z) {
        auto* object = scene.CreateObject(name);
        object->transform().setPosition({0, 0, z});
        object->AddComponent<engine::BoxCollider>();
        return object;
    }
    void SetUp() override {
        // The order of the two children matters, because SketchCursorScaler takes child 0 as the
        // frame and child 1 as the image. The counter lets a test tell a reused cursor object from
        // one that was made again.
        cursor->CreateCursorTemplate = [this](engine::SceneObject& parent) {
            ++cursorsMade;
            engine::SceneObject* made = scene.CreateObject("SketchCursor", &parent);
            scene.CreateObject("CursorRect", made);
            scene.CreateObject("CursorImage", made);
            made->AddComponent<SketchCursorColorizer>();
            return made;
        };
        raycasts.AddRaycaster(&colliders);
        handleObject->transform().setPosition({0, 0, 10});
        handleObject->AddComponent<engine::BoxCollider>();
        // The tests switch this renderer off to hide the handle while its collider stays in place,
        // so a hidden handle has to be passed over by its visibility and not for want of a hit.
        handleObject->AddComponent<engine::MeshRenderer>();
        handle = handleObject->AddComponent<modifiers::SketchItemPositioner>();
    }

    // Members are built in this order and destroyed in reverse. The raycast manager therefore
    // outlives the scene and the cursor that points to it, and the scene exists before the
    // initialisers below create objects in it.
    interaction::SceneColliderRaycaster colliders;
    interaction::RaycastManager raycasts;
    engine::Scene scene;
    engine::SceneObject* surface = Wall("Surface", 5);
    engine::SceneObject* handleObject = scene.CreateObject("Handle");
    modifiers::SketchItemPositioner* handle = nullptr;
    SketchCursorController* cursor =
        scene.CreateObject("Cursor")->AddComponent<SketchCursorController>(&raycasts, nullptr);
    const Ray forward{Vector3::zero, Vector3::forward};
    int cursorsMade = 0;
};

TEST_F(SketchCursorControllerTest, AHandleBehindASurfaceIsHoveredAndTheCursorShowsWhereItMay) {
    struct Case {
        const char* Name;
        items::SketchItemType Create;
        bool CanCreate;
        bool Dragging;
        bool HandleShown;
        bool Visible;
        bool HandleHovered;
    };
    // The cases run on one cursor without a reset, so they also cover the change from one to the
    // next: the cursor object shown in the second case must be hidden again in the third.
    const std::vector<Case> cases{
        {"no create mode and no drag: hidden", items::SketchItemType::None, true, false, true, false, true},
        {"create mode where the factory allows it", items::SketchItemType::Cube, true, false, true, true,
         true},
        {"create mode where the factory refuses", items::SketchItemType::Cube, false, false, true, false,
         true},
        // A move handle snaps only once the pointer is a centimetre away from the handle's point; this one
        // has no view to measure in.
        {"a dragged move handle that may not snap", items::SketchItemType::None, true, true, true, false,
         true},
        {"a hidden handle is not hovered", items::SketchItemType::None, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        cursor->SetCreateType(c.Create);
        // The callback refers to the current case, so it is replaced before every ShowCursor of
        // the loop.
        cursor->CanCreate = [&](items::SketchItemType, const interaction::ObjectInfo&) {
            return c.CanCreate;
        };
        cursor->CurrentPositioner = c.Dragging ? handle : nullptr;
        handleObject->GetComponent<engine::MeshRenderer>()->setEnabled(c.HandleShown);

        cursor->ShowCursor(forward);
        EXPECT_TRUE(cursor->Found());
        EXPECT_EQ(cursor->HoveredHandle() != nullptr, c.HandleHovered);
        EXPECT_EQ(cursor->CursorVisible(), c.Visible);
        // A cursor object that has not been made counts as hidden, which is how the first case
        // passes without one.
        EXPECT_EQ(cursor->CursorObject() != nullptr && cursor->CursorObject()->activeSelf(), c.Visible);
        // The cursor stands on what it hovers: the handle's face, else the surface's.
        EXPECT_NEAR(cursor->SnapPosition().z, c.HandleHovered ? 9.5F : 4.5F, 1e-4F);
        // With a hit, CursorPosition must give that hit and not its fallbacks, the floor plane or
        // the point along the ray.
        EXPECT_NEAR(cursor->CursorPosition().z, cursor->SnapPosition().z, 1e-6F);
    }
}

TEST_F(SketchCursorControllerTest, TheCursorObjectIsMadeOnceAndStandsJustOffTheSurfaceFacingAwayFromIt) {
    cursor->SetCreateType(items::SketchItemType::Cube);
    // With the handle hidden the ray stops at the surface at z 4.5; otherwise the handle at 9.5
    // would take the hover and the positions below would not hold.
    handleObject->GetComponent<engine::MeshRenderer>()->setEnabled(false);
    EXPECT_EQ(cursor->CursorObject(), nullptr) << "nothing is made before the cursor first shows";
    cursor->ShowCursor(forward);
    engine::SceneObject* made = cursor->CursorObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &cursor->sceneObject());
    ASSERT_NE(made->GetComponent<SketchCursorScaler>(), nullptr);
    // The image must be the template's second child, since that is the one the scaler resizes.
    EXPECT_EQ(made->GetComponent<SketchCursorScaler>()->ImageRect->name(), "CursorImage");
    // The surface's face towards the ray's origin is at z 4.5, its normal pointing back along the ray.
    EXPECT_NEAR(made->transform().position().z, 4.5F - 0.0001F, 1e-5F);
    // A forward z of -1 looks back to the ray's origin. The position tolerance above, 0.00001, is
    // a tenth of the 0.0001 offset, so a cursor lying exactly on the face would fail.
    EXPECT_NEAR(made->transform().forward().z, -1.0F, 1e-5F);

    // This ray starts at y 1, above the colliders, which reach up to y 0.5, and moves away from
    // them, so it hits nothing.
    const Ray up{{0, 1, 0}, Vector3::up};
    cursor->ShowCursor(up);
    EXPECT_FALSE(made->activeSelf()) << "over empty space";
    cursor->ShowCursor(forward);
    EXPECT_TRUE(made->activeSelf());
    cursor->ResetCreateCursor();
    EXPECT_FALSE(made->activeSelf());
    // Showing, hiding over empty space, showing again and resetting must all reuse the one object.
    EXPECT_EQ(cursorsMade, 1);

    // A cursor object that went is made again from the template.
    engine::DestroyImmediate(made);
    // The controller still holds a pointer to the destroyed object here, so it has to notice that
    // the object is gone before using it; the count then goes from 1 to 2.
    cursor->ShowCursor(forward);
    EXPECT_NE(cursor->CursorObject(), nullptr);
    EXPECT_EQ(cursorsMade, 2);
}

TEST_F(SketchCursorControllerTest, OverEmptySpaceTheCursorIsHiddenAndStandsAlongTheRay) {
    cursor->SetCreateType(items::SketchItemType::Cube);
    const Ray up{{0, 1, 0}, Vector3::up};
    cursor->ShowCursor(up);
    EXPECT_FALSE(cursor->Found());
    EXPECT_FALSE(cursor->CursorVisible());
    EXPECT_EQ(cursor->HoveredHandle(), nullptr);
    // Without a hit the position is worked out from the ray: start y 1 plus 3 units straight up
    // gives 4.
    const Vector3 at = cursor->CursorPosition();
    EXPECT_NEAR(at.y, 4.0F, 1e-5F) << "three units along the ray when no floor is hit";
}

TEST_F(SketchCursorControllerTest, QueuedHandleStepsRunOnceAfterTheCursorsUpdate) {
    int ran = 0;
    bool visibleWhenRun = false;
    cursor->SetCreateType(items::SketchItemType::Cube);
    // CanCreate is left unset, which allows every object, so the cube type alone makes the cursor
    // visible in this frame. The step records that visibility, which is true only if ShowCursor
    // updates the cursor before it runs the queue.
    ASSERT_TRUE(cursor->Operations().Enqueue(*handle, modifiers::ModifierOperations::Kind::Move,
                                             handle->lifetimeToken(), [&] {
                                                 ++ran;
                                                 visibleWhenRun = cursor->CursorVisible();
                                             }));
    // Same handle and same kind as the step already waiting, so it is refused. Had it been queued
    // as well, the count after the first frame would be 2.
    EXPECT_FALSE(cursor->Operations().Enqueue(*handle, modifiers::ModifierOperations::Kind::Move,
                                              handle->lifetimeToken(), [&] { ++ran; }))
        << "a step is queued once a frame";
    cursor->ShowCursor(forward);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(visibleWhenRun) << "the step sees this frame's cursor";
    // The second frame must find the queue empty; a step left in it would raise the count again.
    cursor->ShowCursor(forward);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(cursor->Operations().Empty());
}

}  // namespace
}  // namespace qzr::sketches::edit
