/*
 * Runs the VR switch frame by frame against two displays: the side-by-side viewer for the full
 * round trip through the camera mode, and a scripted one whose loader succeeds or fails on demand.
 * The fixture adds a controller through Add and records its change events and the panel canvas
 * state, and the tests compare these with the menu, the GUI state and the log. Since enabling
 * spans frames, tests set a mode or call TryEnable first and then step with FramesUntil.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CoreInstaller.h"
#include "core/services/InstanceLocator.h"
#include "engine/input/ScriptedInputProvider.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/camera/IVrController.h"
#include "interaction/input/HotkeyController.h"
#include "platform/vr/SideBySideVrDisplay.h"
#include "shell/ExperimentalFeature.h"
#include "shell/MenuItemManager.h"
#include "shell/Statusbar.h"
#include "testing/core/CapturingLogger.h"
#include "tools/ToolsInstaller.h"
#include "tools/vr/VrController.h"

namespace qzr::tools::vr {
namespace {

using core::ConfigKey;
using math::types::Vector2;

// A display whose loader comes up, or not, as the test says.
class ScriptedDisplay final : public platform::IVrDisplay {
public:
    bool HasConfiguredLoader() const override { return configured; }
    bool InsideSceneEditor() const override { return false; }
    void StartInitializeLoader() override { ++starts; }
    // The first poll already completes and settles the outcome: active takes the value of
    // loaderComesUp at that moment, so a test has to set it before the frame that polls.
    bool InitializationComplete() override {
        active = loaderComesUp;
        return true;
    }
    bool LoaderActive() const override { return active; }
    std::string DeviceName() const override { return "Scripted viewer"; }
    void StartSubsystems() override { running = true; }
    void StopSubsystems() override { running = false; }
    void DeinitializeLoader() override { active = false; }
    bool SubsystemsRunning() const override { return running; }
    // Reports a phone loader whenever the loader is active, which makes the controller's Update
    // poll the close and settings buttons.
    bool IsPhoneHeadsetLoader() const override { return active; }
    void RefreshScreenParameters() override {}
    // Reading consumes the press, so one press closes VR once and does not carry over into the
    // next session.
    bool IsCloseButtonPressed() override { return std::exchange(closePressed, false); }
    bool IsSettingsButtonPressed() override { return false; }
    void ScanDeviceParameters() override {}
    math::types::Quaternion HeadRotation() const override { return math::types::Quaternion::identity; }
    math::types::Rect EyeViewport(platform::VrEye) const override { return {}; }
    float EyeOffset(platform::VrEye) const override { return 0.0F; }

    bool configured = true;
    bool loaderComesUp = true;
    bool active = false;
    bool running = false;
    bool closePressed = false;
    int starts = 0;
};

class VrControllerTest : public interaction::testing::InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        menu = std::make_shared<shell::MenuItemManager>();
        core::InstanceLocator::RegisterInstance<shell::MenuItemManager>(menu, true);
    }
    void TearDown() override {
        // The feature switch is static and outlives a test, so it is turned on again here even if
        // an assertion ended a test while it was off.
        shell::ExperimentalFeature::EnableFeature(shell::ExperimentalFeature::Features::Vr);
        InteractionTest::TearDown();
    }
    VrController& Add(std::shared_ptr<platform::IVrDisplay> display) {
        program.Executor = &executor;
        program.GuiState = &guiState;
        vr = AddVrController(std::move(display), rig.Hotkeys, rig.Camera, rig.Model,
                             [this] { return &program; });
        // Subscribed after the controller is added, so changes holds what happens from then on.
        // The callbacks capture the fixture, whose members they write.
        vr->OnEnabledChanged().Subscribe([this](bool on) { changes.push_back(on); });
        vr->SetTabPanel([this](bool enabled) { tabPanel = enabled; });
        return *vr;
    }
    std::string Mode() { return guiState.GetValue<std::string>(ConfigKey::FlightMode); }
    // Frames until the condition holds, a generous number at most.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            Frame();
        }
        return done();
    }

    engine::ScriptedInputProvider input;
    std::shared_ptr<shell::MenuItemManager> menu;
    // What the menus read of the open package.
    core::CoreInstallation program;
    VrController* vr = nullptr;
    std::vector<bool> changes;
    bool tabPanel = true;
};

TEST_F(VrControllerTest, TheVrCameraModeHidesTheTwoDInterfaceAndEscapeGivesItBackAsItWas) {
    qzr::testing::ScopedLogCapture log;
    Vector2 mouse;
    // The exchange hands over the movement once and leaves zero behind, so a movement set by the
    // test is not counted again on later frames.
    auto display =
        std::make_shared<platform::SideBySideVrDisplay>([&mouse] { return std::exchange(mouse, {}); });
    Add(display);
    EXPECT_TRUE(guiState.GetValue<bool>(ConfigKey::VrAvailable));
    // A list that differs from the one VR sets, so the check after leaving can tell a true restore
    // from a menu left alone.
    menu->SetConfig({"Fit", "Search"});

    guiState.Set(ConfigKey::FlightMode, std::string("vr"));
    // No frame has run since the mode was set, so the request is pending: _enabling is set and
    // _enabled is not.
    EXPECT_TRUE(vr->IsEnabling()) << "the loader answers on a later frame";
    EXPECT_FALSE(vr->Enabled());
    ASSERT_TRUE(FramesUntil([&] { return vr->Enabled(); }));
    EXPECT_EQ(Mode(), "vr");
    EXPECT_TRUE(display->SubsystemsRunning());
    EXPECT_TRUE(vr->DisplayActive());
    EXPECT_EQ(menu->Config(), std::vector<std::string>{"All"});
    EXPECT_FALSE(tabPanel);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(log->Contains("Using VR device: Side-by-side headset viewer"));
    // The stand-in says what the user sees instead of a headset's picture.
    const auto noHeadset = [] {
        for (const std::string& message : shell::Statusbar::GetMessages(false)) {
            if (message.starts_with("No VR headset was found")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(noHeadset()) << "the status bar says that no headset was found";
    EXPECT_EQ(core::InstanceLocator::Resolve<platform::IVrDisplay>(), display.get()) << "for the renderer";

    // The mouse turns the head: the eye turns within the container.
    mouse = {50.0F, 0.0F};
    // Two frames run, but the 50 pixels are handed over in one read, so the expected yaw is 50
    // times DegreesPerPixel and not twice that.
    Frame();
    Frame();
    const float yaw = rig.Camera->CameraComponent()->transform().localRotation().eulerAngles().y;
    EXPECT_NEAR(yaw, 50.0F * platform::SideBySideVrDisplay::DegreesPerPixel, 0.1F);

    // A selection would have let go on Escape; in VR it leaves VR only.
    input.TapKey(engine::KeyCode::Escape);
    ASSERT_TRUE(FramesUntil([&] { return !vr->Enabled(); }));
    EXPECT_EQ(Mode(), "orbit");
    EXPECT_EQ(menu->Config(), (std::vector<std::string>{"Fit", "Search"})) << "hidden exactly as before";
    EXPECT_TRUE(tabPanel);
    EXPECT_FALSE(display->SubsystemsRunning());
    EXPECT_FALSE(display->LoaderActive());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log->Contains("Stopping XR..."));
    // Only a failed start clears availability; an ordinary Disable leaves it alone, which is what
    // lets the second entry below succeed.
    EXPECT_TRUE(vr->Available()) << "VR can be entered again";

    // Entering again works; so does the viewer's close button.
    guiState.Set(ConfigKey::FlightMode, std::string("vr"));
    ASSERT_TRUE(FramesUntil([&] { return vr->Enabled(); }));
    // This way out goes through the controller's Update and its Disable instead of the Escape key,
    // and has to end in the same camera mode and menu.
    display->PressCloseButton();
    ASSERT_TRUE(FramesUntil([&] { return !vr->Enabled(); }));
    EXPECT_EQ(Mode(), "orbit");
    EXPECT_EQ(menu->Config(), (std::vector<std::string>{"Fit", "Search"}));
}

TEST_F(VrControllerTest, CallsWhileOnAndRepeatedDisablesChangeNothing) {
    auto display = std::make_shared<ScriptedDisplay>();
    Add(display);
    std::vector<bool> results;
    vr->TryEnable([&](bool on) { results.push_back(on); });
    vr->TryEnable([&](bool on) { results.push_back(on); });
    // Enabled turns true in the same ContinueEnabling call that answers the queue, so both results
    // are in when this loop ends.
    ASSERT_TRUE(FramesUntil([&] { return vr->Enabled(); }));
    EXPECT_EQ(display->starts, 1) << "the second request waits for the first";
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    vr->TryEnable([&](bool on) { results.push_back(on); });
    // No frame runs between the call and this check: with VR on, TryEnable answers before it
    // returns.
    EXPECT_EQ(results.size(), 3U);
    EXPECT_TRUE(results.back()) << "called back at once";
    EXPECT_EQ(display->starts, 1);
    vr->Disable();
    // The second call returns early because _enabled is already false, so changes gets a single
    // false.
    vr->Disable();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(tabPanel);
}

TEST_F(VrControllerTest, AFailedStartMarksVrUnavailableForTheRun) {
    qzr::testing::ScopedLogCapture log;
    auto display = std::make_shared<ScriptedDisplay>();
    // Initialization still completes, but without an active loader, which takes ContinueEnabling
    // down its failure branch before the menu is hidden.
    display->loaderComesUp = false;
    Add(display);
    menu->SetConfig({"Fit"});
    guiState.Set(ConfigKey::FlightMode, std::string("vr"));
    ASSERT_TRUE(FramesUntil([&] { return Mode() == "orbit"; }));
    EXPECT_FALSE(vr->Available());
    EXPECT_FALSE(guiState.GetValue<bool>(ConfigKey::VrAvailable));
    // A failed start never reaches SetEnabled, so listeners hear neither true nor false.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(menu->Config(), std::vector<std::string>{"Fit"}) << "the interface never hid";
    // Later attempts fail at once.
    display->loaderComesUp = true;
    // Starts as true so that a callback that never runs fails the check as well.
    bool result = true;
    vr->TryEnable([&](bool on) { result = on; });
    EXPECT_FALSE(result);
    EXPECT_EQ(display->starts, 1);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "No VR device available"), 1);
}

TEST_F(VrControllerTest, WithoutADeviceOrWithTheFeatureOffVrNeverStarts) {
    struct Case {
        const char* name;
        bool featureOn;
        bool configured;
        bool registered;
        const char* logged;
    };
    // A missing loader still leaves the controller registered, because Awake registers it whatever
    // the availability. With the feature off Awake returns before either step and logs nothing, so
    // the empty text skips the log check.
    const Case cases[] = {
        {"no loader configured", true, false, true, "Couldn't find any compatible VR device"},
        {"experimental feature off", false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qzr::testing::ScopedLogCapture log;
        if (!c.featureOn) {
            // Has to come before Add, because the controller reads the switch once, in Awake.
            shell::ExperimentalFeature::DisableFeature(shell::ExperimentalFeature::Features::Vr);
        }
        auto display = std::make_shared<ScriptedDisplay>();
        display->configured = c.configured;
        Add(display);
        EXPECT_EQ(core::InstanceLocator::Resolve<interaction::IVrController>() == vr, c.registered);
        EXPECT_TRUE(*c.logged == '\0' || log->Contains(c.logged));
        guiState.Set(ConfigKey::FlightMode, std::string("vr"));
        Frame();
        Frame();
        EXPECT_EQ(Mode(), "orbit");
        EXPECT_EQ(display->starts, 0);
        EXPECT_FALSE(guiState.GetValue<bool>(ConfigKey::VrAvailable));
        // Each case adds its own controller, so this one goes first. Afterwards vr dangles until
        // the next Add sets it.
        engine::DestroyImmediate(&vr->sceneObject());
        shell::ExperimentalFeature::EnableFeature(shell::ExperimentalFeature::Features::Vr);
    }
}

}  // namespace
}  // namespace qzr::tools::vr
