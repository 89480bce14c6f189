/*
 * Runs the reset against real element storage and GUI state with a counting tab bar. State is
 * first moved away from its start values, so that the checks afterwards can only pass if the reset
 * changed it back.
 */
#include "app/ResetController.h"

#include <gtest/gtest.h>

#include "core/state/GuiStateHandler.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/repositories/RepositoryTestSupport.h"

namespace qzr::app {
namespace {

// Stands in for the window's tab bar: it counts the switches to the 3D tab and ignores the other
// calls.
class CountingTabBar final : public pid::ISorviPidTabBar {
public:
    void AddTab(const std::shared_ptr<pid::DrawingElement>&, bool) override {}
    void SwitchTo(const std::shared_ptr<pid::DrawingElement>&) override {}
    void SwitchTo3DTab() override { ++switchedTo3D; }
    void CloseTab(const std::shared_ptr<pid::DrawingElement>&) override {}
    pid::PidTab ActiveTab() const override { return {}; }
    int switchedTo3D = 0;
};

TEST(ResetControllerTest, ShowsEveryElementWithoutFillColourInOrbitModeOnThe3DTab) {
    core::GuiStateHandler state;
    state.Set(core::ConfigKey::FlightMode, "walk");
    auto master = pid::testsupport::MakeMaster({core::Guid::NewGuid(), core::Guid::NewGuid()});
    std::vector<model::elements::ElementIdentifier> ids;
    for (const auto& id : master->AllThreeDElements()) {
        ids.push_back(id);
    }
    ASSERT_EQ(ids.size(), 2u);
    // Read before any change, as the value that clearing the fill colour must bring back.
    const auto ownColour = master->GetFilledColor(ids[1]);
    master->SetEnabled(ids[0], false);
    master->SetFilledColor(ids[1], math::types::Color32(255, 0, 0, 255));
    // Without a visible change here, the colour check after the reset would prove nothing.
    ASSERT_NE(master->GetFilledColor(ids[1]), ownColour);
    CountingTabBar tabs;
    ResetServices services;
    services.Elements = [&master] { return master.get(); };
    services.GuiState = [&state] { return &state; };
    services.Tabs = [&tabs] { return &tabs; };

    // The null camera and the getters left empty also take the reset through its skipped steps.
    ResetController::Reset(nullptr, services);
    for (const auto& id : ids) {
        EXPECT_TRUE(master->GetEnabled(id));
        EXPECT_EQ(master->GetFilledColor(id), ownColour) << "the fill colour is cleared";
    }
    EXPECT_EQ(state.GetValue<std::string>(core::ConfigKey::FlightMode), "orbit");
    EXPECT_EQ(tabs.switchedTo3D, 1);
}

}  // namespace
}  // namespace qzr::app
