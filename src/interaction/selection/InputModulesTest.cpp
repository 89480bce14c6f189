#include <gtest/gtest.h>

#include "engine/input/InputProviders.h"
#include "engine/scene/Scene.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/camera/IVrController.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/selection/IRenderStreamingManager.h"
#include "interaction/selection/InputModules.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction {
namespace {

// Only exposes the event, so a test plays the remote client by invoking it with a connected flag
// and a permission flag.
class Streaming final : public IRenderStreamingManager {
public:
    core::Event<bool, bool>& StreamingActive() override { return _event; }

private:
    core::Event<bool, bool> _event;
};

class InputModulesTest : public testing::InteractionTest {
protected:
    // Each call also asserts that the event system's flag and the active provider agree, so a
    // half-done switch fails wherever this is used.
    bool NewSystem() {
        EXPECT_EQ(rig.EventSystem->IsNewInputSystemActive, engine::InputProviderFactory::IsNewInputSystem());
        return rig.EventSystem->IsNewInputSystemActive;
    }
};

TEST_F(InputModulesTest, RemoteControlSwitchesModuleAndProviderAndTheClassicInputIsTheDefault) {
    EXPECT_FALSE(NewSystem()) << "no streaming manager: classic input";
    qzr::testing::ScopedLogCapture log;
    auto streaming = std::make_shared<Streaming>();
    // Registered after the switcher has set its default, which exercises the wait for a late
    // manager.
    core::InstanceLocator::RegisterInstance<IRenderStreamingManager>(streaming, true);
    streaming->StreamingActive().Invoke(true, false);
    // Connected but without permission: the input must not switch.
    EXPECT_FALSE(NewSystem());
    streaming->StreamingActive().Invoke(true, true);
    EXPECT_TRUE(NewSystem());
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Remote control status changed = True"), 1);
    streaming->StreamingActive().Invoke(false, false);
    EXPECT_FALSE(NewSystem());
    // Two, since the first event and the last both reported no remote control.
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Remote control status changed = False"), 2);
    rig.Switcher->ToggleInputModule();
    EXPECT_TRUE(NewSystem());
    // Back to the classic input, so the test leaves the provider as it found it.
    rig.Switcher->ToggleInputModule();

    // The switch leaves the manager when it goes.
    engine::DestroyImmediate(rig.Switcher);
    // A handler still counted here would be called on a destroyed switcher.
    EXPECT_EQ(streaming->StreamingActive().Count(), 0U);
}

TEST_F(InputModulesTest, LosingTheApplicationFocusDoesNotPauseThePointer) {
    rig.EventSystem->OnApplicationFocus(false);
    EXPECT_TRUE(rig.EventSystem->IsFocused());
}

TEST_F(InputModulesTest, WhileVrIsOnNeitherModuleIsSupported) {
    class Headset final : public IVrController {
    public:
        bool Available() const override { return true; }
        bool Enabled() const override { return enabled; }
        bool DisplayActive() const override { return enabled; }
        // Answers synchronously and sets the state in the same expression, so the test needs no
        // waiting.
        void TryEnable(std::function<void(bool)> done) override { done(enabled = true); }
        void Disable() override { enabled = false; }
        core::Event<bool>& OnEnabledChanged() override { return changed; }
        bool enabled = false;
        core::Event<bool> changed;
    };
    auto headset = std::make_shared<Headset>();
    core::InstanceLocator::RegisterInstance<IVrController>(headset, true);
    engine::SceneObject* modules = engine::SceneObject::Create("Modules");
    auto* standalone = modules->AddComponent<DelayedStandaloneInputModule>(rig.Model.Vr);
    auto* device = modules->AddComponent<NewInputSystemInputModule>(rig.Model.Vr);
    EXPECT_TRUE(standalone->IsModuleSupported() && device->IsModuleSupported());
    headset->TryEnable([](bool) {});
    // The same modules change their answer without being recreated, because they ask for the
    // controller at each call.
    EXPECT_FALSE(standalone->IsModuleSupported() || device->IsModuleSupported());
    headset->Disable();
    EXPECT_TRUE(standalone->IsModuleSupported() && device->IsModuleSupported());
}

}  // namespace
}  // namespace qzr::interaction
