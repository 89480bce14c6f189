// What the viewer puts on the sample sheets it opened: a symbol file built into its rectangle, the sheet's
// file for the PDF export, the shared colours and the sheet colour settings, the text markers deleted on
// asking, and the sketch a sheet keeps when it closes.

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

using testsupport::Same;

using testsupport::SorviPidViewerTest;

// Builds a small symbol file through the same loader the sheets use, then checks what lands on the
// item, what the sheet's container counts and which sheet state stays untouched. The sheet opens
// first because the symbol is built onto the current view.
TEST_F(SorviPidViewerTest, ASymbolFileIsBuiltIntoItsRectangleOnTheCurrentSheetAtTheSymbolsScale) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    // Counted before the symbol exists, so the later check can tell the symbol's paths from those
    // the sheet brought along.
    const std::size_t sheetPaths = view->ElementContainer->AllPaths().size();
    // A symbol of half the sheet's drawing factor drawn at twice the default: scale 2 over the file.
    const std::string symbol =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" DrawingFactor="1167.186">)"
        R"(<path uid="33333333-3333-3333-3333-333333333333" d="M 0 0 L 10 0" style="stroke:#000;stroke-width:0.5;fill:none"/>)"
        R"(<path d="M 0 5 L 10 5" style="stroke:#000;stroke-width:1;fill:none"/>)"
        R"(<text attribute="TAG" style="font-size:4px"><tspan x="1" y="15">P-1</tspan></text>)"
        R"(<text attribute="TAG" style="font-size:4px"><tspan x="1" y="19">P-2</tspan></text></svg>)";
    // The path asked for here and the file written below have to name the same place, since the
    // loader only gets the path.
    const auto file = paths->GetSorviPidSvgFilePath("SYMBOL");
    {
        // The inner block closes the stream before the load starts, so the whole text is on disk
        // when the loader reads it.
        std::ofstream out(root / "Data" / "sorviPids" / "SYMBOL.svg", std::ios::binary);
        out << symbol;
    }
    auto item = std::make_shared<CustomSymbolItem>();
    // The scale is this factor over the file's own: 2334.372 / 1167.186 = 2. The path end at x =
    // 10 therefore has to arrive at x = 20.
    item->DrawingFactor = 2334.372F;
    item->Layout = engine::Canvas::CreateObject("Symbol", view->sceneObject());
    int done = 0;
    Loader().OpenPidForCustomSymbol(
        file, [&] { ++done; }, item);
    // The load runs over several frames, so neither the callback nor the built paths can be
    // checked before these have passed.
    Frames(3);
    ASSERT_EQ(done, 1);
    // Both paths are parts of the symbol (also the one without identifiers), none of the sheet.
    const auto built = item->Layout->sceneObject().GetComponentsInChildren<SorviPidLinePath>();
    // Two is asserted before the indexing below, which would otherwise read past the end of the
    // list.
    ASSERT_EQ(built.size(), 2U);
    // The sheet's container lists the symbol's two paths as well, although their objects hang
    // below the symbol's own layout.
    EXPECT_EQ(view->ElementContainer->AllPaths().size(), sheetPaths + 2);
    EXPECT_NEAR(built[0]->OriginalVertices.back().x, 20.0F, 1e-3F) << "the symbol is built at scale 2";
    EXPECT_NEAR(built[0]->Thickness, 2.0F / 3.47F, 1e-3F);
    // The item gathers the vertices of all its paths in one list, so its length is the sum over
    // both lines.
    EXPECT_EQ(item->Vertices.size(), built[0]->OriginalVertices.size() + built[1]->OriginalVertices.size());
    // The first text of an attribute shows it; the second does not break the symbol.
    ASSERT_EQ(item->AttributeTexts.size(), 1U);
    EXPECT_EQ(item->AttributeTexts.at("TAG")->text(), "P-1");
    // The reader is shared with the sheet. Once the symbol is done it must no longer point at the
    // item, or later reading would still count as part of this symbol.
    EXPECT_EQ(view->Reader->CustomSymbol, nullptr);
    EXPECT_FLOAT_EQ(view->UiElementFactory->LineThickness, 1.0F) << "the sheet's line width stays";

    // A symbol file that is missing is reported; nothing is built.
    auto missing = std::make_shared<CustomSymbolItem>();
    missing->Layout = engine::Canvas::CreateObject("Missing", view->sceneObject());
    Loader().OpenPidForCustomSymbol(
        paths->GetSorviPidSvgFilePath("NONE"), [&] { ++done; }, missing);
    Frames(3);
    // The count stays at 1 from the first symbol: the callback stands for a finished build and
    // does not run for a file that can't be found.
    EXPECT_EQ(done, 1);
    // Exactly one error in the whole test also shows that the first symbol, with its path without
    // identifiers and its repeated attribute, reported none.
    ASSERT_EQ(boxes.Errors.size(), 1U);
    EXPECT_NE(boxes.Errors[0].find("NONE"), std::string::npos);
    EXPECT_TRUE(missing->Vertices.empty());
}

