#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/CameraZoomer.h"
#include "interaction/camera/ExactFitter.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/OrbitCameraController.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction {
namespace {

using core::ConfigKey;
using math::types::Bounds;
using math::types::Quaternion;
using math::types::Vector2;
using math::types::Vector3;
using Mode = Gesture::MoveMode;

class CameraControllersTest : public testing::InteractionTest {
protected:
    CameraController& Current() { return *Main().CurrentCameraController(); }
    Gesture Wheel(float zoom, bool slow = false) {
        return Gesture(0, 0, zoom, {400, 300}, {}, {}, Mode::None, true, slow);
    }
    // Looks along +z from the origin at a target 10 units ahead.
    void Home() {
        Main().SetPosition(Vector3::zero);
        Main().SetRotation(Quaternion::identity);
        Main().SetTarget({0, 0, 10});
    }
};

TEST_F(CameraControllersTest, TheVrCameraLeavesAVrControllerAloneThatWentBeforeTheScene) {
    // The service locator may let the VR controller go before the scene's components are torn down; the
    // VR camera (bound to the main camera) must not call it then.
    auto vr = std::make_shared<NoHeadsetVrController>();
    core::InstanceLocator::RegisterInstance<IVrController>(std::static_pointer_cast<IVrController>(vr), true);
    Frame();
    core::InstanceLocator::UnregisterInstance<IVrController>(vr.get());
    vr.reset();
    Frame();
    EXPECT_EQ(core::InstanceLocator::Resolve<IVrController>(), nullptr);
    // The scene is torn down after this body: a call into the freed controller is a sanitizer report.
}

TEST_F(CameraControllersTest, SmallPoseChangesAreNoMovementAndTheCameraRestsAfterAThirdOfASecond) {
    int changes = 0;
    Main().OnCameraChanged().Subscribe([&] { ++changes; });
    Frame(1.0);
    EXPECT_TRUE(Main().CameraIsIdle());
    Main().SetPosition(Main().Position() + Vector3(0.005F, 0, 0));
    Frame();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(Main().CameraMoved());
    Main().SetPosition(Main().Position() + Vector3(0.5F, 0, 0));
    Frame();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Main().CameraMoved());
    EXPECT_FALSE(Main().CameraIsIdle());
    Frame(0.2);
    EXPECT_FALSE(Main().CameraIsIdle());
    Frame(0.2);
    EXPECT_TRUE(Main().CameraIsIdle());
}

TEST_F(CameraControllersTest, HoldsOnTheCameraLockStopGesturesUntilAllAreReleased) {
    Home();
    auto first = Main().HaltCameraMovement();
    auto second = Main().HaltCameraMovement();
    input.MoveMouse({400, 300});
    input.Scroll({0, 4});
    Frame();
    EXPECT_TRUE(Main().Position() == Vector3::zero);
    first->Release();
    first->Release();  // a second release does nothing
    EXPECT_TRUE(Main().CameraLocked());
    second.reset();  // a destroyed handle gives its hold back
    EXPECT_FALSE(Main().CameraLocked());
    input.Scroll({0, 4});
    Frame();
    EXPECT_GT(Main().Position().z, 0.0F);
}

TEST_F(CameraControllersTest, TwoDimensionalModesHaltTheCameraOnce) {
    guiState.Set(ConfigKey::Mode, core::ModeType::DocumentMode);
    EXPECT_TRUE(Main().CameraLocked());
    guiState.Set(ConfigKey::Mode, core::ModeType::SorviPidMode);
    guiState.Set(ConfigKey::Mode, core::ModeType::Default3DViewer);
    EXPECT_FALSE(Main().CameraLocked());
}

TEST_F(CameraControllersTest, ANearClipPlaneBelowATenthComesBackAsATenthOneFrameLater) {
    const float before = Main().NearClipPlane();
    guiState.Set(ConfigKey::NearClipPlane, 0.05F);
    EXPECT_FLOAT_EQ(Main().NearClipPlane(), before);
    Frame();
    EXPECT_FLOAT_EQ(Main().NearClipPlane(), 0.1F);
    guiState.Set(ConfigKey::CameraMode, std::string("orthographic"));
    EXPECT_TRUE(camera->orthographic());
}

