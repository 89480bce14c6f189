// A clickable area of a drawing page: the pointer over it, and a click that selects its 3D objects and
// shows the 3D tab, or does nothing when none of them is in the model.
#include "interaction/selection/Selection.h"
#include "pid/controller/ClickableArea.h"

#include <gtest/gtest.h>

#include "attributes/search/SearchManagers.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"

namespace qzr::pid {
namespace {

class CountingTabs final : public attributes::IThreeDTabSwitcher {
public:
    void SwitchTo3DTab() override { ++switches; }
    int switches = 0;
};

TEST(ClickableAreaTest, AClickSelectsTheAreasObjectsThatTheModelHasAndShowsThe3DTab) {
    const core::Guid a = core::Guid::NewGuid();
    const core::Guid b = core::Guid::NewGuid();
    const auto master = testsupport::MakeMaster({a, b});
    // The selection checks what it is given against the registered registry.
    core::InstanceLocator::RegisterInstance<model::elements::MasterElementStorage>(master.get(), false);
    CountingTabs tabs;
    interaction::ScopedSelection selection;
    engine::Scene scene;
    auto* area = engine::SceneObject::Create("Area")->AddComponent<ClickableArea>();
    EXPECT_EQ(area->Id(), core::Guid());
    EXPECT_EQ(area->CurrentColor(), area->NormalColor);
    area->OnPointerEnter();
    EXPECT_EQ(area->CurrentColor(), area->MouseOverColor);

    // Objects that are not in the model select nothing and leave the tab alone.
    area->SetId(core::Guid::NewGuid());
    area->OnClick(&*selection, nullptr, master.get(), &tabs);
    EXPECT_TRUE(selection->SelectedObjectIds().empty());
    EXPECT_EQ(tabs.switches, 0);
    EXPECT_EQ(area->CurrentColor(), area->MouseOverColor);

    area->ids = {core::Guid::NewGuid(), b};
    area->OnClick(&*selection, nullptr, master.get(), &tabs);
    ASSERT_EQ(selection->SelectedObjectIds().size(), 1U);
    model::elements::ElementIdentifier expected;
    ASSERT_TRUE(master->GetThreeDElementStorage().TryGetElementStorageIdentifier(b, expected));
    EXPECT_TRUE(selection->SelectedObjectIds().contains(expected));
    EXPECT_EQ(tabs.switches, 1);
    EXPECT_EQ(area->CurrentColor(), area->NormalColor);

    selection->ClearSelection(false);
    core::InstanceLocator::UnregisterInstance<model::elements::MasterElementStorage>(master.get());
}

}  // namespace
}  // namespace qzr::pid
