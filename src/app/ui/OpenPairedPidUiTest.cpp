// The counterpart of a sheet element in the running window: the n-th pipe of one sample sheet continues on
// the other sheet; selecting it makes the pair known, and the jump opens the other sheet with the
// counterpart selected.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidOpenPairedPID.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"

namespace qzr::app {
namespace {

using model::elements::ElementIdentifier;

// The pipes of the sheet in the view, top first (the first pipe a sheet writer draws is the highest).
std::vector<ElementIdentifier> PipesTopFirst(const pid::SorviPidView& view,
                                             const std::shared_ptr<pid::DrawingElement>& sheet) {
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    std::vector<std::pair<float, ElementIdentifier>> pipes;
    for (const ElementIdentifier& id : repository->GetElementsIn({sheet})) {
        const pid::SorviPidLinePath* path = view.ElementContainer->GetPath(id);
        if (path != nullptr && path->IsPipe && !path->OriginalVertices.empty()) {
            pipes.emplace_back(-path->OriginalVertices.front().y, id);
        }
    }
    std::sort(pipes.begin(), pipes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ElementIdentifier> ids;
    for (const auto& [y, id] : pipes) {
        ids.push_back(id);
    }
    return ids;
}

// The sheet's selection as a pick on it sets it: the sheet's state, shown and announced by the sheet.
void Select(pid::SorviPidView& view, const std::vector<ElementIdentifier>& ids) {
    view.State().UpdateSelection(ids, true);
}

TEST(OpenPairedPidUiTest, APipeThatContinuesOnTheOtherSheetLeadsThereWithItsCounterpartSelected) {
    test::SampleWindowRun run("qzr-open-paired-ui");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().openPairedPid() != nullptr; }));
    pid::SorviPidOpenPairedPID* pairs = run.Window().openPairedPid();
    ASSERT_TRUE(run.Commands().Has(interaction::UIID::SorviPidJumpToOpenPair));
    const auto first = run.OpenFirstSheet();
    ASSERT_NE(first, nullptr);
    run.Frames(5);
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    pid::SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    const auto pipes = PipesTopFirst(*view, first);
    ASSERT_GE(pipes.size(), 2u);

    // Two elements selected: no pair, and the jump does nothing.
    Select(*view, {pipes[0], pipes[1]});
    run.Frames(10);
    EXPECT_FALSE(pairs->HasCounterPair());
    EXPECT_FALSE(pairs->FocusedElement().has_value());
    run.Commands().Execute(interaction::UIID::SorviPidJumpToOpenPair);
    run.Frames(5);
    EXPECT_EQ(controller->ViewLoadManager()->GetCurrentOpenPid(), first);

    // The second pipe alone: its counterpart is the second pipe of the other sheet.
    Select(*view, {pipes[1]});
    ASSERT_TRUE(run.RunUntil([&] { return pairs->HasCounterPair(); }));
    EXPECT_EQ(pairs->FocusedElement(), pipes[1]);
    const auto other = pairs->DrawingToLoad();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    const std::optional<ElementIdentifier> counterpart = pairs->ElementToLoad();
    ASSERT_TRUE(counterpart.has_value());

    run.Commands().Execute(interaction::UIID::SorviPidJumpToOpenPair);
    ASSERT_TRUE(run.RunUntil([&] {
        pid::SorviPidView* shown = controller->CurrentView();
        return controller->ViewLoadManager()->GetCurrentOpenPid() == other && shown != nullptr &&
               shown->IsInitiated() &&
               controller->SelectedElements() == std::vector<ElementIdentifier>{*counterpart};
    })) << "the other sheet with its pipe selected";
    const auto otherPipes = PipesTopFirst(*controller->CurrentView(), other);
    ASSERT_GE(otherPipes.size(), 2u);
    EXPECT_EQ(otherPipes[1], *counterpart) << "the counterpart is that sheet's second pipe";
    // Picked there, the way back is known the same way.
    Select(*controller->CurrentView(), {*counterpart});
    ASSERT_TRUE(run.RunUntil([&] { return pairs->DrawingToLoad() == first; }));
    EXPECT_EQ(pairs->ElementToLoad(), pipes[1]);
    run.Window().close();
}

}  // namespace
}  // namespace qzr::app