TEST_F(CameraControllersTest, CameraModesByNameIgnoringCaseAndVrWithoutAHeadsetReturns) {
    qzr::testing::ScopedLogCapture log;
    Main().ChangeCamera("FREEFLIGHT");
    EXPECT_EQ(Current().Name(), "FreeFlight");
    EXPECT_EQ(MainCameraController::PreviousCameraModeName(), "orbit");
    Main().ChangeCamera("freeflight");
    EXPECT_EQ(MainCameraController::PreviousCameraModeName(), "orbit");
    Main().ChangeCamera("teleport");
    EXPECT_TRUE(log->Contains("Can't find Camera-Type with Name 'teleport'"));
    EXPECT_EQ(Current().Name(), "FreeFlight");
    guiState.Set(ConfigKey::FlightMode, std::string("vr"));
    EXPECT_EQ(Current().Name(), "FreeFlight");
    EXPECT_EQ(guiState.GetValue<std::string>(ConfigKey::FlightMode), "FreeFlight");
}

TEST_F(CameraControllersTest, WalkingKeepsTheHeightTurnsAboutWorldUpAndLiftsWithPageUp) {
    Main().ChangeCamera("walk");
    ASSERT_EQ(Current().Name(), "walk");
    EXPECT_EQ(MainCameraController::PreviousCameraModeName(), "orbit");
    GestureController::SetIsKeyboardNavigationAllowed(true);
    // Looking down at 45 degrees, a second forward moves 5 units over the ground and none down.
    Main().SetPosition({0, 2, 0});
    Main().SetRotation(Quaternion::Euler(45, 0, 0));
    input.SetAxis("Vertical", 1.0F);
    Frame(1.0);
    input.SetAxis("Vertical", 0.0F);
    EXPECT_NEAR(Main().Position().y, 2.0F, 1e-3F);
    EXPECT_NEAR(Main().Position().z, 5.0F * std::cos(45.0F * 3.14159265F / 180.0F), 1e-2F);
    // A full turn input for half a second turns the view 30 degrees about world up, the tilt kept.
    input.SetAxis("Horizontal", 1.0F);
    Frame(0.5);
    input.SetAxis("Horizontal", 0.0F);
    EXPECT_NEAR(Main().Rotation().eulerAngles().y, 30.0F, 0.1F);
    EXPECT_NEAR(Main().Rotation().eulerAngles().x, 45.0F, 0.1F);
    const float height = Main().Position().y;
    input.PressKey(engine::KeyCode::PageUp);
    Frame(1.0);
    input.ReleaseKey(engine::KeyCode::PageUp);
    EXPECT_GT(Main().Position().y, height + 3.0F) << "five units a second along the view's up";
    // Mouse look does nothing while walking.
    const Quaternion before = Main().Rotation();
    Current().HandleMouseLook(Gesture(30, 30, 0, {400, 300}, {}, {}, Mode::Rotate, true, false));
    EXPECT_LT(Quaternion::Angle(before, Main().Rotation()), 1e-3F);
}

TEST_F(CameraControllersTest, SetupCameraPutsTheHomeViewAtMost1000BeyondTheMaximumCorner) {
    Main().SetupCamera(Bounds(
        {0, 0, 0}, {2 * 3000 / std::sqrt(3.0F), 2 * 3000 / std::sqrt(3.0F), 2 * 3000 / std::sqrt(3.0F)}));
    EXPECT_NEAR(Main().Position().magnitude(), 4000.0F, 0.5F);
    EXPECT_NEAR(Vector3::Angle(Main().Forward(), -Main().Position()), 0.0F, 0.1F);
    Main().SetupCamera(Bounds({5, 6, 7}, Vector3::zero));
    EXPECT_TRUE(Main().Position() == Vector3(5, 6, 7));
    EXPECT_TRUE(Main().Target() == Vector3(5, 6, 7));
}

