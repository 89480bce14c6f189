// VR as a user meets it: the camera group's VR button shows the plant as a side-by-side stereo pair with
// the 2D interface gone and the VR menu drawn over both eyes; Escape, or resting the gaze on the VR menu's
// exit button, leaves VR and every menu and panel that was open comes back. H picks up the stand-in hand
// controller: the mouse then points it, and its button (the left mouse button) clicks what it points at.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/picking/RaycastManager.h"
#include "tools/vr/Pointer.h"
#include "tools/vr/VrController.h"
#include "tools/vr/VrInputModule.h"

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

// Enters VR from the camera group with the mouse resting near the top of the view, and gives back where the
// mouse now has to stand for the head to look straight ahead: the view grows as the menus go, and the head
// reads the pointer from the view's bottom.
QPoint EnterVrLookingAhead(test::SampleWindowRun& run, tools::vr::VrController& vr) {
    const int x = run.View().width() / 2;
    QTest::mouseMove(&run.View(), QPoint(x, 100));
    run.Frames(2);
    const int before = run.View().height();
    Click(run, "HeaderCamera");
    Click(run, "FlightMode_vr");
    EXPECT_TRUE(run.RunUntil([&] { return vr.Enabled() && vr.CurrentPointer() != nullptr; }));
    return {x, 100 + run.View().height() - before};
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

TEST(VrUiTest, TheHandControllerPickedUpWithHPointsAtTheExitButtonAndItsButtonLeavesVr) {
    test::SampleWindowRun run("qzr-vr-hand-ui");
    run.WaitUntilLoaded();
    auto* vr =
        dynamic_cast<tools::vr::VrController*>(core::InstanceLocator::Resolve<interaction::IVrController>());
    ASSERT_NE(vr, nullptr);
    const QPoint start = EnterVrLookingAhead(run, *vr);
    ASSERT_NE(vr->CurrentPointer(), nullptr);
    const int x = start.x();
    auto* module = vr->sceneObject().GetComponent<tools::vr::VrInputModule>();
    ASSERT_NE(module, nullptr);
    run.View().setFocus();
    QTest::mouseMove(&run.View(), start);
    run.Frames(2);
    QTest::keyPress(&run.View(), Qt::Key_H);
    ASSERT_TRUE(run.RunUntil([&] { return module->UsesControllerButtons(); })) << "H picks up the hand";
    QTest::keyRelease(&run.View(), Qt::Key_H);
    const math::types::Vector3 ahead = run.MainCamera().CameraComponent()->transform().forward();

    // Down to the main menu's exit button, 68.2 degrees below the horizon at 0.2 degrees a pixel: the
    // hand turns, the head stays.
    const QPoint target = start + QPoint(0, 341);
    for (int y = start.y(); y < target.y(); y += 30) {
        QTest::mouseMove(&run.View(), QPoint(x, y));
        run.Frames(1);
    }
    QTest::mouseMove(&run.View(), target);
    ASSERT_TRUE(run.RunUntil([&] {
        return module->PointerEnter() != nullptr && module->PointerEnter()->Name == "ExitButton";
    })) << "the hand points at the exit button";
    EXPECT_LT(
        math::types::Vector3::Distance(run.MainCamera().CameraComponent()->transform().forward(), ahead),
        1e-3F)
        << "the head stays";
    EXPECT_TRUE(vr->Enabled());
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, target);
    ASSERT_TRUE(run.RunUntil([&] { return module->PressedButton() != nullptr; })) << "the button presses";
    EXPECT_TRUE(vr->Enabled()) << "only letting go clicks";
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, target);
    ASSERT_TRUE(run.RunUntil([&] { return !vr->Enabled(); })) << "the exit button was clicked";
    run.Frames(5);
    EXPECT_TRUE(Shown(run, "FlightMode_orbit")) << "the side menu is back";
}

