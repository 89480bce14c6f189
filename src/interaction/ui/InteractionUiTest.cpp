/*
 * Drives a real window with synthetic mouse and wheel events and checks how the main camera
 * answers. The test builds a scene with a tagged camera, adds the interaction to it and shows an
 * engine view whose frames it runs by hand. Each input is followed by at least one frame, so that
 * the camera has been updated before its position is read. The drag is judged against the starting
 * position, the wheel against the starting distance from the target.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "core/jobs/ExecutionController.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "interaction/InteractionRig.h"
#include "interaction/camera/MainCameraController.h"

namespace qzr::interaction {
namespace {

using math::types::Vector3;

// The window's mouse reaches the camera: a left drag orbits it round its target, the wheel zooms it.
TEST(InteractionUiTest, MouseDragOrbitsAndTheWheelZoomsTheCamera) {
    int argc = 1;
    char name[] = "qzr_interaction_ui_tests";
    char* argv[] = {name, nullptr};
    engine::EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    // Declared outside the block, so the rig is destroyed after the scene and after the clearing
    // calls at the end.
    InteractionRig rig;
    {
        engine::Scene scene;
        engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
        eye->setTag("MainCamera");
        auto* camera = eye->AddComponent<engine::Camera>();
        rig = AddInteraction(*camera);
        IMainCameraInterface& main = *rig.Camera;

        auto window = std::make_unique<QMainWindow>();
        auto* view = new engine::EngineView();
        view->setExecutor([&executor] { return &executor; });
        view->setRunning(false);
        window->setCentralWidget(view);
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Pending Qt events are handled before the frame runs, so input that was queued is there
        // for that same frame.
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                QApplication::processEvents();
                view->RunFrame();
            }
        };
        frames(2);
        main.SetupCamera(math::types::Bounds({0, 0, 0}, {10, 10, 10}));
        frames(1);
        const Vector3 target = main.Target();
        const Vector3 start = main.Position();
        const float distance = Vector3::Distance(start, target);

        const QPoint centre(view->width() / 2, view->height() / 2);
        QTest::mouseMove(view, centre);
        frames(1);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
        frames(1);
        for (int step = 1; step <= 10; ++step) {
            // Ten steps of 8 units make a drag of 80. A move event names no button of its own; the
            // held left button is given in the set of pressed buttons.
            QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(step * 8, 0)),
                             view->mapToGlobal(QPointF(centre + QPoint(step * 8, 0))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            frames(1);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre + QPoint(80, 0));
        frames(1);
        const Vector3 orbited = main.Position();
        EXPECT_GT(Vector3::Distance(start, orbited), 1.0F) << "the drag moved the camera";
        // Without a model under the pointer the orbit turns about the point at the target distance.
        EXPECT_NEAR(Vector3::Distance(orbited, main.Target()), distance, 0.05F * distance);
        // The camera must still look at its target after the orbit, so the angle between its
        // forward direction and the line to the target stays near zero.
        EXPECT_NEAR(Vector3::Angle(main.Forward(), main.Target() - orbited), 0.0F, 1.0F);

        const QPoint at = centre;
        // Qt counts wheel turns in eighths of a degree, so 120 is one 15-degree notch of an
        // ordinary wheel.
        QWheelEvent wheel(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        frames(2);
        EXPECT_LT(Vector3::Distance(main.Position(), main.Target()), distance - 0.1F)
            << "the wheel zoomed in";
        // The window owns the view, so both go here while the scene and its camera still exist.
        window.reset();
    }
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
}

}  // namespace
}  // namespace qzr::interaction