// A flat site's corner lies almost level with its centre: the home view is raised to look down at the
// least elevation, at the same distance and from the same compass direction.
TEST_F(CameraControllersTest, AFlatSitesHomeViewLooksDownAtTheLeastElevation) {
    const Bounds flat({0, 0, 0}, {2000, 20, 1000});
    Main().SetupCamera(flat);
    const Vector3 out = Main().Position() - flat.center;
    const float reach = Vector3::Distance(flat.max(), flat.center);
    EXPECT_NEAR(out.magnitude(), reach + 1000.0F, 0.5F);
    EXPECT_NEAR(std::asin(out.y / out.magnitude()) * 180.0F / std::numbers::pi_v<float>,
                MainCameraController::MinimumHomeElevation, 0.05F);
    EXPECT_NEAR(std::atan2(out.z, out.x), std::atan2(500.0F, 1000.0F), 1e-3F) << "the corner's side";
    EXPECT_NEAR(Vector3::Angle(Main().Forward(), -out), 0.0F, 0.1F);
}

TEST_F(CameraControllersTest, WheelZoomStepsGrowWithTheDistanceToTheSurface) {
    UseRaycaster();
    struct Case {
        float surface;
        bool slow;
        float step;
    };
    const Case cases[] = {{10, false, 0.664F}, {400, false, 19.933F}, {1, false, 0.2F},
                          {10, true, 0.0997F}, {400, true, 2.99F},    {1, true, 0.03F}};
    for (const Case& c : cases) {
        Home();
        raycaster.depth = c.surface + camera->nearClipPlane();  // rays start on the near plane
        Current().Move(Wheel(1.0F, c.slow));
        EXPECT_NEAR(Main().Position().z, c.step, 0.002F) << c.surface << (c.slow ? " slow" : "");
    }
}

// Notches that arrive within one frame zoom as far as the same notches one frame each, so a zoom does
// not depend on the frame rate; a part of a notch (a touchpad, a pinch) is a part of a step.
TEST_F(CameraControllersTest, WheelNotchesOfOneFrameEachTakeTheirOwnStep) {
    // A wall 400 ahead.
    UseRaycaster();
    raycaster.depth = 400.0F + camera->nearClipPlane();
    for (const float notches : {25.0F, -6.0F, 2.5F}) {
        SCOPED_TRACE(notches);
        Home();
        Main().SetTarget({0, 0, 400});
        Current().Move(Wheel(notches));
        const Vector3 together = Main().Position();
        Home();
        Main().SetTarget({0, 0, 400});
        float left = std::abs(notches);
        while (left > 0.0F) {
            const float part = std::min(left, 1.0F);
            Current().Move(Wheel(notches < 0 ? -part : part));
            left -= part;
        }
        EXPECT_NEAR(together.z, Main().Position().z, 0.01F);
        // A whole notch is a whole step of the lone notch: 25 notches go far beyond one clamped step.
        if (notches == 25.0F) {
            EXPECT_GT(together.z, 5 * 19.9F);
        }
    }
}

TEST_F(CameraControllersTest, ZoomLimits) {
    // Over empty space with the target 1 ahead, the step starts from the base distance 2.5.
    Home();
    Main().SetTarget({0, 0, 1});
    Current().Move(Wheel(1.0F));
    EXPECT_NEAR(Main().Position().z, 2.5F * 19.8F / 74.5F, 1e-4F);
    // The target never comes nearer than 0.5 along the zoom ray.
    EXPECT_NEAR(Main().Target().z - Main().Position().z, 0.5F, 1e-4F);
    // Zooming out beyond 0.9 of the far plane at the zoomer's creation stops at that distance.
    ASSERT_NEAR(Current().Zoomer().MaxZoomDistance(), 0.9F * camera->farClipPlane(), 1e-3F);
    const float limit = Current().Zoomer().MaxZoomDistance();
    Home();
    Main().SetPosition({0, 0, -(limit - 10)});
    Main().SetTarget(Vector3::zero);
    Current().Move(Wheel(-1.0F));
    EXPECT_NEAR(Main().Position().z, -limit, 0.01F);
    // In orthographic projection the wheel changes the size, not the position.
    Home();
    guiState.Set(ConfigKey::CameraMode, std::string("orthographic"));
    const float size = Main().OrthographicSize();
    Current().Move(Wheel(1.0F));
    EXPECT_FLOAT_EQ(Main().OrthographicSize(), size - 0.5F);
    EXPECT_TRUE(Main().Position() == Vector3::zero);
}

