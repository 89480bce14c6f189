// Walking as a user meets it in the main window: a worker dragged from the side menu's avatar list into the
// 3D view stands on the plant where it was dropped, selected and focused; the list's walk switch puts the
// camera behind it and the arrow keys walk it through the plant; the list's delete button removes it and
// the camera goes back to orbiting. Before walking, the figure's move handle drags it elsewhere on the plant.
// Without a figure, a finger dragged over the view in walk mode walks the camera through the plant, the
// joystick showing under it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QPointingDevice>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/WalkCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "tools/walking/AvatarButtonBehaviours.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarSelection.h"

namespace qzr::app {
namespace {

using math::types::Vector3;

// The model surface under a point of the view (Qt coordinates), as a click would pick it.
std::optional<Vector3> SurfaceAt(test::SampleWindowRun& run, QPoint at) {
    const double ratio = run.View().devicePixelRatioF();
    const math::types::Vector2 screen(static_cast<float>(at.x() * ratio),
                                      static_cast<float>((run.View().height() - at.y()) * ratio));
    const auto hit = interaction::SelectionController::Instance()->GetSelectedElementId(screen);
    return hit && hit->ObjectInfo.ObjectType != interaction::ObjectType::GeneralSceneObject
               ? std::optional<Vector3>(hit->Location)
               : std::nullopt;
}

TEST(WalkingUiTest, AWorkerDraggedFromTheAvatarListStandsOnThePlantAndWalkModeSteersItUntilDeleted) {
    test::SampleWindowRun run("qzr-walking-ui");
    run.WaitUntilLoaded();
    auto* avatars = core::InstanceLocator::Resolve<tools::AvatarController>();
    ASSERT_NE(avatars, nullptr);
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderAvatars");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    auto* worker = run.Window().findChild<QToolButton*>("AvatarListItem0");
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return worker->isVisible(); }));

    // A point in the right half of the view with the plant under it.
    std::optional<QPoint> target;
    std::optional<Vector3> surface;
    for (int dx = 0; dx < run.View().width() / 3 && !surface; dx += 10) {
        target = QPoint(run.View().width() / 2 + dx, run.View().height() / 2);
        surface = SurfaceAt(run, *target);
    }
    ASSERT_TRUE(surface.has_value());

    // The drag: pressed on the list's worker, moved out of it and over the view, released there.
    const QPoint start = worker->rect().center();
    const auto moveTo = [&](QPoint global) {
        QMouseEvent move(QEvent::MouseMove, QPointF(worker->mapFromGlobal(global)), QPointF(global),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(worker, &move);
        run.Frames(2);
    };
    QTest::mousePress(worker, Qt::LeftButton, {}, start);
    moveTo(worker->mapToGlobal(start + QPoint(20, 0)));
    ASSERT_TRUE(avatars->PlacementInProgress());
    const QPoint over = run.View().mapToGlobal(*target);
    moveTo(over);
    engine::SceneObject* figure = avatars->TemporaryAvatarObject();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->activeInHierarchy()) << "the figure follows the pointer";
    EXPECT_LT((figure->transform().position() - *surface).magnitude(), 0.05F)
        << figure->transform().position().ToString() << " for " << surface->ToString();
    QTest::mouseRelease(worker, Qt::LeftButton, {}, worker->mapFromGlobal(over));
    run.Frames(3);
    ASSERT_EQ(avatars->PlacedAvatars().size(), 1U);
    tools::AvatarSelection* placed = avatars->FocusedAvatar();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(&placed->sceneObject(), figure);
    EXPECT_TRUE(placed->IsSelected());
    EXPECT_LT((placed->transform().position() - *surface).magnitude(), 0.05F);

    // The move handle over the figure's head: pressed and dragged to another point of the plant, the figure
    // stands there; the camera stays where it is and the figure stays focused.
    tools::AvatarMoveButtonBehaviour* move = avatars->MoveHandle();
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return move->sceneObject().activeInHierarchy(); }));
    std::optional<QPoint> elsewhere;
    std::optional<Vector3> second;
    for (int dx = 40; dx < run.View().width() / 3 && !second; dx += 10) {
        elsewhere = QPoint(run.View().width() / 2 - dx, run.View().height() / 2);
        second = SurfaceAt(run, *elsewhere);
    }
    ASSERT_TRUE(second.has_value());
    const double ratio = run.View().devicePixelRatioF();
    const Vector3 handle = run.MainCamera().CameraComponent()->WorldToScreenPoint(move->transform().position());
    const QPoint handleAt(static_cast<int>(std::lround(handle.x / ratio)),
                          run.View().height() - static_cast<int>(std::lround(handle.y / ratio)));
    const Vector3 eye = run.MainCamera().Position();
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, handleAt);
    ASSERT_TRUE(run.RunUntil([&] { return avatars->DraggingHandle(); }));
    QTest::mouseMove(&run.View(), (handleAt + *elsewhere) / 2);
    QTest::mouseMove(&run.View(), *elsewhere);
    EXPECT_TRUE(run.RunUntil([&] { return (placed->transform().position() - *second).magnitude() < 0.05F; }))
        << placed->transform().position().ToString() << " for " << second->ToString();
    EXPECT_LT((run.MainCamera().Position() - eye).magnitude(), 1e-3F) << "the camera stands still";
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, *elsewhere);
    ASSERT_TRUE(run.RunUntil([&] { return !avatars->DraggingHandle(); }));
    EXPECT_EQ(avatars->FocusedAvatar(), placed);

    // The drag is one undo step: Ctrl+Z puts the figure back where the drag found it, Ctrl+Y moves it to
    // where it was let go again.
    run.CtrlKey(Qt::Key_Z);
    EXPECT_TRUE(run.RunUntil([&] { return (placed->transform().position() - *surface).magnitude() < 0.05F; }))
        << placed->transform().position().ToString() << " for " << surface->ToString();
    EXPECT_FALSE(avatars->DragHistory().CanUndo()) << "one drag, one step";
    run.CtrlKey(Qt::Key_Y);
    EXPECT_TRUE(run.RunUntil([&] { return (placed->transform().position() - *second).magnitude() < 0.05F; }))
        << placed->transform().position().ToString() << " for " << second->ToString();

    // The list's walk switch: the camera goes behind the figure, the arrow key walks it on.
    auto* walk = run.Window().findChild<QAbstractButton*>("WalkMode");
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return walk->isEnabled(); }));
    // On its box: the switch is as wide as the menu, its label much shorter.
    QTest::mouseClick(walk, Qt::LeftButton, {}, QPoint(8, walk->height() / 2));
    ASSERT_TRUE(run.RunUntil([&] { return run.MainCamera().IsWalkMode(); }));
    run.Frames(2);
    const Vector3 behind = placed->MovementAnchor().position() -
                           placed->MovementAnchor().forward() * placed->InitialDistanceToCamera();
    EXPECT_LT((run.MainCamera().Position() - behind).magnitude(), 0.05F);
    const Vector3 before = placed->transform().position();
    // The keys steer once the view has been clicked; the figure stays focused although the click
    // clears the selection.
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, QPoint(run.View().width() - 20, 20));
    run.Frames(3);
    EXPECT_EQ(avatars->FocusedAvatar(), placed);
    QTest::keyPress(&run.View(), Qt::Key_Up);
    EXPECT_TRUE(run.RunUntil([&] { return (placed->transform().position() - before).magnitude() > 0.5F; }));
    QTest::keyRelease(&run.View(), Qt::Key_Up);

    // Deleting the focused figure ends walking.
    auto* remove = run.Window().findChild<QAbstractButton*>("DeleteAvatar");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    run.Frames(3);
    EXPECT_TRUE(avatars->PlacedAvatars().empty());
    EXPECT_EQ(avatars->FocusedAvatar(), nullptr);
    EXPECT_FALSE(run.MainCamera().IsWalkMode());
}

