// Opening sample sheets through the view load manager and the tab controller, with a tab bar of the test's
// own: one view per sheet however often it is asked for, callbacks in order, the memory limit, reloading
// an unloaded tab, the jump between P&ID elements and 3D objects, and the two selections kept in step.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "interaction/selection/Selection.h"
#include "interaction/views/GuiInteractionController.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/PidInstaller.h"
#include "pid/annotate/TextMarkerItem.h"
#include "pid/controller/PersistenceManager.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/SorviPidViewerTestSupport.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/CustomSymbolItem.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/access/IFileDownloader.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;
using testsupport::Same;

std::vector<ElementIdentifier> Sorted(std::vector<ElementIdentifier> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<ElementIdentifier> ThreeDSelection(const interaction::Selection& selection) {
    const auto& selected = selection.SelectedObjectIds();
    return Sorted({selected.begin(), selected.end()});
}

using testsupport::SorviPidViewerTest;

TEST_F(SorviPidViewerTest, OpeningTwiceWhileLoadingMakesOneViewAndRunsBothCallbacksInOrder) {
    std::vector<int> order;
    Loader().OpenPid(
        sheets[0], [&] { order.push_back(1); }, std::nullopt);
    EXPECT_TRUE(Loader().IsPidCurrentlyLoading(sheets[0]));
    Loader().OpenPid(
        Copy(0), [&] { order.push_back(2); }, std::nullopt);
    Frames(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(Loader().IsPidCurrentlyLoading(sheets[0]));
    ASSERT_EQ(tabs->GetViewsInMemory().size(), 1U);
    EXPECT_EQ(bar.Tabs.size(), 1U);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SorviPidView::Current(), view);
    EXPECT_TRUE(view->IsInitiated());
    EXPECT_FALSE(view->ElementContainer->AllPaths().empty());
    EXPECT_TRUE(tabs->IsActive());
    EXPECT_TRUE(guiState.GetValue<bool>(core::ConfigKey::SorviPidTabActive));

    // Open already: the tab comes to the front and the callback runs two frames later, without a download.
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    Frames(10);
    int ran = 0;
    Loader().OpenPid(
        sheets[0], [&] { ++ran; }, std::nullopt);
    EXPECT_FALSE(Loader().IsPidCurrentlyLoading(sheets[0]));
    EXPECT_EQ(controller->CurrentView(), view);
    Frames(1);
    EXPECT_EQ(ran, 0);
    Frames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(tabs->GetViewsInMemory().size(), 2U);
}

TEST_F(SorviPidViewerTest, OverTheLimitTheLeastRecentlyShownViewIsUnloadedAndItsTabReloadsIt) {
    guiState.Set(core::ConfigKey::SorviPidMaxOpenTabs, 1);
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    Frames(10);
    // One view in memory: the first sheet's view is gone, its tab stays.
    EXPECT_EQ(tabs->GetViewsInMemory().size(), 1U);
    EXPECT_FALSE(tabs->Contains(sheets[0]));
    EXPECT_TRUE(tabs->Contains(sheets[1]));
    EXPECT_EQ(tabs->GetOpenTabDrawings().size(), 2U);
    EXPECT_EQ(bar.Tabs.size(), 2U);

    // Selecting the tab downloads and reads the sheet again and shows it.
    bar.SwitchTo(sheets[0]);
    EXPECT_FALSE(tabs->IsActive()) << "the layer waits for the sheet";
    Frames(10);
    ASSERT_TRUE(tabs->Contains(sheets[0]));
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[0]));
    EXPECT_TRUE(tabs->IsActive());
    EXPECT_FALSE(tabs->Contains(sheets[1]));
    EXPECT_EQ(bar.Tabs.size(), 2U) << "the reload adds no second tab";

    // Leaving the layer switches every view off; closing a tab forgets its sheet.
    bar.SwitchTo3DTab();
    EXPECT_EQ(controller->CurrentView(), nullptr);
    EXPECT_FALSE(guiState.GetValue<bool>(core::ConfigKey::SorviPidTabActive));
    tabs->CloseAll();
    Frames(1);
    EXPECT_TRUE(tabs->GetOpenTabDrawings().empty());
    EXPECT_TRUE(bar.Tabs.empty());
}