TEST_F(CameraControllersTest, RotationTurnsAboutThePickedPointOrAboutTheCameraWithCtrl) {
    UseRaycaster();
    raycaster.depth = 20;
    Home();
    Current().Move(Gesture(50, 0, 0, {}, {}, {400, 300}, Mode::Rotate, true, false));
    EXPECT_NEAR(Vector3::Distance(Main().Position(), {0, 0, 20}), 20.0F, 1e-3F);
    EXPECT_NEAR(Vector3::Angle(Main().Forward(), Vector3::forward), 20.0F, 0.01F);
    EXPECT_TRUE(Main().Target() == Vector3(0, 0, 20));
    // With Ctrl the camera turns in place and the target stays.
    Current().Move(Gesture(0, 0, 0, {}, {}, {}, Mode::None, true, false));
    Home();
    input.PressKey(engine::KeyCode::LeftControl);
    Frame();
    Current().Move(Gesture(25, 0, 0, {}, {}, {400, 300}, Mode::Rotate, true, false));
    EXPECT_TRUE(Main().Position() == Vector3::zero);
    EXPECT_NEAR(Vector3::Angle(Main().Forward(), Vector3::forward), 10.0F, 0.01F);
    EXPECT_TRUE(Main().Target() == Vector3(0, 0, 10));
}

TEST_F(CameraControllersTest, PanKeepsThePointUnderThePointer) {
    Home();  // no raycaster: the point at the target distance is grabbed
    Current().Move(Gesture(0, 0, 0, {}, {400, 300}, {}, Mode::Pan, true, false));
    Current().Move(Gesture(0, 0, 0, {}, {450, 300}, {}, Mode::Pan, true, false));
    // The grabbed point lies 10 along the pointer's ray, which starts on the near plane.
    const Vector3 grabbed = camera->ScreenToWorldPoint({450, 300, 10});
    EXPECT_NEAR(grabbed.x, 0.0F, 0.01F);
    EXPECT_NEAR(grabbed.z, 10.0F + camera->nearClipPlane(), 0.05F);
    EXPECT_LT(Main().Position().x, 0.0F);
}

TEST_F(CameraControllersTest, FreeFlightTurnsThreeDegreesForTenUnitsAndIgnoresPans) {
    Main().ChangeCamera("FreeFlight");
    Home();
    Current().Move(Gesture(0, 0, 0, {}, {400, 300}, {}, Mode::Pan, true, false));
    EXPECT_TRUE(Main().Position() == Vector3::zero);
    Current().Move(Gesture(10, 0, 0, {}, {}, {}, Mode::Rotate, true, false));
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Main().Forward(), Vector3::up), 3.0F, 1e-3F);
}

TEST_F(CameraControllersTest, FittingFillsTheViewWithTheBoxWithoutTurning) {
    Home();
    const Quaternion rotation = Main().Rotation();
    const Bounds box({10, 2, 50}, {4, 2, 3});
    rig.Fitting->Fit(box, false);
    EXPECT_TRUE(Quaternion::Angle(rotation, Main().Rotation()) < 0.01F);
    const math::types::Rect r = WorldToScreenBounds(*camera, box);
    EXPECT_GE(r.x, -1.0F);
    EXPECT_GE(r.y, -1.0F);
    EXPECT_LE(r.x + r.width, 801.0F);
    EXPECT_LE(r.y + r.height, 601.0F);
    // Centred, and touching the screen on one pair of sides.
    EXPECT_NEAR(r.x + r.width / 2, 400.0F, 2.0F);
    EXPECT_NEAR(r.y + r.height / 2, 300.0F, 2.0F);
    EXPECT_TRUE(std::abs(r.width - 800.0F) < 3.0F || std::abs(r.height - 600.0F) < 3.0F);
    EXPECT_TRUE(Main().Target() == box.center);
    EXPECT_LE(rig.Fitting->LastPassCount(), CameraFittingController::MaxPasses);
}

