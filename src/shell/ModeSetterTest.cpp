#include "shell/ModeSetter.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "testing/core/TestClock.h"

namespace qzr::shell {
namespace {

using core::MessageType;
using core::ModeType;

class ModeSetterTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::InstanceLocator::RegisterInstance(bus, false);
        setter = engine::SceneObject::Create("Modes")->AddComponent<ModeSetter>(
            [] { return core::InstanceLocator::Resolve<core::MessageManager>(); }, [this] { return &store; });
        Frame();
    }
    void TearDown() override { core::InstanceLocator::ClearAll(); }
    void Frame() {
        clock.Advance(0.1);
        engine::Application::Frame(executor);
    }
    ModeType Mode() const { return store.GetValue<ModeType>(core::ConfigKey::Mode); }

    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler store;
    engine::Scene scene;
    std::shared_ptr<core::MessageManager> bus = std::make_shared<core::MessageManager>();
    ModeSetter* setter = nullptr;
};

TEST_F(ModeSetterTest, LeavingAModeReturnsToThe3DViewerAndLeavingAnotherChangesNothing) {
    EXPECT_EQ(Mode(), ModeType::Default3DViewer) << "the bus brings the 3D viewer";
    bus->Send(MessageType::SketchMode, true);
    EXPECT_EQ(Mode(), ModeType::SketchMode);
    bus->Send(MessageType::DocumentMode, true);
    bus->Send(MessageType::SketchMode, false);
    EXPECT_EQ(Mode(), ModeType::DocumentMode);
    bus->Send(MessageType::DocumentMode, false);
    EXPECT_EQ(Mode(), ModeType::Default3DViewer);
    bus->Send(MessageType::WorkflowMode, true);
    EXPECT_EQ(Mode(), ModeType::WorkflowsMode);
    bus->Send(MessageType::SorviPidMode, true);
    EXPECT_EQ(Mode(), ModeType::SorviPidMode);
}

TEST_F(ModeSetterTest, SwitchingToTheActiveModePublishesNothing) {
    int changes = 0;
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [&](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            changes += e.Key == core::ConfigKey::Mode ? 1 : 0;
        });
    setter->SwitchMode(ModeType::Default3DViewer);
    EXPECT_EQ(changes, 0);
    setter->SwitchMode(ModeType::Help);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Mode(), ModeType::Help);
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token);
}

TEST_F(ModeSetterTest, ANewPackagesBusIsFollowed) {
    bus->Send(MessageType::HelpMode, true);
    ASSERT_EQ(Mode(), ModeType::Help);
    core::InstanceLocator::UnregisterInstance(bus.get());
    auto next = std::make_shared<core::MessageManager>();
    core::InstanceLocator::RegisterInstance(next, false);
    Frame();
    EXPECT_EQ(Mode(), ModeType::Default3DViewer);
    next->Send(MessageType::PhotoMode, true);
    EXPECT_EQ(Mode(), ModeType::Photo);
}

}  // namespace
}  // namespace qzr::shell
