/*
 * Tests the hotkey controller through simulated key presses and frames, and the double click that
 * centres the camera. A binding takes part only after the frame that follows its registration, so
 * the tests run `Frame` between Register and `Tap`. The callbacks write to local counters and
 * strings, which show what fired and how often.
 */
#include "interaction/input/HotkeyController.h"

#include <gtest/gtest.h>

#include "interaction/InteractionTestSupport.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/DoubleClickController.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction {
namespace {

using engine::KeyCode;

class HotkeyControllerTest : public testing::InteractionTest {
protected:
    HotkeyController& Hotkeys() { return *rig.Hotkeys; }
    // The frame belongs to the tap: the controller looks for keys that went down in the current
    // frame, so without it nothing would fire.
    void Tap(KeyCode key) {
        input.TapKey(key);
        Frame();
    }
};

TEST_F(HotkeyControllerTest, TheLatestBindingOfAKeyWinsAndItsOwnerRemovesExactlyIt) {
    std::vector<std::string> fired;
    auto vr = Hotkeys().Register([&] { fired.push_back("vr"); }, KeyCode::Escape);
    // Makes the first binding active. Without this frame the second would not see it and would get
    // the same priority.
    Frame();
    auto sphere = Hotkeys().Register([&] { fired.push_back("sphere"); }, KeyCode::Escape);
    Frame();
    // Above the VR's, which is above the 3D view's own Escape (it clears the selection).
    EXPECT_EQ(sphere->Priority, vr->Priority + 1);
    // At least 1 means that an Escape binding was already active before this test added its own.
    EXPECT_GE(vr->Priority, 1);
    Tap(KeyCode::Escape);
    EXPECT_EQ(fired, std::vector<std::string>{"sphere"});
    // Leaving VR removes VR's binding, not the projection sphere's that now ranks higher.
    Hotkeys().DeRegister(vr);
    Frame();
    fired.clear();
    Tap(KeyCode::Escape);
    EXPECT_EQ(fired, std::vector<std::string>{"sphere"});
    Hotkeys().DeRegister(sphere);
    Frame();
    fired.clear();
    Tap(KeyCode::Escape);
    EXPECT_TRUE(fired.empty());
}

// Both are still queued when their priorities are worked out, so neither counts for the other. The
// tie goes to the one registered later.
TEST_F(HotkeyControllerTest, BindingsOfOneFrameShareAPriorityAndTheLaterOneFires) {
    std::string fired;
    Hotkeys().Register([&] { fired += "a"; }, KeyCode::K);
    Hotkeys().Register([&] { fired += "b"; }, KeyCode::K);
    Frame();
    Tap(KeyCode::K);
    EXPECT_EQ(fired, "b");
}

TEST_F(HotkeyControllerTest, CtrlRResetsTheViewAndAPlainRBindingFiresToo) {
    int plain = 0;
    Hotkeys().Register([&] { ++plain; }, KeyCode::R, {TabViewType::Root});
    Frame();
    Main().SetupCamera(math::types::Bounds({0, 0, 0}, {2, 2, 2}));
    // Moves the camera away first, so that finding it at its initial position proves the reset.
    Main().SetPosition({50, 50, 50});
    input.PressKey(KeyCode::LeftControl);
    Tap(KeyCode::R);
    // Ctrl+R and R are separate pairs of key and modifier, so both have a winner, and the plain
    // one does not mind that Ctrl is held.
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(Main().Position() == static_cast<MainCameraController&>(Main()).InitialPosition());
    // Outside its tabs a binding does not fire.
    Hotkeys().SetSelectedTab([] { return std::optional<TabViewType>(TabViewType::Sketch); });
    Tap(KeyCode::R);
    EXPECT_EQ(plain, 1);
}

TEST_F(HotkeyControllerTest, RemovalsTakeOneFrameEachAndTextFieldsHoldEverything) {
    int fired = 0;
    std::vector<HotkeyController::HotkeyHandle> keys;
    for (KeyCode key : {KeyCode::A, KeyCode::B, KeyCode::C}) {
        keys.push_back(Hotkeys().Register([&] { ++fired; }, key));
    }
    Frame();
    const std::size_t before = Hotkeys().ActiveHotkeys().size();
    for (const auto& key : keys) {
        Hotkeys().DeRegister(key);
    }
    Frame();
    // All three removals were queued at once, yet a single frame takes away one.
    EXPECT_EQ(Hotkeys().ActiveHotkeys().size(), before - 1);
    Frame();
    Frame();
    EXPECT_EQ(Hotkeys().ActiveHotkeys().size(), before - 3);

    bool focused = true;
    Hotkeys().SetTextInputFocused([&] { return focused; });
    // Registered while the text field has the focus, so it waits in the queue through the frames
    // below, and the tap finds no active binding.
    Hotkeys().Register([&] { ++fired; }, KeyCode::D);
    Frame();
    Frame();
    Tap(KeyCode::D);
    EXPECT_EQ(fired, 0);
    focused = false;
    // This frame only activates the binding. A tap in its place would go unheard, because keys are
    // checked before the queue is applied.
    Frame();
    Tap(KeyCode::D);
    EXPECT_EQ(fired, 1);
}

TEST_F(HotkeyControllerTest, AnInvalidHotkeyNeverFiresAndWarnsOnce) {
    qzr::testing::ScopedLogCapture log;
    Hotkeys().Register(std::function<void()>{}, KeyCode::E);
    Frame();
    Tap(KeyCode::E);
    Tap(KeyCode::E);
    // The text after the colon is the identifier's number, the bar and the key's number. Two taps
    // and one warning show that the flag holds.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Hotkey not initiated correctly: -1|101"), 1);
}

TEST_F(HotkeyControllerTest, ADoubleClickCentresOnTheSelectionUnlessTheCameraOrClicksAreHeld) {
    class Selection final : public ISelectionBounds {
    public:
        std::vector<model::elements::ElementIdentifier> SelectedElements() const override { return {}; }
        std::optional<math::types::Bounds> GetSelectionWorldBounds() const override {
            return math::types::Bounds({0, 0, 40}, {1, 1, 1});
        }
    } selection;
    core::InstanceLocator::RegisterInstance<ISelectionBounds>(&selection, true);
    auto doubleClick = [&] {
        input.MoveMouse({400, 300});
        // Five seconds separate this pair of clicks from the previous one; the two clicks below
        // are 0.1 seconds apart.
        Frame(5.0);
        input.ClickMouseButton(0);
        Frame();
        input.ClickMouseButton(0);
        Frame(0.1);
    };
    Main().SetTarget({0, 0, 10});
    // Each hold lasts as long as its handle. The target stays at (0, 0, 10) while either one is
    // kept, and only the third double click, with both released, moves it to the selection at (0,
    // 0, 40).
    auto hold = rig.DoubleClicks->SuppressDoubleClicks();
    doubleClick();
    EXPECT_TRUE(Main().Target() == math::types::Vector3(0, 0, 10));
    hold.reset();
    auto cameraHold = Main().HaltCameraMovement();
    doubleClick();
    EXPECT_TRUE(Main().Target() == math::types::Vector3(0, 0, 10));
    cameraHold.reset();
    doubleClick();
    EXPECT_TRUE(Main().Target() == math::types::Vector3(0, 0, 40));
}

}  // namespace
}  // namespace qzr::interaction
