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

class SorviPidViewerTest : public testsupport::LoadedSheetsTest {};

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

TEST_F(SorviPidViewerTest, ASymbolFileIsBuiltIntoItsRectangleOnTheCurrentSheetAtTheSymbolsScale) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    const std::size_t sheetPaths = view->ElementContainer->AllPaths().size();
    // A symbol of half the sheet's drawing factor drawn at twice the default: scale 2 over the file.
    const std::string symbol =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" DrawingFactor="1167.186">)"
        R"(<path uid="33333333-3333-3333-3333-333333333333" d="M 0 0 L 10 0" style="stroke:#000;stroke-width:0.5;fill:none"/>)"
        R"(<path d="M 0 5 L 10 5" style="stroke:#000;stroke-width:1;fill:none"/>)"
        R"(<text attribute="TAG" style="font-size:4px"><tspan x="1" y="15">P-1</tspan></text>)"
        R"(<text attribute="TAG" style="font-size:4px"><tspan x="1" y="19">P-2</tspan></text></svg>)";
    const auto file = paths->GetSorviPidSvgFilePath("SYMBOL");
    {
        std::ofstream out(root / "Data" / "sorviPids" / "SYMBOL.svg", std::ios::binary);
        out << symbol;
    }
    auto item = std::make_shared<CustomSymbolItem>();
    item->DrawingFactor = 2334.372F;
    item->Layout = engine::Canvas::CreateObject("Symbol", view->sceneObject());
    int done = 0;
    Loader().OpenPidForCustomSymbol(
        file, [&] { ++done; }, item);
    Frames(3);
    ASSERT_EQ(done, 1);
    // Both paths are parts of the symbol (also the one without identifiers), none of the sheet.
    const auto built = item->Layout->sceneObject().GetComponentsInChildren<SorviPidLinePath>();
    ASSERT_EQ(built.size(), 2U);
    EXPECT_EQ(view->ElementContainer->AllPaths().size(), sheetPaths + 2);
    EXPECT_NEAR(built[0]->OriginalVertices.back().x, 20.0F, 1e-3F) << "the symbol is built at scale 2";
    EXPECT_NEAR(built[0]->Thickness, 2.0F / 3.47F, 1e-3F);
    EXPECT_EQ(item->Vertices.size(), built[0]->OriginalVertices.size() + built[1]->OriginalVertices.size());
    // The first text of an attribute shows it; the second does not break the symbol.
    ASSERT_EQ(item->AttributeTexts.size(), 1U);
    EXPECT_EQ(item->AttributeTexts.at("TAG")->text(), "P-1");
    EXPECT_EQ(view->Reader->CustomSymbol, nullptr);
    EXPECT_FLOAT_EQ(view->UiElementFactory->LineThickness, 1.0F) << "the sheet's line width stays";

    // A symbol file that is missing is reported; nothing is built.
    auto missing = std::make_shared<CustomSymbolItem>();
    missing->Layout = engine::Canvas::CreateObject("Missing", view->sceneObject());
    Loader().OpenPidForCustomSymbol(
        paths->GetSorviPidSvgFilePath("NONE"), [&] { ++done; }, missing);
    Frames(3);
    EXPECT_EQ(done, 1);
    ASSERT_EQ(boxes.Errors.size(), 1U);
    EXPECT_NE(boxes.Errors[0].find("NONE"), std::string::npos);
    EXPECT_TRUE(missing->Vertices.empty());
}

