// VR as a user meets it: the camera group's VR button shows the plant as a side-by-side stereo pair with
// the 2D interface gone and the VR menu drawn over both eyes; Escape, or resting the gaze on the VR menu's
// exit button, leaves VR and every menu and panel that was open comes back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QTest>

#include <cstdlib>

#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/MainCameraController.h"

namespace qzr::app {
namespace {

bool Shown(test::SampleWindowRun& run, const char* name) {
    for (auto* widget : run.Window().findChildren<QWidget*>(name)) {
        if (widget->isVisible()) {
            return true;
        }
    }
    return false;
}

void Click(test::SampleWindowRun& run, const char* name) {
    auto* button = run.WaitForVisible<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    run.Frames(3);
}

// The plant's pixels (those unlike the plain background) in a column band of the picture.
int PlantPixels(const QImage& picture, int left, int width) {
    return test::SampleWindowRun::CountPixels(
        picture,
        [](const QColor& c) {
            return std::abs(c.red() - 0x31) + std::abs(c.green() - 0x4D) + std::abs(c.blue() - 0x79) > 40;
        },
        QRect(left, 0, width, picture.height()));
}

TEST(VrUiTest, TheCameraGroupEntersVrAndEscapeOrTheGazedExitButtonBringsTheTwoDInterfaceBack) {
    test::SampleWindowRun run("qzr-vr-ui");
    run.WaitUntilLoaded();
    auto* vr = core::InstanceLocator::Resolve<interaction::IVrController>();
    ASSERT_NE(vr, nullptr);
    ASSERT_TRUE(vr->Available());
    // A panel beside the view is open before VR.
    QDockWidget* attributes = nullptr;
    for (QDockWidget* dock : run.Window().findChildren<QDockWidget*>()) {
        if (attributes == nullptr && !dock->isVisible()) {
            attributes = dock;
        }
    }
    ASSERT_NE(attributes, nullptr);
    attributes->show();
    run.Frames(3);
    const QImage mono = run.ViewPicture();

    Click(run, "HeaderCamera");
    Click(run, "FlightMode_vr");
    ASSERT_TRUE(run.RunUntil([&] { return vr->Enabled() && vr->DisplayActive(); }));
    EXPECT_EQ(interaction::MainCameraController::CurrentCameraModeName(), "vr");
    run.Frames(5);
    EXPECT_FALSE(Shown(run, "FlightMode_orbit")) << "the side menu is hidden";
    EXPECT_FALSE(Shown(run, "TopCameraModes")) << "the top menu is hidden";
    EXPECT_FALSE(attributes->isVisible()) << "the docked panels are hidden";

    // The view shows the plant twice, once in each half, from eyes a few centimetres apart.
    const QImage stereo = run.ViewPicture();
    const int half = stereo.width() / 2;
    const int left = PlantPixels(stereo, 0, half);
    const int right = PlantPixels(stereo, half, stereo.width() - half);
    ASSERT_GT(left, 200);
    EXPECT_NEAR(right, left, left / 4);
    EXPECT_NE(stereo, mono);

    EXPECT_TRUE(Shown(run, "VrOverlay")) << "the VR menus are drawn over both eyes";

    run.View().setFocus();
    QTest::keyClick(&run.View(), Qt::Key_Escape);
    ASSERT_TRUE(run.RunUntil([&] { return !vr->Enabled(); }));
    run.Frames(5);
    EXPECT_TRUE(Shown(run, "FlightMode_orbit")) << "the side menu is back";

    // In again, the head turned down by the mouse to the main VR menu below the line of sight: resting
    // the gaze on its exit button leaves VR.
    const int x = run.View().width() / 2;
    QTest::mouseMove(&run.View(), QPoint(x, 100));
    run.Frames(2);
    const int before = run.View().height();
    Click(run, "FlightMode_vr");
    ASSERT_TRUE(run.RunUntil([&] { return vr->Enabled() && vr->DisplayActive(); }));
    run.Frames(3);
    // atan(1 / 0.4) = 68.2 degrees below the horizon, at 0.2 degrees a pixel; the pointer is measured from
    // the view's bottom, which moved when the menus went.
    const int target = 100 + 341 + (run.View().height() - before);
    for (int y = 100; y < target; y += 30) {
        QTest::mouseMove(&run.View(), QPoint(x, y));
        run.Frames(1);
    }
    QTest::mouseMove(&run.View(), QPoint(x, target));
    run.Frames(1);
    ASSERT_TRUE(run.RunUntil([&] { return !vr->Enabled(); })) << "the exit button was gazed at";
    run.Frames(5);
    EXPECT_NE(interaction::MainCameraController::CurrentCameraModeName(), "vr");
    EXPECT_TRUE(Shown(run, "FlightMode_orbit")) << "the side menu is back";
    EXPECT_TRUE(Shown(run, "TopCameraModes")) << "the top menu is back";
    EXPECT_TRUE(attributes->isVisible()) << "the panel open before VR is open again";
    // A single picture over the whole view again.
    EXPECT_FALSE(vr->DisplayActive());
}

}  // namespace
}  // namespace qzr::app