// A sheet whose download ends after the user left its tab shows nowhere: the tab the user is on keeps
// what it shows, and the sheet's tab waits in the background until it is selected again.
TEST_F(SorviPidViewerTest, ASheetThatArrivesAfterItsTabWasLeftStaysInTheBackground) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenInBackground({sheets[1]}, std::nullopt);
    ASSERT_TRUE(tabs->HasTab(sheets[1]));

    // Left for the 3D view while it loads: the 3D view stays, with the P&ID layer off.
    bar.SwitchTo(sheets[1]);
    bar.SwitchTo3DTab();
    Frames(10);
    EXPECT_FALSE(bar.Active.IsSorviPid);
    EXPECT_EQ(controller->CurrentView(), nullptr);
    EXPECT_FALSE(tabs->IsActive());
    EXPECT_FALSE(guiState.GetValue<bool>(core::ConfigKey::SorviPidTabActive));
    EXPECT_TRUE(tabs->HasTab(sheets[1]));
    EXPECT_EQ(bar.Tabs.size(), 2U);

    // Left for the other sheet while it loads: that sheet stays, even with one view allowed in memory.
    guiState.Set(core::ConfigKey::SorviPidMaxOpenTabs, 1);
    bar.SwitchTo(sheets[0]);
    Frames(10);
    ASSERT_NE(tabs->Find(sheets[0]), nullptr);
    bar.SwitchTo(sheets[1]);
    bar.SwitchTo(sheets[0]);
    Frames(10);
    ASSERT_TRUE(Same(bar.Active.Drawing, sheets[0]));
    ASSERT_NE(tabs->Find(sheets[0]), nullptr) << "the selected tab's view stays in memory";
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[0]));
    EXPECT_EQ(SorviPidView::Current(), tabs->Find(sheets[0]));
    EXPECT_TRUE(tabs->IsActive());

    // Selected again, the sheet loads and shows.
    bar.SwitchTo(sheets[1]);
    Frames(10);
    ASSERT_NE(tabs->Find(sheets[1]), nullptr);
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[1]));
    EXPECT_TRUE(tabs->IsActive());
    EXPECT_EQ(bar.Tabs.size(), 2U);
}

// A sheet opened by a command while the user goes to another tab joins the tabs in the background.
TEST_F(SorviPidViewerTest, ASheetOpenedWhileTheUserGoesElsewhereComesAsABackgroundTab) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    bar.SwitchTo3DTab();
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    bar.SwitchTo(sheets[0]);
    Frames(10);
    EXPECT_TRUE(Same(bar.Active.Drawing, sheets[0]));
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[0]));
    EXPECT_EQ(bar.Tabs.size(), 2U);
    EXPECT_TRUE(tabs->HasTab(sheets[1]));
    EXPECT_EQ(tabs->Find(sheets[1]), nullptr);
}

// Selecting a loading tab again asks for the sheet once: one change of the P&ID layer announces it.
TEST_F(SorviPidViewerTest, ALoadingTabSelectedAgainAnnouncesItsSheetOnce) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenInBackground({sheets[1]}, std::nullopt);
    int announced = 0;
    const auto token = SorviPidTabController::OnPidChanged().Subscribe(
        [&](const PidTab&, const PidTab& requested) { announced += Same(requested.Drawing, sheets[1]); });
    bar.SwitchTo(sheets[1]);
    bar.SwitchTo3DTab();
    bar.SwitchTo(sheets[1]);
    Frames(10);
    SorviPidTabController::OnPidChanged().Unsubscribe(token);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[1]));
}

