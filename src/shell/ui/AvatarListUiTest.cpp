#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ObjectRepository.h"
#include "shell/IAvatarController.h"
#include "shell/ui/AvatarList.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

class FakeAvatars final : public IAvatarController {
public:
    core::Event<bool>& OnFocusedAvatarChanged() override { return focusChanged; }
    bool HasFocusedAvatar() const override { return focused; }
    void DeleteFocusedAvatar() override { ++deleted; }
    void MoveFocusedAvatarToGround() override { ++grounded; }
    void SetCollisionModeActive(bool active) override { collision = active; }
    void ImportAndPickUp(const std::string& name) override { imported.push_back(name); }

    core::Event<bool> focusChanged;
    bool focused = false;
    bool collision = false;
    int deleted = 0;
    int grounded = 0;
    std::vector<std::string> imported;
};

TEST(AvatarListUiTest, TheFocusedAvatarEnablesItsButtonsAndTheWalkSwitchFollowsTheFlightMode) {
    ShellHost host(600, 600);
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
    auto avatars = std::make_shared<FakeAvatars>();
    auto* side = new QWidget(host.canvas);
    new QVBoxLayout(side);
    side->setGeometry(0, 0, 300, 500);
    side->show();
    auto* panel = engine::SceneObject::Create("Avatars", nullptr)->AddComponent<AvatarListController>(side);
    // No package is open: its object list cannot be read, so the panel shows no custom rows.
    engine::SceneObject::Create("Objects", nullptr)->AddComponent<model::ObjectRepository>();
    host.Frames(2);
    EXPECT_FALSE(panel->CustomListItemParent->isVisible());
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), side->geometry()));

    core::InstanceLocator::RegisterInstance<IAvatarController>(avatars, true);
    host.Frame();
    EXPECT_FALSE(panel->WalkModeToggle->Interactable());
    EXPECT_FALSE(panel->DeleteButton->isEnabled());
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
    host.guiState.Set(core::ConfigKey::FlightMode, core::Value(std::string("orbit")));
    EXPECT_FALSE(panel->WalkModeToggle->IsOn());
    host.guiState.Set(core::ConfigKey::FlightMode, core::Value(std::string("walk")));
    EXPECT_TRUE(panel->WalkModeToggle->IsOn());
    core::InstanceLocator::UnregisterInstance<IAvatarController>(avatars.get());
}

}  // namespace
}  // namespace qzr::shell