// Compares the bytes handed to the export with the file on disk, once by way of opening the sheet
// and once with the sheet already in front. The number of views at the end shows that the second
// request opened nothing new.
TEST_F(SorviPidViewerTest, ThePdfExportGetsTheSheetsFileWhetherTheSheetIsOpenOrNot) {
    std::ifstream in(root / "Data" / "sorviPids" / (sheets[1]->FileName.value_or("") + ".svg"),
                     std::ios::binary);
    // Read in binary and byte for byte, so line ends are not changed before the comparison. The
    // extra parentheses keep the compiler from taking the line for a function declaration.
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> got;
    const auto take = [&](const shared::ChunkedData& data) {
        // A failed assertion leaves only this lambda, not the test. Nothing is added to the list
        // then, and the size check after the frames stops the test.
        ASSERT_TRUE(data);
        const auto bytes = data->ToArray();
        got.emplace_back(bytes.begin(), bytes.end());
    };
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    // Not open: the sheet opens and becomes current first.
    Loader().PdfOpenPid(sheets[1], take);
    // Ten frames, as for any opening, because the sheet has to be loaded and shown as well; the
    // second request below gets by with three.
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
    // One view for each of the two sheets: asking for the open sheet again made no third.
    EXPECT_EQ(tabs->GetViewsInMemory().size(), 2U);
}

