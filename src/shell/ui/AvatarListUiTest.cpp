/*
 * Drives the avatar panel, the floating avatar control and the pickup blocker with synthetic mouse
 * events and checks what reaches a recording avatar controller. The three tests share no objects
 * of their own, but the instance locator is common to the process, so each one clears it first,
 * registers its own fake and takes that fake out at the end. The widgets find the fake through a
 * source that resolves it on demand. Most results are read after a host frame, because components
 * act on frames, while mouse events and store writes are checked at once.
 */
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/ModeType.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/camera/MainCameraController.h"
#include "model/files/ObjectRepository.h"
#include "shell/IAvatarController.h"
#include "shell/ui/AvatarList.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// Calls with an effect leave a count, a flag or a list entry; queries answer from fields that a
// test sets by hand. The three pointer calls share one list, so comparing it checks their order as
// well as their points.
class FakeAvatars final : public IAvatarController {
public:
    core::Event<bool>& OnFocusedAvatarChanged() override { return focusChanged; }
    bool HasFocusedAvatar() const override { return focused; }
    void DeleteFocusedAvatar() override { ++deleted; }
    void MoveFocusedAvatarToGround() override { ++grounded; }
    void SetCollisionModeActive(bool active) override { collision = active; }
    void ImportAndPickUp(const std::string& name) override { imported.push_back(name); }
    void ActivatePickup(AvatarCharacterType type) override { picked.push_back(type); }
    void OnPointerDown(const math::types::Vector2& at) override { pointer.push_back("down " + Text(at)); }
    void OnDrag(const math::types::Vector2& at) override { pointer.push_back("drag " + Text(at)); }
    void OnPointerUp(const math::types::Vector2& at) override { pointer.push_back("up " + Text(at)); }
    std::optional<math::types::Vector3> SelectedAvatarPosition() const override { return selected; }
    // The casts cut fractions off, so 149.7 becomes "149". The expected strings in the tests are
    // cut the same way, which keeps them equal on a screen whose pixel ratio is not whole.
    static std::string Text(const math::types::Vector2& at) {
        return std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
    }

    std::vector<AvatarCharacterType> picked;
    std::vector<std::string> pointer;
    std::optional<math::types::Vector3> selected;

    core::Event<bool> focusChanged;
    bool focused = false;
    bool collision = false;
    int deleted = 0;
    int grounded = 0;
    std::vector<std::string> imported;
};

// The avatar controller the test registered, as the shell's installer hands it to the panel.
AvatarSource Registered() {
    // Resolving happens when the source is called, not when it is made. A panel built before the
    // registration can therefore still find the controller later, which the first test relies on.
    return [] { return core::InstanceLocator::Resolve<IAvatarController>(); };
}

// Builds the panel before a controller exists, then registers one and checks that focus, buttons
// and switches connect to it without rebuilding the panel.
TEST(AvatarListUiTest, TheFocusedAvatarEnablesItsButtonsAndTheWalkSwitchFollowsTheFlightMode) {
    ShellHost host(600, 600);
    // The locator outlives a test, so a controller left in it would be found by this panel during
    // the frames that are meant to run without one.
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
    auto avatars = std::make_shared<FakeAvatars>();
    auto* side = new QWidget(host.canvas);
    new QVBoxLayout(side);
    side->setGeometry(0, 0, 300, 500);
    side->show();
    auto* panel = engine::SceneObject::Create("Avatars", nullptr)
                      ->AddComponent<AvatarListController>(side, Registered(), host.Store());
    // No package is open: its object list cannot be read, so the panel shows no custom rows.
    engine::SceneObject::Create("Objects", nullptr)->AddComponent<model::ObjectRepository>(nullptr, nullptr);
    // No controller is registered during these frames: the panel has to come up and draw with its
    // source finding nothing.
    host.Frames(2);
    EXPECT_FALSE(panel->CustomListItemParent->isVisible());
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), side->geometry()));

    // From here the source finds the fake. The frame that follows gives the panel the chance to
    // pick it up; with no focus yet, the walk switch and the delete button must stay disabled.
    core::InstanceLocator::RegisterInstance<IAvatarController>(avatars, true);
    host.Frame();
    EXPECT_FALSE(panel->WalkModeToggle->Interactable());
    EXPECT_FALSE(panel->DeleteButton->isEnabled());
    // The flag is set before the event is raised, so that the event's argument and
    // HasFocusedAvatar give the same answer to a handler that asks for either.
    avatars->focused = true;
    avatars->focusChanged.Invoke(true);
    EXPECT_TRUE(panel->WalkModeToggle->Interactable());
    QTest::mouseClick(panel->DeleteButton, Qt::LeftButton);
    QTest::mouseClick(panel->MoveToGroundButton, Qt::LeftButton);
    EXPECT_EQ(avatars->deleted, 1);
    EXPECT_EQ(avatars->grounded, 1);
    panel->CollisionModeToggle->SetIsOn(true);
    EXPECT_TRUE(avatars->collision);

    // The walk switch writes "walk"; walk mode set elsewhere turns the switch on without writing again.
    panel->WalkModeToggle->SetIsOn(true);
    EXPECT_EQ(host.guiState.GetValue<std::string>(core::ConfigKey::FlightMode), "walk");
    // Any value other than "walk" has to turn the switch off, so that the next write shows it
    // being turned on from the store and not still on from before.
    host.guiState.Set(core::ConfigKey::FlightMode, core::Value(std::string("orbit")));
    EXPECT_FALSE(panel->WalkModeToggle->IsOn());
    host.guiState.Set(core::ConfigKey::FlightMode, core::Value(std::string("walk")));
    EXPECT_TRUE(panel->WalkModeToggle->IsOn());
    // Has to come before `avatars` goes out of scope with the test, as later tests use the same
    // locator.
    core::InstanceLocator::UnregisterInstance<IAvatarController>(avatars.get());
}