TEST_F(SorviPidViewerTest, ThePdfExportGetsTheSheetsFileWhetherTheSheetIsOpenOrNot) {
    std::ifstream in(root / "Data" / "sorviPids" / (sheets[1]->FileName.value_or("") + ".svg"),
                     std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> got;
    const auto take = [&](const shared::ChunkedData& data) {
        ASSERT_TRUE(data);
        const auto bytes = data->ToArray();
        got.emplace_back(bytes.begin(), bytes.end());
    };
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    // Not open: the sheet opens and becomes current first.
    Loader().PdfOpenPid(sheets[1], take);
    Frames(10);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0], expected);
    ASSERT_NE(controller->CurrentView(), nullptr);
    EXPECT_TRUE(Same(controller->CurrentView()->Drawing(), sheets[1]));
    EXPECT_EQ(controller->CurrentView()->FilePath()->ToString(),
              Loader().GetDownloadPath(*sheets[1]).ToString());
    // Open: only the file is fetched again.
    Loader().PdfOpenPid(sheets[1], take);
    Frames(3);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got[1], expected);
    EXPECT_EQ(tabs->GetViewsInMemory().size(), 2U);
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

TEST_F(SorviPidViewerTest, TheSharedColoursReachEverySheetWithTheirOpacityRules) {
    using math::types::Color;
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    const Color red(1, 0, 0, 1);
    controller->SetBackgroundColor(red);
    controller->SetBackgroundOpacity(0.5F);
    EXPECT_EQ(view->GetBackgroundColor(), Color(1, 0, 0, 0.5F));
    EXPECT_EQ(controller->PidBackgroundColor(), Color(1, 0, 0, 0.5F));

    controller->SetMarkerColor(Color(1, 0, 0, 0.2F), false);
    controller->SetMarkerColor(Color(0, 0, 1, 1), true);
    EXPECT_EQ(view->TextMarker->TextMarkerColor, Color(0, 0, 1, 0.2F)) << "the last opacity is kept";
    controller->SetMarkerColor(Color(0, 0, 1, 1), false);
    EXPECT_EQ(view->TextMarker->TextMarkerColor, Color(0, 0, 1, 1));
    controller->SetMarkerOpacity(0.3F);
    EXPECT_EQ(controller->MarkerColor(), Color(0, 0, 1, 0.3F));

    const Color mouseOver = ColorDefinitions::MouseOverColor();
    const Color greyedOut = ColorDefinitions::GreyedOutColor();
    const Color selection = ColorDefinitions::SelectionColor();
    controller->SetHighlightingColor(Color(0, 0, 0, 0));
    controller->SetHighlightingOpacity(0.5F);
    EXPECT_EQ(ColorDefinitions::MouseOverColor(), Color(0, 0, 0, 0)) << "a transparent black stays";
    controller->SetSelectionColor(Color(0, 1, 0, 1));
    controller->SetSelectionOpacity(0.25F);
    EXPECT_EQ(ColorDefinitions::SelectionColor(), Color(0, 1, 0, 0.25F));
    controller->SetBackgroundElementColor(Color(0.5F, 0.5F, 0.5F, 1));
    EXPECT_EQ(ColorDefinitions::GreyedOutColor(), Color(0.5F, 0.5F, 0.5F, 1));

    // The settings reach the controller as the viewer's colours.
    EXPECT_EQ(core::InstanceLocator::Resolve<interaction::views::IPidViewerColors>(), controller);

    // A sheet opened later takes the shared background; undoing colour files keeps it.
    controller->SetBackgroundColor(Color(0, 0, 1, 1));
    controller->UndoColor();
    EXPECT_EQ(view->GetBackgroundColor(), Color(0, 0, 1, 1));
    Loader().OpenPid(sheets[1], nullptr, std::nullopt);
    Frames(10);
    ASSERT_NE(controller->CurrentView(), view);
    EXPECT_EQ(controller->CurrentView()->GetBackgroundColor(), Color(0, 0, 1, 1));
    ColorDefinitions::SetMouseOverColor(mouseOver);
    ColorDefinitions::SetSelectionColor(selection);
    ColorDefinitions::SetGreyedOutColor(greyedOut);
}