// Flat plants seen almost edge-on, from the home view the viewer opens them with: after centring, their
// top and bottom margins are equal, and the far top corner must not lead the zoom past the near corners;
// nor may the zoom stop short of the edge that the box reaches first, leaving corners off the screen.
TEST_F(CameraControllersTest, FittingAFlatModelSeenEdgeOnHoldsForEveryWindowShape) {
    const struct {
        const char* name;
        Bounds box;
    } plants[] = {
        {"demo sites", Bounds({1322.0F, 11.0547752F, 1342.5F}, {2648.0F, 22.1095504F, 2685.30004F})},
        {"50 000 objects", Bounds({307.0F, 11.0547752F, 277.5F}, {618.0F, 22.1095504F, 555.3F})}};
    const struct {
        int width;
        int height;
    } windows[] = {{1280, 720}, {1600, 900}, {640, 360},   {1920, 1080}, {1280, 710},  {1280, 730},
                   {1281, 720}, {800, 600},  {1000, 1000}, {720, 1280},  {2560, 1080}, {1920, 1200}};
    for (const auto& [name, plant] : plants) {
        for (const auto& window : windows) {
            SCOPED_TRACE(std::string(name) + " in " + std::to_string(window.width) + "x" +
                         std::to_string(window.height));
            engine::Screen::SetSize(window.width, window.height);
            camera->setFarClipPlane(10000.0F);
            Main().SetupCamera(plant);
            const Quaternion rotation = Main().Rotation();
            rig.Fitting->Fit(plant, false);
            EXPECT_TRUE(Quaternion::Angle(rotation, Main().Rotation()) < 0.01F);
            const auto w = static_cast<float>(window.width);
            const auto h = static_cast<float>(window.height);
            for (const Vector3& corner : ExactFitter::Corners(plant)) {
                EXPECT_GT(Vector3::Dot(corner - Main().Position(), Main().Forward()),
                          camera->nearClipPlane());
                const Vector3 p = camera->WorldToScreenPoint(corner);
                EXPECT_TRUE(p.x >= -1.0F && p.x <= w + 1.0F && p.y >= -1.0F && p.y <= h + 1.0F)
                    << "corner " << corner.x << ", " << corner.y << ", " << corner.z << " shows at " << p.x
                    << ", " << p.y;
            }
            const math::types::Rect r = WorldToScreenBounds(*camera, plant);
            // The nearest corner is close to the camera and reacts strongly to each centring step, so the
            // sixteen steps end within a few pixels of the centre.
            EXPECT_NEAR(r.x + r.width / 2, w / 2, 0.01F * w);
            EXPECT_NEAR(r.y + r.height / 2, h / 2, 0.01F * h);
            EXPECT_TRUE(std::abs(r.width - w) < 0.02F * w || std::abs(r.height - h) < 0.02F * h)
                << r.width << " x " << r.height;
        }
    }
}

TEST_F(CameraControllersTest, FitToObjectCenterAndBoxesWithoutBoundsAreSkipped) {
    Home();
    const Bounds box({0, 0, 30}, {2, 2, 2});
    rig.Fitting->FitObjects(std::vector<Bounds>{Bounds(), box}, true);
    EXPECT_TRUE(Main().Target() == box.center);
    EXPECT_NEAR(Main().Position().x, 0.0F, 1e-3F);
    EXPECT_LT(Main().Position().z, 30.0F);
    const Vector3 before = Main().Position();
    rig.Fitting->MoveToSelection();  // no selection: the camera stays
    EXPECT_TRUE(Main().Position() == before);
}

}  // namespace
}  // namespace qzr::interaction