// Resting the gaze on the plant opens the context menu there with the object's attributes beside it; gazing
// at the menu's "Menu" and then its "Info" button takes the attributes away.
TEST(VrUiTest, TheGazedObjectsAttributesShowBesideTheContextMenuUntilTheInfoButtonTakesThemAway) {
    test::SampleWindowRun run("qzr-vr-attributes-ui");
    run.WaitUntilLoaded();
    (*core::InstanceLocator::Resolve<attributes::AttributeKeyManager>())[attributes::AttributeSource::Default]
        .SetPriorityAttributes({"Tag", "Name"});
    auto* vr =
        dynamic_cast<tools::vr::VrController*>(core::InstanceLocator::Resolve<interaction::IVrController>());
    ASSERT_NE(vr, nullptr);
    QPoint at = EnterVrLookingAhead(run, *vr);
    ASSERT_NE(vr->CurrentPointer(), nullptr);
    tools::vr::VrContextMenu& menu = vr->CurrentPointer()->ContextMenu();
    // The head turns until it looks at the plant, and rests there.
    QTest::mouseMove(&run.View(), at);
    run.Frames(2);
    auto* raycasts = core::InstanceLocator::Resolve<interaction::RaycastManager>();
    ASSERT_NE(raycasts, nullptr);
    auto onPlant = [&] {
        const auto& eye = run.MainCamera().CameraComponent()->transform();
        for (const auto& hit : raycasts->Raycast(math::types::Ray(eye.position(), eye.forward()))) {
            return hit.ObjectInfo.ObjectType == interaction::ObjectType::Element ||
                   hit.ObjectInfo.ObjectType == interaction::ObjectType::MeshPart;
        }
        return false;
    };
    std::vector<QPoint> turns;
    for (int dy = -150; dy <= 150; dy += 10) {
        for (int dx = -200; dx <= 200; dx += 10) {
            turns.emplace_back(dx, dy);
        }
    }
    std::stable_sort(turns.begin(), turns.end(), [](const QPoint& a, const QPoint& b) {
        return a.manhattanLength() < b.manhattanLength();
    });
    const QPoint start = at;
    // The head settles over a few frames: the plant must stay in sight.
    auto steadyOnPlant = [&] {
        for (int i = 0; i < 4; ++i) {
            run.Frames(1);
            if (!onPlant()) {
                return false;
            }
        }
        return true;
    };
    bool found = false;
    for (const QPoint& turn : turns) {
        at = start + turn;
        QTest::mouseMove(&run.View(), at);
        if (onPlant() || (run.Frames(1), onPlant())) {
            if ((found = steadyOnPlant())) {
                break;
            }
        }
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(run.RunUntil([&] { return menu.Shown(); })) << "a dwell on the plant opens the context menu";
    ASSERT_TRUE(run.RunUntil([&] { return !menu.Attributes().Text().empty(); }));
    EXPECT_NE(menu.Attributes().Text().find(": "), std::string::npos) << menu.Attributes().Text();
    EXPECT_TRUE(menu.AttributesShown());

    // The menu stands 4.02 ahead and 0.3 below the line of sight: 4.3 degrees down, at 0.2 degrees a pixel.
    QTest::mouseMove(&run.View(), at + QPoint(0, 21));
    tools::vr::VrButton* info = nullptr;
    for (const auto& panel : vr->Canvas().Panels()) {
        if (panel->Name == "ToolsUi") {
            info = panel->FindButton("AttributesButton");
        }
    }
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return info->Active; })) << "the gazed \"Menu\" opens the radial menu";
    // "Info" stands in the ring below the middle, 0.36 of the menu's units (0.8 each) further down: 4.1
    // degrees.
    QTest::mouseMove(&run.View(), at + QPoint(0, 41));
    ASSERT_TRUE(run.RunUntil([&] { return !menu.AttributesShown(); })) << "the gazed \"Info\" hides them";
    EXPECT_TRUE(menu.Shown());
}

}  // namespace
}  // namespace qzr::app