// Sets each shared colour through the controller and reads it back from the open view or from the
// static colour definitions. Colour and opacity are set separately, so the checks follow which of
// the two calls decides the alpha.
TEST_F(SorviPidViewerTest, TheSharedColoursReachEverySheetWithTheirOpacityRules) {
    using math::types::Color;
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    const Color red(1, 0, 0, 1);
    controller->SetBackgroundColor(red);
    // Replaces only the alpha: red with alpha 1 becomes (1, 0, 0, 0.5), both on the open view and
    // in the controller's own value.
    controller->SetBackgroundOpacity(0.5F);
    EXPECT_EQ(view->GetBackgroundColor(), Color(1, 0, 0, 0.5F));
    EXPECT_EQ(controller->PidBackgroundColor(), Color(1, 0, 0, 0.5F));

    controller->SetMarkerColor(Color(1, 0, 0, 0.2F), false);
    // With true the new colour's own alpha is ignored: blue comes with 1 but keeps the 0.2 set
    // just before. With false, as two lines further on, the alpha of 1 is taken over.
    controller->SetMarkerColor(Color(0, 0, 1, 1), true);
    EXPECT_EQ(view->TextMarker->TextMarkerColor, Color(0, 0, 1, 0.2F)) << "the last opacity is kept";
    controller->SetMarkerColor(Color(0, 0, 1, 1), false);
    EXPECT_EQ(view->TextMarker->TextMarkerColor, Color(0, 0, 1, 1));
    controller->SetMarkerOpacity(0.3F);
    EXPECT_EQ(controller->MarkerColor(), Color(0, 0, 1, 0.3F));

    // These colours are static and outlive the fixture, so their values are kept here and put back
    // at the end for the tests that follow.
    const Color mouseOver = ColorDefinitions::MouseOverColor();
    const Color greyedOut = ColorDefinitions::GreyedOutColor();
    const Color selection = ColorDefinitions::SelectionColor();
    // Black with alpha 0 is a case of its own: the opacity of 0.5 set next must not turn it into a
    // visible half-black.
    controller->SetHighlightingColor(Color(0, 0, 0, 0));
    controller->SetHighlightingOpacity(0.5F);
    EXPECT_EQ(ColorDefinitions::MouseOverColor(), Color(0, 0, 0, 0)) << "a transparent black stays";
    controller->SetSelectionColor(Color(0, 1, 0, 1));
    controller->SetSelectionOpacity(0.25F);
    EXPECT_EQ(ColorDefinitions::SelectionColor(), Color(0, 1, 0, 0.25F));
    // The colour for background elements is stored as the greyed-out colour, which is why it is
    // read back under that name.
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
    // Makes sure the next check looks at the newly opened sheet and not at the first one, which
    // already has the blue background.
    ASSERT_NE(controller->CurrentView(), view);
    EXPECT_EQ(controller->CurrentView()->GetBackgroundColor(), Color(0, 0, 1, 1));
    ColorDefinitions::SetMouseOverColor(mouseOver, repository.get());
    ColorDefinitions::SetSelectionColor(selection, repository.get());
    ColorDefinitions::SetGreyedOutColor(greyedOut, repository.get());
}

// Draws two marker strokes with the real tool and deletes by selection. The three rounds are a
// selection without markers, one marker with the answer No, and the same marker with Yes.
TEST_F(SorviPidViewerTest, DeletingSelectedTextMarkersAsksOnlyForMarkerItemsOfTheSelection) {
    // Has to come before the strokes: the test finds markers only as sketch items of the marker
    // type, not as plain lines.
    annotate::InstallTextMarkerItems();
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    // Two marker strokes, each its own item.
    SorviPidTextMarker& tool = *view->TextMarker;
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    for (const float y : {20.0F, 80.0F}) {
        // Each pass is one whole stroke: tool on, a left press at x = 20 and at x = 90 on the same
        // height, then a right press to finish. The next pass counts on the tool being off again,
        // since this call toggles.
        tool.ToggleTextMarker();
        tool.HandlePointer({.Point = {20, y}, .LeftPressed = true});
        tool.HandlePointer({.Point = {90, y}, .LeftPressed = true});
        tool.HandlePointer({.Point = {0, 0}, .RightPressed = true});
    }
    // Looks the items up afresh on each call and returns identifiers instead of pointers, so the
    // earlier list can still be compared after an item was deleted.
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

    // Only the first of the two markers is selected; the second has to survive the deletion.
    view->State().UpdateSelection({both[0]}, false);
    boxes.Answer = false;
    controller->TextMarkerDeleteSelection();
    ASSERT_EQ(boxes.Questions.size(), 1U);
    EXPECT_EQ(boxes.Questions[0], SorviPidController::DeleteSelectedTextMarkerTerm);
    EXPECT_EQ(markers().size(), 2U) << "No keeps them";
    boxes.Answer = true;
    controller->TextMarkerDeleteSelection();
    EXPECT_EQ(markers(), std::vector<ElementIdentifier>{both[1]});
    // The store is static, so it is emptied here to keep this sheet's strokes away from later
    // tests.
    SorviPidTextMarker::StrokeStore() = nullptr;
}

