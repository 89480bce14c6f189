#include <gtest/gtest.h>

#include "engine/input/InputProviders.h"
#include "engine/scene/Scene.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/selection/IRenderStreamingManager.h"
#include "interaction/selection/InputModules.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::interaction {
namespace {

class Streaming final : public IRenderStreamingManager {
public:
    core::Event<bool, bool>& StreamingActive() override { return _event; }

private:
    core::Event<bool, bool> _event;
};

class InputModulesTest : public testing::InteractionTest {
protected:
    bool NewSystem() {
        EXPECT_EQ(rig.EventSystem->IsNewInputSystemActive, engine::InputProviderFactory::IsNewInputSystem());
        return rig.EventSystem->IsNewInputSystemActive;
    }
};

TEST_F(InputModulesTest, RemoteControlSwitchesModuleAndProviderAndTheClassicInputIsTheDefault) {
    EXPECT_FALSE(NewSystem()) << "no streaming manager: classic input";
    qzr::testing::ScopedLogCapture log;
    auto streaming = std::make_shared<Streaming>();
    core::InstanceLocator::RegisterInstance<IRenderStreamingManager>(streaming, true);
    streaming->StreamingActive().Invoke(true, false);
    EXPECT_FALSE(NewSystem());
    streaming->StreamingActive().Invoke(true, true);
    EXPECT_TRUE(NewSystem());
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Remote control status changed = True"), 1);
    streaming->StreamingActive().Invoke(false, false);
    EXPECT_FALSE(NewSystem());
    EXPECT_EQ(log->Count(core::LogLevel::Info, "Remote control status changed = False"), 2);
    rig.Switcher->ToggleInputModule();
    EXPECT_TRUE(NewSystem());
    rig.Switcher->ToggleInputModule();

    // The switch leaves the manager when it goes.
    engine::DestroyImmediate(rig.Switcher);
    EXPECT_EQ(streaming->StreamingActive().Count(), 0U);
}

TEST_F(InputModulesTest, LosingTheApplicationFocusDoesNotPauseThePointer) {
    rig.EventSystem->OnApplicationFocus(false);
    EXPECT_TRUE(rig.EventSystem->IsFocused());
}

}  // namespace
}  // namespace qzr::interaction