// Closing a tab while its sheet downloads ends the opening: the tab does not come back.
TEST_F(SorviPidViewerTest, ClosingATabWhileItsSheetLoadsEndsTheOpening) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenInBackground({sheets[1]}, std::nullopt);
    int ran = 0;
    bar.SwitchTo(sheets[1]);
    Loader().OpenPid(
        sheets[1], [&] { ++ran; }, std::nullopt);
    bar.CloseTab(sheets[1]);
    bar.SwitchTo(sheets[0]);
    Frames(10);
    EXPECT_EQ(bar.Tabs.size(), 1U);
    EXPECT_FALSE(tabs->HasTab(sheets[1]));
    EXPECT_TRUE(Same(bar.Active.Drawing, sheets[0]));
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[0]));
    EXPECT_EQ(ran, 0);

    // Closing every tab while a sheet downloads leaves none.
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    tabs->CloseAll();
    Frames(10);
    EXPECT_TRUE(bar.Tabs.empty());
    EXPECT_TRUE(tabs->GetOpenTabDrawings().empty());
    EXPECT_FALSE(bar.Active.IsSorviPid);
    EXPECT_EQ(controller->CurrentView(), nullptr);

    // Asked for again after its closing, the sheet opens once.
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    Frames(10);
    EXPECT_EQ(bar.Tabs.size(), 1U);
    EXPECT_EQ(tabs->GetViewsInMemory().size(), 1U);
    EXPECT_EQ(controller->CurrentView(), tabs->Find(sheets[1]));
}

TEST_F(SorviPidViewerTest, TheJumpSelectsTheLinkedThreeDObjectsAndTheWayBackSelectsOnTheSheet) {
    const std::vector<ElementIdentifier> onSheet = [&] {
        std::vector<ElementIdentifier> ids;
        for (const ElementIdentifier& id : repository->GetElementsIn({sheets[0]})) {
            ids.push_back(id);
        }
        return ids;
    }();
    ASSERT_GE(onSheet.size(), 2U);
    // Nothing selected: no 3D selection and no tab change.
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    controller->JumpIn3DModel();
    EXPECT_TRUE(ThreeDSelection(*selection).empty());
    EXPECT_TRUE(bar.Active.IsSorviPid);

    // The way back: 3D objects select their P&ID elements and open their sheet.
    const auto linked = repository->GetLinked3DUids(onSheet[0]);
    ASSERT_FALSE(linked.empty());
    controller->SelectObjects(repository->GetPidElementsLinkedTo(linked.front()));
    Frames(5);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->SelectedElements().contains(onSheet[0]));

    controller->JumpIn3DModel();
    std::vector<ElementIdentifier> expected;
    for (const ElementIdentifier& id : view->SelectedElements()) {
        for (const ElementIdentifier& threeD : repository->GetLinked3DUids(id)) {
            expected.push_back(threeD);
        }
    }
    EXPECT_EQ(ThreeDSelection(*selection), Sorted(expected));
    EXPECT_FALSE(bar.Active.IsSorviPid) << "the 3D tab shows the objects";
}