// Goes through the container's marker list, not through the selection: empty list, answer No,
// answer Yes. The commands for the draw mode follow on the same sheet.
TEST_F(SorviPidViewerTest, DeletingAllTextMarkersAsksFirstAndOnlyWhenTheSheetHasSome) {
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    SorviPidView* view = controller->CurrentView();
    ASSERT_NE(view, nullptr);
    controller->TextMarkerDeleteAll();
    EXPECT_TRUE(boxes.Questions.empty()) << "nothing to delete, nothing asked";

    // This local hides the fixture's member of the same name, which other tests here use as the
    // folder of the sample files.
    auto* root = view->ElementContainer->GetComponent<engine::RectTransform>();
    SorviPidLinePath* item = view->UiElementFactory->CreateTextMarker({{10, 10}, {60, 10}}, *root,
                                                                      math::types::Color(1, 0, 0, 0.2F), 5);
    ASSERT_NE(item, nullptr);
    // The container's marker list is what the checks below count, so the line made by the factory
    // is added to it explicitly.
    view->ElementContainer->AddTextmarker(item->GetComponent<SorviPidLinePath>());
    boxes.Answer = false;
    controller->TextMarkerDeleteAll();
    ASSERT_EQ(boxes.Questions.size(), 1U);
    EXPECT_EQ(boxes.Questions[0], SorviPidController::DeleteAllTextMarkerTerm);
    EXPECT_EQ(view->ElementContainer->AllTextmarker().size(), 1U) << "No keeps the markers";
    boxes.Answer = true;
    controller->TextMarkerDeleteAll();
    // No frame runs between the command and this check: the list is empty as soon as the command
    // returns.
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

// Writes the settings as the user interface stores them, colours as hex text and opacities in
// percent, and checks that they arrive on the open sheet. There are no frames between a setting
// and its check, so each change has to take effect at once.
TEST_F(SorviPidViewerTest, TheSheetColourSettingsReachEverySheetThroughTheViewersColours) {
    // The component made below finds its target only through this registration. The cast makes
    // both sides pointers to the interface, so they can be compared.
    ASSERT_EQ(core::InstanceLocator::Resolve<interaction::views::IPidViewerColors>(),
              static_cast<interaction::views::IPidViewerColors*>(controller));
    layerOfColours =
        engine::SceneObject::Create("Colours")->AddComponent<interaction::views::GuiInteractionController>(
            nullptr, [] { return core::InstanceLocator::Resolve<interaction::views::IPidViewerColors>(); });
    // Gives the new component a frame to start before the first setting changes.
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
    // 400 percent is not cut to full opacity but falls to 0.1, so the expected alpha is neither 4
    // nor 1.
    guiState.Set(core::ConfigKey::SorviPidBackgroundColorOpacity, 400);
    EXPECT_NEAR(view->GetBackgroundColor().a, 0.1F, 1e-6F)
        << "an opacity out of range keeps the sheet visible";

    // Eight digits carry their own alpha: hex 80 is 128, and 128 / 255 is about 0.502. The
    // percentage set afterwards replaces it with 0.25 and leaves the blue alone.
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
    // Set directly and not through a setting, to put the pointer colour into the one state that
    // the highlight opacity must leave unchanged.
    ColorDefinitions::SetMouseOverColor(math::types::Color(0, 0, 0, 0), repository.get());
    guiState.Set(core::ConfigKey::SorviPidHighlightOpacity, 40);
    EXPECT_EQ(ColorDefinitions::MouseOverColor(), math::types::Color(0, 0, 0, 0))
        << "an opacity leaves a fully transparent black pointer colour alone";
    ColorDefinitions::SetSelectionColor(oldSelection, repository.get());
    ColorDefinitions::SetMouseOverColor(oldPointer, repository.get());
}

// Follows one sketch through its whole life: drawn, moved, saved on closing, restored on opening,
// replaced by a loaded file and finally left alone by unreadable content. Each stage starts from
// the state the one before left behind.
TEST_F(SorviPidViewerTest, ASheetClosedKeepsItsSketchAsItIsAndALoadedSketchFileShowsOnTheOpenSheet) {
    sketch::SorviPidSketchController& configs = sketches;
    // The locator gets the bare address here, and likewise for the display on the test's stack, so
    // both registrations are taken back at the end while the objects still exist.
    core::InstanceLocator::RegisterInstance<sketch::SorviPidSketchController>(&configs, false);
    // Stands in for the object tree and only records each call, so the test can check which sketch
    // was shown or hidden and how often.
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
    // Every rectangle gets an identifier of its own, so the one from the loaded file can't be
    // taken for the one drawn first.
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
    // Moves only the item; the descriptor was made with (50, 50). Finding (120, 80) in the sketch
    // later shows that closing took the position from the item.
    item->SetPosition({120, 80});
    // Leaves out items already destroyed but still listed. The view is a parameter because the
    // sheet gets a new one when it is opened again.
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
    // Still one descriptor: saving replaces the old form of the item and does not add a second one
    // next to it.
    ASSERT_EQ(config->Descriptors.size(), 1U);
    EXPECT_NEAR(config->Descriptors[0]->Position.x, 120, 1e-3);
    EXPECT_NEAR(config->Descriptors[0]->Position.y, 80, 1e-3);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].first, config);
    EXPECT_EQ(shown[0].second, std::optional<bool>(false));

    // Opened again, the sketch comes back from its saved forms.
    Loader().OpenPid(sheets[0], nullptr, std::nullopt);
    Frames(10);
    // The view from before the closing is gone, so the pointer is fetched again before anything
    // uses it.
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
    // The same identifier as the sketch already on the sheet, which makes the load replace that
    // sketch's items instead of adding a second sketch.
    model.Identifier = config->Identifier;
    model.Items = std::vector<sketch::ItemDescriptor>{rectangle({30, 40})};
    // Colours in the file are keyed by the element's unique identifier from the registry, while
    // the sheet's state is asked by element identifier at the end.
    model.Colors = DrawingState::GuidColors{{master->GetUid(*element), "FF0000FF"}};
    sketch::DrawingSerializationModel missing;
    missing.Folder = model.Folder;
    missing.DrawingName = "NOT-IN-THE-PACKAGE";
    auto container = sketch::ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    // Replaces the content for one drawing with two: the first matches the open sheet by folder
    // and name, the second shares the folder but has a name no sheet has.
    container->Content = sketch::WriteContent({model, missing});
    bool done = false;
    std::vector<bool> matched;
    // Has to exist before the load starts, so that the warning about the unmatched drawing is
    // caught.
    testing::ScopedLogCapture log;
    const PersistenceManager files(SheetsInMemory{controller, tabs, repository, [&] { return &configs; }});
    core::ExecutionController::StartRoutine(files.LoadConfiguration(
        container, [&] { done = true; }, false,
        [&](const std::shared_ptr<DrawingElement>& d, const sketch::DrawingSerializationModel&) {
            matched.push_back(d != nullptr);
        }));
    Frames(3);
    EXPECT_TRUE(done);
    // The callback runs for both drawings in the order of the file, with null for the one without
    // a sheet, and the load still finishes.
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
    // Well-formed JSON with a number where the list of drawings belongs, so it is the structure
    // that fails and not the syntax. The container is a copy that differs only in this content.
    broken->Content = "{\"Drawings\": 7}";
    core::ExecutionController::StartRoutine(files.LoadConfiguration(
        broken, [&] { done = true; }, false, nullptr));
    Frames(3);
    EXPECT_FALSE(done);
    // The rectangle from the earlier load is still there: the sheet is not cleared before the
    // content turns out to be unreadable.
    EXPECT_EQ(live(*view).size(), 1U);

    sketchDisplay = nullptr;
    core::InstanceLocator::UnregisterInstance<sketch::ISketchObjectDisplay>(&display);
    core::InstanceLocator::UnregisterInstance<sketch::SorviPidSketchController>(&configs);
}

}  // namespace
}  // namespace qzr::pid