TEST(AvatarListUiTest, ABuiltInEntryIsDraggedIntoTheViewAndTheSelectedAvatarsControlFollowsIt) {
    ShellHost host(600, 600);
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
    auto avatars = std::make_shared<FakeAvatars>();
    core::InstanceLocator::RegisterInstance<IAvatarController>(avatars, true);
    auto* side = new QWidget(host.canvas);
    new QVBoxLayout(side);
    side->setGeometry(0, 0, 300, 560);
    side->show();
    auto* panel = engine::SceneObject::Create("Avatars", nullptr)
                      ->AddComponent<AvatarListController>(side, Registered(), host.Store());
    host.Frames(2);
    ASSERT_EQ(panel->BuiltInItems().size(), 18U);
    AvatarListItem* forklift = nullptr;
    for (const auto& item : panel->BuiltInItems()) {
        // Keeps the earlier find when an entry does not match, so the pointer stays null only if
        // no entry is a forklift; the assertion after the loop stops the test before it is used.
        forklift = item->Id == AvatarCharacterType::Forklift ? item.data() : forklift;
    }
    ASSERT_NE(forklift, nullptr);
    EXPECT_EQ(forklift->Toggle->text(), "Forklift");
    ASSERT_TRUE(forklift->Toggle->isVisible());

    // A drag from the entry picks the forklift up and hands the pointer on until it is put down.
    QWidget* toggle = forklift->Toggle;
    const QPoint start = toggle->rect().center();
    // The pointer reaches the controller as the 3D view's pixel (under the canvas), from its bottom left.
    const auto view = [&](QPoint local) {
        // The toggle sits inside the side panel, so its local point goes through global
        // coordinates to reach the canvas.
        const QPoint c = host.canvas->mapFromGlobal(toggle->mapToGlobal(local));
        const double ratio = host.canvas->devicePixelRatioF();
        // Turns a top-left widget point into a bottom-left device pixel. On a canvas 600 high with
        // a ratio of 2, the canvas point (40, 100) gives "80,1000": 40 * 2 and (600 - 100) * 2.
        return std::to_string(static_cast<int>(c.x() * ratio)) + "," +
               std::to_string(static_cast<int>((host.canvas->height() - c.y()) * ratio));
    };
    QTest::mousePress(toggle, Qt::LeftButton, {}, start);
    // A move event names no causing button, but lists the left one as held, which is what makes it
    // a drag. The step of 30 pixels is far enough for the entry to take it as one.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 0)),
                     QPointF(toggle->mapToGlobal(start + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the release that follows cannot overtake the move.
    QApplication::sendEvent(toggle, &move);
    QTest::mouseRelease(toggle, Qt::LeftButton, {}, start + QPoint(30, 0));
    EXPECT_EQ(avatars->picked, std::vector<AvatarCharacterType>{AvatarCharacterType::Forklift});
    // The "down" call carries the point of the press, not that of the move, although the pickup
    // starts only with the move: the entry has to remember where it was pressed.
    EXPECT_EQ(avatars->pointer,
              (std::vector<std::string>{"down " + view(start), "drag " + view(start + QPoint(30, 0)),
                                        "up " + view(start + QPoint(30, 0))}));
    // A click without a drag picks nothing up; the controller's release switches the toggle off quietly.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, start);
    // The one pickup counted here is still the drag's. The click does check the toggle, which
    // gives ReleaseToggle something to switch off.
    EXPECT_EQ(avatars->picked.size(), 1U);
    EXPECT_TRUE(forklift->Toggle->isChecked());
    forklift->ReleaseToggle();
    EXPECT_FALSE(forklift->Toggle->isChecked());

    // The avatar control: hidden without a selected avatar and without the main camera.
    auto* blind = engine::SceneObject::Create("AvatarControl", nullptr)
                      ->AddComponent<AvatarControl>(host.canvas, nullptr, Registered(), host.Store());
    host.Frame();
    EXPECT_FALSE(blind->Container->isVisible());
    // Now an avatar is selected, so the missing camera is the one reason left for the control to
    // stay hidden.
    avatars->selected = math::types::Vector3(0, 0, 10);
    host.Frame();
    EXPECT_FALSE(blind->Container->isVisible()) << "no main camera";
    // Removes the control without a camera, so that the next one is tested alone on the canvas.
    engine::Destroy(&blind->sceneObject());
    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    auto* main = eye->AddComponent<interaction::MainCameraController>(
        engine::SceneObject::Create("CameraTarget"), interaction::RegisteredLoadedModelServices());
    auto* control = engine::SceneObject::Create("AvatarControl", nullptr)
                        ->AddComponent<AvatarControl>(host.canvas, main, Registered(), host.Store());
    host.Frames(2);
    EXPECT_TRUE(control->Container->isVisible()) << "an avatar straight ahead";
    const math::types::Vector2 pixel = main->GetScreenPosition({0, 0, 10});
    // GetScreenPosition answers in device pixels and widget geometry is in logical ones: at a
    // ratio of 2, pixel 600 belongs to x 300. The tolerance of 2 takes up the rounding of the
    // widget's position and centre.
    EXPECT_NEAR(control->Container->geometry().center().x(), pixel.x / host.canvas->devicePixelRatioF(), 2);
    host.guiState.Set(core::ConfigKey::Mode, core::ModeType::SorviPidMode);
    // The control decides on its visibility once per frame, so a changed mode or selection shows
    // only after the next one.
    host.Frame();
    EXPECT_FALSE(control->Container->isVisible()) << "not over a sheet";
    host.guiState.Set(core::ConfigKey::Mode, core::ModeType::Default3DViewer);
    host.Frame();
    EXPECT_TRUE(control->Container->isVisible());
    avatars->selected.reset();
    host.Frame();
    EXPECT_FALSE(control->Container->isVisible()) << "no avatar selected";
    core::InstanceLocator::UnregisterInstance<IAvatarController>(avatars.get());
}

TEST(AvatarListUiTest, AnImportedObjectFollowsThePointerOverTheBlockerUntilItIsLetGo) {
    ShellHost host(600, 600);
    core::InstanceLocator::ClearAll();
    auto avatars = std::make_shared<FakeAvatars>();
    core::InstanceLocator::RegisterInstance<IAvatarController>(avatars, true);
    // Uses the controller registered at the time of the call, so the registration above has to
    // come first.
    FollowPointerWithPickup();
    host.Frame();
    QWidget* blocker = nullptr;
    for (QWidget* child : host.canvas->findChildren<QWidget*>()) {
        // The blocker has no name to search for; it is recognised as a visible widget covering the
        // whole canvas. If several match, the last one found is taken.
        blocker = child->geometry() == host.canvas->rect() && child->isVisible() ? child : blocker;
    }
    ASSERT_NE(blocker, nullptr);
    // Height and ratio are copied while the blocker is up, because `at` is still called after the
    // release has dismissed it.
    const int height = blocker->height();
    const double ratio = blocker->devicePixelRatioF();
    // Same conversion as for the 3D view: with a height of 600 and a ratio of 1, the point (150,
    // 220) becomes "150,380".
    const auto at = [&](int x, int y) {
        return std::to_string(static_cast<int>(x * ratio)) + "," +
               std::to_string(static_cast<int>((height - y) * ratio));
    };
    QTest::mousePress(blocker, Qt::LeftButton, {}, QPoint(100, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 220), QPointF(blocker->mapToGlobal(QPoint(150, 220))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(blocker, &move);
    QTest::mouseRelease(blocker, Qt::LeftButton, {}, QPoint(150, 220));
    EXPECT_EQ(avatars->pointer, (std::vector<std::string>{"down " + at(100, 200), "drag " + at(150, 220),
                                                          "up " + at(150, 220)}));
    host.Frames(2);
    EXPECT_FALSE(blocker->isVisible()) << "the blocker goes with the release";
    core::InstanceLocator::UnregisterInstance<IAvatarController>(avatars.get());
}

}  // namespace
}  // namespace qzr::shell