TEST_F(SorviPidViewerTest, DeletingSelectedTextMarkersAsksOnlyForMarkerItemsOfTheSelection) {
    annotate::InstallTextMarkerItems();
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    // Two marker strokes, each its own item.
    SorviPidTextMarker& tool = *view->TextMarker;
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    for (const float y : {20.0F, 80.0F}) {
        tool.ToggleTextMarker();
        tool.HandlePointer({.Point = {20, y}, .LeftPressed = true});
        tool.HandlePointer({.Point = {90, y}, .LeftPressed = true});
        tool.HandlePointer({.Point = {0, 0}, .RightPressed = true});
    }
    const auto markers = [&] {
        std::vector<ElementIdentifier> ids;
        for (sketch::BaseSketchItem* item : sketch::SorviPidSketchItems::Of(*view).Items()) {
            if (dynamic_cast<annotate::TextMarkerItem*>(item) != nullptr) {
                ids.push_back(item->ElementId);
            }
        }
        return ids;
    };
    const std::vector<ElementIdentifier> both = markers();
    ASSERT_EQ(both.size(), 2U);

    // A selection without markers asks nothing.
    view->State().ClearSelection(false);
    controller->TextMarkerDeleteSelection();
    EXPECT_TRUE(boxes.Questions.empty());

    view->State().UpdateSelection({both[0]}, false);
    boxes.Answer = false;
    controller->TextMarkerDeleteSelection();
    ASSERT_EQ(boxes.Questions.size(), 1U);
    EXPECT_EQ(boxes.Questions[0], SorviPidController::DeleteSelectedTextMarkerTerm);
    EXPECT_EQ(markers().size(), 2U) << "No keeps them";
    boxes.Answer = true;
    controller->TextMarkerDeleteSelection();
    EXPECT_EQ(markers(), std::vector<ElementIdentifier>{both[1]});
    SorviPidTextMarker::StrokeStore() = nullptr;
}

TEST_F(SorviPidViewerTest, DeletingAllTextMarkersAsksFirstAndOnlyWhenTheSheetHasSome) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    controller->TextMarkerDeleteAll();
    EXPECT_TRUE(boxes.Questions.empty()) << "nothing to delete, nothing asked";

    auto* root = view->ElementContainer->GetComponent<engine::RectTransform>();
    SorviPidLinePath* item = view->UiElementFactory->CreateTextMarker({{10, 10}, {60, 10}}, *root,
                                                                      math::types::Color(1, 0, 0, 0.2F), 5);
    ASSERT_NE(item, nullptr);
    view->ElementContainer->AddTextmarker(item->GetComponent<SorviPidLinePath>());
    boxes.Answer = false;
    controller->TextMarkerDeleteAll();
    ASSERT_EQ(boxes.Questions.size(), 1U);
    EXPECT_EQ(boxes.Questions[0], SorviPidController::DeleteAllTextMarkerTerm);
    EXPECT_EQ(view->ElementContainer->AllTextmarker().size(), 1U) << "No keeps the markers";
    boxes.Answer = true;
    controller->TextMarkerDeleteAll();
    EXPECT_TRUE(view->ElementContainer->AllTextmarker().empty());

    // The draw-mode commands set the current sheet's marker.
    controller->TextMarkerRightAngleDrawing();
    EXPECT_EQ(view->TextMarker->CurrentDrawMode(), TextMarkerDrawMode::RightAngle);
    controller->TextMarkerLineDrawing();
    EXPECT_EQ(view->TextMarker->CurrentDrawMode(), TextMarkerDrawMode::Line);
    controller->ToggleTextMarker();
    EXPECT_TRUE(view->TextMarker->DrawingActive());
    controller->ToggleTextMarker();
    EXPECT_FALSE(view->TextMarker->DrawingActive());
}