TEST_F(SorviPidViewerTest, APickOnASheetSelectsItsThreeDObjectsAndA3DSelectionShowsOnEverySheet) {
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(40);  // past the half second in which a new sheet shows no mouse-over
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    // A line of the sheet linked to 3D objects, and a point on it.
    SorviPidLinePath* line = nullptr;
    ElementIdentifier element;
    for (const ElementIdentifier& id : repository->GetElementsIn({sheets[0]})) {
        SorviPidLinePath* path = view->ElementContainer->GetPath(id);
        if (path != nullptr && !repository->GetLinked3DUids(id).empty() &&
            path->OriginalVertices.size() >= 2) {
            line = path;
            element = id;
            break;
        }
    }
    ASSERT_NE(line, nullptr);
    const math::types::Vector2 a = line->OriginalVertices[0];
    const math::types::Vector2 b = line->OriginalVertices[1];
    const auto screen = camera->WorldToScreenPoint(math::types::Vector3((a.x + b.x) / 2, (a.y + b.y) / 2, 0));
    input.MoveMouse({screen.x, screen.y});
    Frames(1);
    input.PressMouseButton(0);
    Frames(1);
    input.ReleaseMouseButton(0);
    Frames(1);
    ASSERT_EQ(view->SelectedElements(), (DrawingState::Selection{element}));
    EXPECT_EQ(ThreeDSelection(*selection), Sorted(repository->GetLinked3DUids(element)))
        << "the pick selects the linked 3D objects";
    EXPECT_EQ(view->SelectedElements(), (DrawingState::Selection{element})) << "and the sheet keeps the pick";

    // A 3D selection shows its linked elements on each sheet state and clears those without any.
    const ElementIdentifier threeD = repository->GetLinked3DUids(element).front();
    const auto pidOfThreeD = repository->GetPidElementsLinkedTo(threeD);
    auto& otherState = *repository->States().at(sheets[1]).front();
    for (const ElementIdentifier& id : repository->GetElementsIn({sheets[1]})) {
        otherState.UpdateSelection({id}, true);
        break;
    }
    ASSERT_FALSE(otherState.CurrentSelection()->empty());
    selection->SetSelection(threeD, interaction::SelectOperation::Exclusive);
    std::vector<ElementIdentifier> shown(view->SelectedElements().begin(), view->SelectedElements().end());
    EXPECT_EQ(Sorted(shown), Sorted(repository->GetPidElementsLinkedTo(threeD, sheets[0])));
    std::vector<ElementIdentifier> other(otherState.CurrentSelection()->begin(),
                                         otherState.CurrentSelection()->end());
    EXPECT_EQ(Sorted(other), Sorted(repository->GetPidElementsLinkedTo(threeD, sheets[1])));
    EXPECT_FALSE(pidOfThreeD.empty());
    EXPECT_EQ(ThreeDSelection(*selection), (std::vector<ElementIdentifier>{threeD}))
        << "the 3D selection stays";

    selection->ClearSelection();
    EXPECT_TRUE(view->SelectedElements().empty());
    EXPECT_TRUE(otherState.CurrentSelection()->empty());
}

// The sheet shown keeps where the user zoomed to when it is asked for again (as the export of all sheets
// does, sheet by sheet, before it shows the first sheet again), and after another sheet was shown.
TEST_F(SorviPidViewerTest, TheSheetShownKeepsItsZoomWhenItIsOpenedAgainAndAfterAnotherSheet) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    Frames(10);
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    ASSERT_TRUE(Same(controller->CurrentView()->Drawing(), sheets[0]));
    // The user zooms onto a corner of the sheet.
    controller->CurrentView()->ZoomHandler->SetViewSection(12.5F, 34.5F, 42.0F);
    const auto kept = [&] {
        return camera->transform().position().x == 12.5F && camera->transform().position().y == 34.5F &&
               camera->orthographicSize() == 42.0F;
    };
    for (int sheet : {0, 1, 0}) {
        Loader().OpenPid(sheets[static_cast<std::size_t>(sheet)], nullptr, std::nullopt);
        Frames(10);
        ASSERT_TRUE(Same(controller->CurrentView()->Drawing(), sheets[static_cast<std::size_t>(sheet)]));
        if (sheet == 0) {
            EXPECT_TRUE(kept()) << camera->transform().position().x << " " << camera->transform().position().y
                                << " " << camera->orthographicSize();
        }
    }
}

