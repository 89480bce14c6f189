// The highlight of linked objects as a user meets it: the switch in the colours menu pushes every object
// without a drawing, document link or P&ID sheet into the background colour; switched off, every object
// has its own colour again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "model/files/DocumentLinkCache.h"
#include "model/render/MeshController.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/LinkedObjectController.h"

namespace qzr::app {
namespace {

using model::elements::ElementIdentifier;
using model::render::MeshController;

void Click(test::SampleWindowRun& run, const char* name) {
    run.ClickShownButton(name);
}

TEST(LinkedObjectsUiTest, TheSwitchKeepsOnlyLinkedObjectsInTheirColours) {
    test::SampleWindowRun run("qzr-linked-ui");
    run.WaitUntilLoaded();
    auto* linked = core::InstanceLocator::Resolve<pid::LinkedObjectController>();
    auto* mesh = core::InstanceLocator::Resolve<MeshController>();
    ASSERT_NE(linked, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(linked->Affected().empty());
    Click(run, "HeaderColours");

    Click(run, "HighlightLinkedObjects");
    ASSERT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::HighlightLinkedObjects));

    // The objects with drawings, the sheets' objects and those with document links, each once.
    std::unordered_set<ElementIdentifier> expected;
    for (const auto& id :
         core::InstanceLocator::Resolve<pid::DrawingRepository>()->GetAllObjectsWithDrawings()) {
        expected.insert(id);
    }
    for (const auto& id : core::InstanceLocator::Resolve<pid::SorviPidRepository>()->GetAllLinked3DIds()) {
        expected.insert(id);
    }
    for (const auto& id :
         (*core::InstanceLocator::Resolve<model::DocumentLinkCacheManager>())[model::AttributeSource::Default]
             .ElementsWithLink()) {
        expected.insert(id);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(linked->Affected(), expected);

    // Every loaded object outside the list takes the background colour; the linked ones keep theirs.
    const auto background = MeshController::BackgroundColor();
    std::vector<ElementIdentifier> unlinked;
    for (const auto properties : core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                                     ->GetThreeDElementStorage()
                                     .AllElementProperties()) {
        const auto color = mesh->CalculateBaseElementColor(properties.Id());
        if (!properties.IsInScene() || !color) {
            continue;  // not drawn, or drawn in the colours of its parts
        }
        if (expected.contains(properties.Id())) {
            EXPECT_NE(*color, background);
        } else {
            EXPECT_EQ(*color, background);
            unlinked.push_back(properties.Id());
        }
    }
    ASSERT_FALSE(unlinked.empty());

    // Switched off, they have their own colours again.
    Click(run, "HighlightLinkedObjects");
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::HighlightLinkedObjects));
    for (const ElementIdentifier& id : unlinked) {
        EXPECT_NE(mesh->CalculateBaseElementColor(id), background);
    }
    // The list stays as it was until the highlight is switched on again.
    EXPECT_EQ(linked->Affected(), expected);
}

}  // namespace
}  // namespace qzr::app