TEST_F(SorviPidViewerTest, TheSheetColourSettingsReachEverySheetThroughTheViewersColours) {
    ASSERT_EQ(core::InstanceLocator::Resolve<interaction::views::IPidViewerColors>(),
              static_cast<interaction::views::IPidViewerColors*>(controller));
    layerOfColours =
        engine::SceneObject::Create("Colours")->AddComponent<interaction::views::GuiInteractionController>(
            nullptr);
    Frames(1);
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    const math::types::Color oldSelection = ColorDefinitions::SelectionColor();
    const math::types::Color oldPointer = ColorDefinitions::MouseOverColor();

    guiState.Set(core::ConfigKey::SorviPidBackgroundColor, std::string("#ff0000"));
    EXPECT_EQ(view->GetBackgroundColor(), math::types::Color(1, 0, 0, 1));
    guiState.Set(core::ConfigKey::SorviPidBackgroundColorOpacity, 50);
    EXPECT_EQ(view->GetBackgroundColor(), math::types::Color(1, 0, 0, 0.5F));
    guiState.Set(core::ConfigKey::SorviPidBackgroundColorOpacity, 400);
    EXPECT_NEAR(view->GetBackgroundColor().a, 0.1F, 1e-6F)
        << "an opacity out of range keeps the sheet visible";

    guiState.Set(core::ConfigKey::SorviPidMarkerColor, std::string("#0000ff80"));
    EXPECT_NEAR(view->TextMarker->TextMarkerColor.b, 1.0F, 1e-6F);
    EXPECT_NEAR(view->TextMarker->TextMarkerColor.a, 128.0F / 255.0F, 1e-3F);
    guiState.Set(core::ConfigKey::SorviPidMarkerOpacity, 25);
    EXPECT_NEAR(view->TextMarker->TextMarkerColor.a, 0.25F, 1e-6F);
    EXPECT_NEAR(view->TextMarker->TextMarkerColor.b, 1.0F, 1e-6F);

    guiState.Set(core::ConfigKey::SorviPidSelectionColor, std::string("#00ff00"));
    EXPECT_EQ(ColorDefinitions::SelectionColor(), math::types::Color(0, 1, 0, 1));
    guiState.Set(core::ConfigKey::SorviPidSelectionOpacity, 40);
    EXPECT_NEAR(ColorDefinitions::SelectionColor().a, 0.4F, 1e-6F);
    ColorDefinitions::SetMouseOverColor(math::types::Color(0, 0, 0, 0));
    guiState.Set(core::ConfigKey::SorviPidHighlightOpacity, 40);
    EXPECT_EQ(ColorDefinitions::MouseOverColor(), math::types::Color(0, 0, 0, 0))
        << "an opacity leaves a fully transparent black pointer colour alone";
    ColorDefinitions::SetSelectionColor(oldSelection);
    ColorDefinitions::SetMouseOverColor(oldPointer);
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

TEST_F(SorviPidViewerTest, ASheetClosedKeepsItsSketchAsItIsAndALoadedSketchFileShowsOnTheOpenSheet) {
    sketch::SorviPidSketchController& configs = sketches;
    core::InstanceLocator::RegisterInstance<sketch::SorviPidSketchController>(&configs, false);
    struct Display final : sketch::ISketchObjectDisplay {
        void ShowSketchObject(const sketch::SketchConfigPtr& c, std::optional<bool> show) override {
            Shown.emplace_back(c, show);
        }
        std::vector<sketch::BaseSketchItem*> ItemsOfEditedSketch() const override { return {}; }
        std::vector<std::pair<sketch::SketchConfigPtr, std::optional<bool>>> Shown;
    } display;
    core::InstanceLocator::RegisterInstance<sketch::ISketchObjectDisplay>(&display, false);
    sketchDisplay = &display;
    itemServices->Sketches = &sketches;
    auto& shown = display.Shown;
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    auto config = std::make_shared<sketch::SorviPidSketchConfig>();
    config->Identifier = core::Guid::NewGuid();
    config->DrawingElement = sheets[0];
    config->SetActive(true, &configs);
    configs.AddSketchConfig(config);
    const auto rectangle = [](Vector2 at) {
        auto d = sketch::SketchItemFactory::CreateStandardDescriptor<sketch::RectangleDescriptor>(
            sketch::SketchItemType::Rectangle);
        d->Position = at;
        d->ObjectId = core::Guid::NewGuid();
        return d;
    };
    const auto drawn = rectangle({50, 50});
    sketch::BaseSketchItem* item = sketch::SketchItemFactory::CreateSketchItem(*drawn);
    ASSERT_NE(item, nullptr);
    config->Descriptors.push_back(drawn);
    item->SetPosition({120, 80});
    const auto live = [&](SorviPidView& v) {
        std::vector<sketch::BaseSketchItem*> out;
        for (sketch::BaseSketchItem* i : sketch::SorviPidSketchItems::Of(v).Items()) {
            if (!i->isDestroyed()) {
                out.push_back(i);
            }
        }
        return out;
    };

    // Closing the sheet in front: the moved item is saved where it is now, and its sketch is hidden in
    // the object tree.
    tabs->CloseView(view);
    Frames(2);
    EXPECT_FALSE(tabs->Contains(sheets[0]));
    ASSERT_EQ(config->Descriptors.size(), 1U);
    EXPECT_NEAR(config->Descriptors[0]->Position.x, 120, 1e-3);
    EXPECT_NEAR(config->Descriptors[0]->Position.y, 80, 1e-3);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].first, config);
    EXPECT_EQ(shown[0].second, std::optional<bool>(false));

    // Opened again, the sketch comes back from its saved forms.
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(live(*view).size(), 1U);
    EXPECT_NEAR(live(*view)[0]->Position().x, 120, 1e-3);

    // A sketch file of this sketch loads onto the open sheet: its items replace the sketch's, the sheet
    // takes its colours; a drawing the package lacks is reported and skipped.
    std::optional<model::elements::ElementIdentifier> element;
    for (const auto& id : repository->GetElementsIn({sheets[0]})) {
        element = id;
        break;
    }
    ASSERT_TRUE(element.has_value());
    sketch::DrawingSerializationModel model;
    model.Folder = sheets[0]->DrawingFolder.value_or("");
    model.DrawingName = sheets[0]->DisplayName.value_or("");
    model.Identifier = config->Identifier;
    model.Items = std::vector<sketch::ItemDescriptor>{rectangle({30, 40})};
    model.Colors = DrawingState::GuidColors{{master->GetUid(*element), "FF0000FF"}};
    sketch::DrawingSerializationModel missing;
    missing.Folder = model.Folder;
    missing.DrawingName = "NOT-IN-THE-PACKAGE";
    auto container = sketch::ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    container->Content = sketch::WriteContent({model, missing});
    bool done = false;
    std::vector<bool> matched;
    testing::ScopedLogCapture log;
    core::ExecutionController::StartRoutine(PersistenceManager::LoadConfiguration(
        container, [&] { done = true; }, false,
        [&](const std::shared_ptr<DrawingElement>& d, const sketch::DrawingSerializationModel&) {
            matched.push_back(d != nullptr);
        }));
    Frames(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(matched, (std::vector<bool>{true, false}));
    EXPECT_EQ(log->Count(core::LogLevel::Warning,
                         "No corresponding drawing found for: NOT-IN-THE-PACKAGE (folder - \"" +
                             model.Folder + "\")"),
              1);
    const auto items = live(*view);
    ASSERT_EQ(items.size(), 1U) << "the sketch's former item leaves the sheet";
    EXPECT_NEAR(items[0]->Position().x, 30, 1e-3);
    EXPECT_NEAR(items[0]->Position().y, 40, 1e-3);
    EXPECT_TRUE(view->State().GetColor(*element).has_value());

    // Content that can't be read changes nothing and calls nothing back.
    done = false;
    auto broken = std::make_shared<shared::SerializationContainer>(*container);
    broken->Content = "{\"Drawings\": 7}";
    core::ExecutionController::StartRoutine(PersistenceManager::LoadConfiguration(
        broken, [&] { done = true; }, false, nullptr));
    Frames(3);
    EXPECT_FALSE(done);
    EXPECT_EQ(live(*view).size(), 1U);

    sketchDisplay = nullptr;
    core::InstanceLocator::UnregisterInstance<sketch::ISketchObjectDisplay>(&display);
    core::InstanceLocator::UnregisterInstance<sketch::SorviPidSketchController>(&configs);
}

}  // namespace
}  // namespace qzr::pid
