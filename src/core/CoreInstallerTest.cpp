#include "core/CoreInstaller.h"

#include <gtest/gtest.h>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::core {
namespace {

// Other installers are handed the executor and the GUI state from the installation: they must be the
// ones registered, whether the installer made them or was handed or found the host's.
TEST(CoreInstallerTest, HandsOutTheRegisteredExecutorAndGuiStateMadeHereOrByTheHost) {
    for (const bool hostMadeThem : {false, true}) {
        SCOPED_TRACE(hostMadeThem ? "made by the host" : "made by the installer");
        std::unique_ptr<ExecutionController> hostExecutor;
        std::unique_ptr<GuiStateHandler> hostState;
        if (hostMadeThem) {
            hostExecutor = std::make_unique<ExecutionController>();
            hostState = std::make_unique<GuiStateHandler>();
        }
        auto core = InstallCore(hostExecutor.get());
        ASSERT_NE(core.Executor, nullptr);
        ASSERT_NE(core.GuiState, nullptr);
        EXPECT_EQ(core.Executor, InstanceLocator::Resolve<ExecutionController>());
        EXPECT_EQ(core.GuiState, InstanceLocator::Resolve<GuiStateHandler>());
        EXPECT_EQ(core.GuiState, GuiStateHandler::Instance());
        if (hostMadeThem) {
            EXPECT_EQ(core.Executor, hostExecutor.get());
            EXPECT_EQ(core.GuiState, hostState.get());
            EXPECT_EQ(core.OwnExecutor, nullptr);
            EXPECT_EQ(core.OwnGuiState, nullptr);
        } else {
            EXPECT_EQ(core.GuiState, core.OwnGuiState.get());
            EXPECT_EQ(core.Executor, core.OwnExecutor.get());
        }
        // Moving the installation (Setup keeps it as a member) keeps what it hands out.
        CoreInstallation moved = std::move(core);
        EXPECT_EQ(moved.GuiState, GuiStateHandler::Instance());
        moved.Uninstall();
        EXPECT_EQ(InstanceLocator::Resolve<GuiStateHandler>(), nullptr);
    }
}

}  // namespace
}  // namespace qzr::core