TEST(WalkingUiTest, AFingerDraggedUpTheViewInWalkModeWalksTheCameraOnAtItsHeightUntilLifted) {
    test::SampleWindowRun run("qzr-walking-touch-ui");
    run.WaitUntilLoaded();
    auto* header = run.Window().findChild<QAbstractButton*>("HeaderCamera");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    auto* walk = run.WaitForVisible<QAbstractButton>("FlightMode_walk");
    ASSERT_NE(walk, nullptr);
    QTest::mouseClick(walk, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return run.MainCamera().IsWalkMode(); }));
    auto* camera =
        dynamic_cast<interaction::WalkCameraController*>(run.MainCamera().CurrentCameraController());
    ASSERT_NE(camera, nullptr);

    QPointingDevice* screen = QTest::createTouchDevice();
    const QPoint centre = run.View().rect().center();
    QTest::touchEvent(&run.View(), screen).press(0, centre);
    ASSERT_TRUE(run.RunUntil([&] { return camera->JoystickIndex() == 1; }));
    const Vector3 start = run.MainCamera().Position();
    const Vector3 forward = run.MainCamera().Forward();
    // Up the view by the joystick's radius: full speed ahead.
    const int radius = static_cast<int>(std::ceil(camera->ZoneRadius / run.View().devicePixelRatioF()));
    QTest::touchEvent(&run.View(), screen).move(0, centre - QPoint(0, radius));
    ASSERT_TRUE(run.RunUntil([&] {
        Vector3 step = run.MainCamera().Position() - start;
        step.y = 0.0F;
        return step.magnitude() > 1.0F;
    }));
    Vector3 step = run.MainCamera().Position() - start;
    EXPECT_NEAR(step.y, 0.0F, 1e-3F) << "the camera keeps its height";
    Vector3 ahead = forward;
    ahead.y = 0.0F;
    EXPECT_LT(Vector3::Angle(step, ahead), 1.0F) << step.ToString() << " along " << ahead.ToString();
    // The joystick's zone and knob show over the view while the finger steers.
    auto* joystick = run.Window().findChild<QWidget*>("WalkJoystick");
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(run.RunUntil([&] { return joystick->isVisible(); }));

    QTest::touchEvent(&run.View(), screen).release(0, centre - QPoint(0, radius));
    ASSERT_TRUE(run.RunUntil([&] { return camera->JoystickIndex() == -1; }));
    EXPECT_TRUE(run.RunUntil([&] { return !joystick->isVisible(); })) << "the joystick goes with the finger";
    const Vector3 lifted = run.MainCamera().Position();
    run.Frames(5);
    EXPECT_LT((run.MainCamera().Position() - lifted).magnitude(), 1e-4F) << "no input once the finger is up";
}

}  // namespace
}  // namespace qzr::app