TEST_F(SorviPidViewerTest, ClosingAllTabsAsksFirstAndEverySheetTakesTheSharedMarkerWidth) {
    guiState.Set(core::ConfigKey::SorviPidMarkerWidth, 7);
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    ASSERT_NE(controller->CurrentView(), nullptr);
    EXPECT_FLOAT_EQ(controller->CurrentView()->TextMarker->TextMarkerThickness, 7.0F);
    guiState.Set(core::ConfigKey::SorviPidMarkerWidth, 3);
    EXPECT_FLOAT_EQ(controller->CurrentView()->TextMarker->TextMarkerThickness, 3.0F);

    boxes.Answer = false;
    controller->CloseAllOpenTabs();
    ASSERT_EQ(boxes.Questions.size(), 1U);
    EXPECT_EQ(boxes.Questions[0], SorviPidController::CloseAllTabsQuestionTerm);
    EXPECT_EQ(bar.Tabs.size(), 1U) << "No keeps the tabs";
    boxes.Answer = true;
    controller->CloseAllOpenTabs();
    Frames(1);
    EXPECT_TRUE(bar.Tabs.empty());
    EXPECT_TRUE(tabs->GetOpenTabDrawings().empty());
    EXPECT_FALSE(bar.Active.IsSorviPid);
}

TEST_F(SorviPidViewerTest, AskingToOpenRelatedSheetsOpensThemOnYesOnly) {
    std::vector<ElementIdentifier> elements;
    for (const auto& sheet : sheets) {
        for (const ElementIdentifier& id : repository->GetElementsIn({sheet})) {
            elements.push_back(id);
            break;
        }
    }
    Loader().AskOpenRelated({}, "{0}");
    EXPECT_TRUE(boxes.Questions.empty()) << "no sheet, no question";
    Loader().AskOpenRelated(elements, "Open {0} drawing(s)?");
    Frames(10);
    ASSERT_EQ(boxes.Questions, (std::vector<std::string>{"Open 2 drawing(s)?"}));
    EXPECT_TRUE(bar.Tabs.empty());
    boxes.Answer = true;
    Loader().AskOpenRelated(elements, "Open {0} drawing(s)?");
    Frames(10);
    EXPECT_EQ(bar.Tabs.size(), 2U);
    EXPECT_EQ(tabs->GetViewsInMemory().size(), 1U) << "the second opens in the background";
}

TEST_F(SorviPidViewerTest, TheStartUpDrawingOpensByNameAndAPackageWithA3DModelOpensNoneWithout) {
    controller->StartLoadDefaultDrawing({});
    Frames(10);
    EXPECT_TRUE(bar.Tabs.empty()) << "the model is no sheets-only package";
    controller->StartLoadDefaultDrawing(sheets[1]->DisplayName.value_or(""));
    Frames(10);
    ASSERT_NE(controller->CurrentView(), nullptr);
    EXPECT_TRUE(Same(controller->CurrentView()->Drawing(), sheets[1]));
}

// The installation's registry: the sheets' stores handed out are its stores while it holds it, and none
// once the installation is gone, so nothing reaches a registry that is gone.
TEST_F(SorviPidViewerTest, TheSheetsShareTheInstallationsRegistryOnlyWhileItHoldsIt) {
    core::InstanceLocator::UnregisterInstance<model::elements::MasterElementStorage>(master.get());
    std::weak_ptr<model::elements::MasterElementStorage> installed;
    SorviPidStores stores;
    {
        PidInstallation pid;
        InstallElementStorages(pid, std::shared_ptr<model::elements::ElementStorage>(
                                        master, &master->GetThreeDElementStorage()));
        installed = pid.MasterElements;
        stores = SorviPidStores(pid.MasterElements);
        EXPECT_EQ(stores.Master(), pid.MasterElements.get());
        EXPECT_NE(stores.Elements(), nullptr);
        EXPECT_NE(stores.SketchElements(), nullptr);
        pid.Uninstall();
        EXPECT_EQ(core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(), nullptr);
    }
    EXPECT_TRUE(installed.expired());
    EXPECT_EQ(stores.Master(), nullptr);
    EXPECT_EQ(stores.Elements(), nullptr);
    EXPECT_EQ(stores.SketchElements(), nullptr);
    core::InstanceLocator::RegisterInstance<model::elements::MasterElementStorage>(master.get(), false);
}

}  // namespace
}  // namespace qzr::pid
