#include "tools/walking/AvatarDragHistory.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace qzr::tools {
namespace {

using math::types::Quaternion;
using math::types::Vector3;

// Drags `figure` to `to` (turned by `degrees` about up) and records it as a finished handle drag.
void Drag(AvatarDragHistory& history, engine::SceneObject& figure, const Vector3& to, float degrees = 0.0F) {
    const AvatarDragHistory::Pose before = AvatarDragHistory::PoseOf(figure);
    figure.transform().SetPositionAndRotation(to, Quaternion::Euler(0.0F, degrees, 0.0F));
    history.Record(figure, before, AvatarDragHistory::PoseOf(figure));
}

float Distance(const engine::SceneObject& figure, const Vector3& to) {
    return (figure.transform().position() - to).magnitude();
}

// Each drag is one step, undone and redone in order; a new drag forgets what was undone; a drag that left
// the figure where it was is no step; a deleted figure's steps are skipped.
TEST(AvatarDragHistory, EachDragIsOneStepThatPutsTheFigureBackAndMovesItAgain) {
    engine::Scene scene;
    engine::SceneObject* worker = scene.CreateObject("Worker");
    engine::SceneObject* truck = scene.CreateObject("Truck");
    AvatarDragHistory history;
    EXPECT_FALSE(history.CanUndo());

    Drag(history, *worker, {1, 0, 0});
    Drag(history, *worker, {1, 0, 0}, 90.0F);  // turned only
    Drag(history, *truck, {0, 0, 5});
    Drag(history, *truck, {0, 0, 5});  // let go where it was: no step
    history.Undo();
    EXPECT_LT(Distance(*truck, {0, 0, 0}), 1e-5F);
    history.Undo();
    EXPECT_LT(Quaternion::Angle(worker->transform().rotation(), Quaternion::identity), 0.01F);
    EXPECT_LT(Distance(*worker, {1, 0, 0}), 1e-5F);
    history.Redo();
    EXPECT_LT(Quaternion::Angle(worker->transform().rotation(), Quaternion::Euler(0, 90, 0)), 0.01F);
    EXPECT_TRUE(history.CanRedo());

    // A new drag after undoing: the truck's undone step is gone.
    Drag(history, *worker, {2, 0, 0});
    EXPECT_FALSE(history.CanRedo());
    history.Undo();
    history.Undo();
    history.Undo();
    EXPECT_LT(Distance(*worker, {0, 0, 0}), 1e-5F);
    EXPECT_FALSE(history.CanUndo());

    // The deleted truck's step is skipped: redo moves the worker, then there is nothing left for the truck.
    Drag(history, *truck, {0, 0, 7});
    history.Undo();
    scene.DestroyImmediate(truck);
    EXPECT_FALSE(history.CanRedo());
    history.Redo();
    EXPECT_LT(Distance(*worker, {0, 0, 0}), 1e-5F) << "the worker's steps were forgotten by the new drag";
}

}  // namespace
}  // namespace qzr::tools
