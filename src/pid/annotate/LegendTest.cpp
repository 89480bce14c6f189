/*
 * Checks legends from their layout to their project file form. The sheet tests build rows on a
 * test sheet and read them back through the manager, so they see what the sheet really holds; the
 * menu tests drive the handlers through GUI state changes and messages. The position tests work on
 * containers alone and need no sheet. Manager and position store are shared by the whole process,
 * which is why the fixture resets the store around each sheet test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "engine/text/TextGraphic.h"
#include "pid/annotate/LegendHandlers.h"
#include "pid/annotate/LegendItem.h"
#include "pid/annotate/LegendManager.h"
#include "pid/annotate/LegendPositions.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {
namespace {

using math::types::Color;

const Color Red(1, 0, 0, 1);
const Color Blue(0, 0, 1, 1);

// Gives each test a sheet at the reference drawing factor with no stored positions.
class LegendSheetTest : public ::testing::Test {
protected:
    // At the reference factor the default text size stays 5, so rows stand 10 apart and the
    // expected coordinates can be worked out by hand.
    void SetUp() override {
        LegendFactory::Register();
        SorviPidLegendPersistenceManager::Store() = LegendPositionStore{};
        sheet.view->DrawingFactor = BaseSketchItem::ReferenceDrawingFactor;
    }
    void TearDown() override {
        // The GUI state is a local variable of the test body and is already gone here, so the
        // services must not keep its address while the sheet is torn down.
        sheet.services->Program.GuiState = nullptr;
        SorviPidLegendPersistenceManager::Store() = LegendPositionStore{};
    }
    // The GUI state the legends read their settings from, as the sheet's items are handed it.
    void UseGuiState(core::GuiStateHandler& state) { sheet.services->Program.GuiState = &state; }

    // Lists the row texts in sheet order, hidden rows included, so it shows which rows exist and
    // not which are seen.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (LegendItem* row : manager.GetLegendItems(*sheet.view)) {
            out.push_back(row->Name());
        }
        return out;
    }

    sketch::testsupport::OpenSheet sheet;
    SorviPidLegendManager& manager = SorviPidLegendManager::Instance();
};

TEST(LegendTextTest, AColourRulesTextIsTheLastPieceOfItsCondition) {
    // The cases cover an empty piece at the end, at the start and twice in a row, and texts
    // without any "=", which come back unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"DIAMETER=100", "100"}, {"A=B=C", "C"}, {"A=", "A"}, {"B", "B"}, {"=X==", "X"}, {"", ""}};
    for (const auto& [query, text] : cases) {
        EXPECT_EQ(SorviPidLegendManager::DisplayStyleText(query), text) << query;
    }
}

TEST_F(LegendSheetTest, RowsStandTwoTextSizesApartWithTheirSquaresLeftOfTheText) {
    // Two of the four entries yield no row: one has no text and one has no colour. "B" is
    // therefore the second row, at 90 - 2 × 5 = 80, and not the fourth at 60.
    const std::vector<LegendEntry> entries{{"1", Red}, {"", Blue}, {"Y", std::nullopt}, {"B", Blue}};
    manager.CreateLegendItems(*sheet.view, LegendType::DisplayStyle, entries, {150, 90}, true);
    sheet.Frames(1);
    const auto rows = manager.GetLegendItems(*sheet.view);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"1", "B"}));
    EXPECT_FLOAT_EQ(rows[0]->FontSize, 5.0F);
    EXPECT_EQ(rows[0]->Anchor(), Vector2(150, 90));
    EXPECT_EQ(rows[1]->Anchor(), Vector2(150, 80));
    // The outline begins at the lower right corner, one text size left of the anchor: 150 - 5 =
    // 145. It runs to 140 on the left and to 85 at the top, and repeats its first point to close.
    EXPECT_EQ(rows[1]->Vertices,
              (std::vector<Vector2>{{145, 80}, {140, 80}, {140, 85}, {145, 85}, {145, 80}}));
    ASSERT_NE(rows[0]->LinePath, nullptr);
    // A square without a fill falls back to the default colour, so it shows as a failed comparison
    // and not as an exception.
    EXPECT_EQ(rows[0]->LinePath->FillColor.value_or(Color()), Red);
    ASSERT_NE(rows[1]->Text(), nullptr);
    EXPECT_EQ(rows[1]->Text()->text(), "B");
    EXPECT_TRUE(manager.ExistsLegends(*sheet.view, LegendType::DisplayStyle));
    // The question names Layer while the legend is of type DisplayStyle, so it counts as another
    // type. On a sheet without rows this would be false as well as ExistsLegends.
    EXPECT_TRUE(manager.ExistsOtherTypeLegends(*sheet.view, LegendType::Layer));
    // The first placement is remembered for the drawing.
    const Vector2* stored = SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheet.drawing);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, Vector2(150, 90));
}

TEST_F(LegendSheetTest, ADeletedRowTakesItsTextAndSquareOutOfTheSheetAndLeavesTheOthers) {
    manager.CreateLegendItems(*sheet.view, LegendType::Layer, {{"a", Red}, {"b", Blue}}, {50, 50}, true);
    sheet.Frames(1);
    const auto rows = manager.GetLegendItems(*sheet.view);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_NE(rows[0]->Text(), nullptr);
    ASSERT_NE(rows[0]->LinePath, nullptr);
    // The addresses are noted before the deletion and serve for comparison alone afterwards;
    // neither may be dereferenced once the row is gone.
    const auto* text = rows[0]->Text();
    const auto* square = rows[0]->LinePath;
    const auto* kept = rows[1]->Text();
    SorviPidElementContainer& container = *sheet.view->ElementContainer;
    const auto holds = [](const auto& list, const auto* item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    // Without this check the search after the deletion would also succeed for a text that had
    // never been in the container.
    ASSERT_TRUE(holds(container.AllTexts(), text));

    // `rows[0]` must not be used from here on. `rows[1]` stays valid, since deleting one row
    // leaves the other objects alone.
    manager.DeleteLegend(*sheet.view, rows[0]);
    EXPECT_FALSE(holds(container.AllTexts(), text));
    EXPECT_FALSE(holds(container.AllPaths(), square));
    EXPECT_EQ(rows[1]->LinePath != nullptr, true);
    EXPECT_TRUE(holds(container.AllTexts(), kept));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b"}));
}

TEST_F(LegendSheetTest, TheLegendSizeFollowsTheSettingAndTheSheetsDrawingFactor) {
    core::GuiStateHandler state;
    UseGuiState(state);
    state.Set(core::ConfigKey::SorviPidLegendTextFontSize, 8);
    // Half the reference factor halves the setting of 8 to a text size of 4, so the second row
    // stands 8 lower, at 50 - 8 = 42.
    sheet.view->DrawingFactor = BaseSketchItem::ReferenceDrawingFactor / 2;
    manager.CreateLegendItems(*sheet.view, LegendType::Layer, {{"a", Red}, {"b", Red}}, {50, 50}, true);
    const auto rows = manager.GetLegendItems(*sheet.view);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_FLOAT_EQ(rows[0]->FontSize, 4.0F);
    EXPECT_EQ(rows[1]->Anchor(), Vector2(50, 42));
}

TEST_F(LegendSheetTest, AReplacedLegendStandsAtTheStoredPositionAndMovesAsOneColumn) {
    manager.CreateLegendItems(*sheet.view, LegendType::Layer, {{"a", Red}, {"b", Blue}}, {100, 60}, true);
    auto rows = manager.GetLegendItems(*sheet.view);
    // The second row starts at (100, 50), so the offset is (-70, -30) and the first row goes from
    // (100, 60) to (30, 30). The target belongs to the row that is dragged, not to the top of the
    // column.
    manager.MoveLegends(*rows[1], {30, 20}, *sheet.view, true);
    EXPECT_EQ(rows[0]->Anchor(), Vector2(30, 30));
    EXPECT_EQ(rows[1]->Anchor(), Vector2(30, 20));
    // The square follows its text: its first point is one text size left of the new anchor, 30 - 5
    // = 25.
    EXPECT_EQ(rows[1]->Vertices.front(), Vector2(25, 20));
    // The position stored at creation, (100, 60), takes the same offset and so matches the first
    // row again.
    EXPECT_EQ(*SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheet.drawing), Vector2(30, 30));

    // Another kind replaces the rows; the drawing's position wins over the one asked for.
    manager.EditLegendItems(*sheet.view, LegendType::CustomAttribute, {{"x", Red}, {"y", Red}, {"z", Red}},
                            true);
    sheet.Frames(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "y", "z"}));
    // The rows must be fetched again, because the edit destroyed the ones the old pointers led to.
    rows = manager.GetLegendItems(*sheet.view);
    EXPECT_EQ(rows[0]->Anchor(), Vector2(30, 30));
    EXPECT_EQ(rows[0]->LegendType, LegendType::CustomAttribute);

    // Moving without storing leaves the stored position.
    manager.MoveLegends(*rows[0], {0, 0}, *sheet.view, false);
    EXPECT_EQ(*SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheet.drawing), Vector2(30, 30));

    manager.Toggle(*sheet.view, false);
    // Rows are hidden and not removed, so the pointer fetched before the toggle is still good.
    EXPECT_FALSE(rows[2]->Visible());
    // The square has a scene object of its own, which has to be switched off along with the row.
    EXPECT_FALSE(rows[2]->LinePath->sceneObject().activeSelf());

    // No entries: the legend goes and none comes.
    manager.EditLegendItems(*sheet.view, LegendType::CustomAttribute, {}, true);
    sheet.Frames(1);
    EXPECT_TRUE(manager.GetLegendItems(*sheet.view).empty());
    // The item list itself must be empty too: GetLegendItems alone would not show a destroyed row
    // left behind in it, since it skips such rows.
    EXPECT_TRUE(sketch::SorviPidSketchItems::Of(*sheet.view).Items().empty());
}

// Walks through the order of the sources: the caller's position while the switch is unset, then
// the common default, then the drawing's own position.
TEST_F(LegendSheetTest, TheCommonDefaultIsUsedOnlyWhenSwitchedOnAndSet) {
    core::GuiStateHandler state;
    UseGuiState(state);
    SorviPidLegendPersistenceManager::SetDefaultLegendPosition({12, 34});
    EXPECT_EQ(manager.ResolveLegendPosition(*sheet.view, {1, 2}), Vector2(1, 2));
    // The call above has stored (1, 2) for the drawing. Without clearing the map, that position
    // would win and the common default would not be reached.
    SorviPidLegendPersistenceManager::GetLegendPositions().Clear();
    state.Set(core::ConfigKey::SorviPidDefaultLegendPositionActive, true);
    EXPECT_EQ(manager.ResolveLegendPosition(*sheet.view, {1, 2}), Vector2(12, 34));
    // Once stored, the drawing keeps its position.
    SorviPidLegendPersistenceManager::SetDefaultLegendPosition({50, 50});
    EXPECT_EQ(manager.ResolveLegendPosition(*sheet.view, {1, 2}), Vector2(12, 34));
}

TEST_F(LegendSheetTest, ARowExportsItsLinesLastFirstThenItsSquareAndNothingWhenHidden) {
    // A text of two lines makes two text elements, so with the square three elements are expected.
    manager.CreateLegendItems(*sheet.view, LegendType::Layer, {{"first\nsecond", Red}}, {40, 30}, true);
    sheet.Frames(1);
    LegendItem* row = manager.GetLegendItems(*sheet.view).front();
    const auto svg = row->ToSvgElement(100.0F);
    ASSERT_EQ(svg.size(), 3U);
    EXPECT_EQ(svg[0].Name, "text");
    EXPECT_EQ(svg[0].Text, "second");
    EXPECT_EQ(*svg[0].Attribute("id"), "text" + row->ElementId.ToString());
    EXPECT_EQ(svg[1].Text, "first");
    // Only the first text element written carries the row's id; the other line has an empty one,
    // so no id appears twice in the exported sheet.
    EXPECT_EQ(*svg[1].Attribute("id"), "");
    const std::string& style = *svg[0].Attribute("style");
    EXPECT_NE(style.find("font-size:5px;font-family:Arial Narrow;"), std::string::npos) << style;
    EXPECT_NE(style.find("fill:#FF0000;"), std::string::npos) << style;
    // The earlier line stands one text size higher (smaller SVG y).
    const auto y = [](const SvgElement& e) {
        const std::string& t = *e.Attribute("transform");
        return std::stod(t.substr(t.rfind(',') + 1));
    };
    // SVG heights grow downwards, so the lower line "second" has the larger value, by one text
    // size of 5.
    EXPECT_NEAR(y(svg[0]) - y(svg[1]), 5.0, 1e-4);
    // The 21 characters compared end after the x value of 40. The height is left out because it is
    // checked separately above, as a difference.
    EXPECT_EQ(svg[0].Attribute("transform")->substr(0, 21), "matrix(1, 0, 0, 1,40,");
    EXPECT_EQ(svg[2].Name, "path");
    EXPECT_EQ(*svg[2].Attribute("style"), "fill:#FF0000;stroke:none");
    EXPECT_FALSE(svg[2].Attribute("d")->empty());

    // Hiding affects the export at once; no frame is run in between.
    row->SetShown(false);
    EXPECT_TRUE(row->ToSvgElement(100.0F).empty());
}

TEST_F(LegendSheetTest, SavedRowsComeBackFromTheirDescriptors) {
    // The rows are built hidden, so the test also shows that the visibility survives saving.
    manager.CreateLegendItems(*sheet.view, LegendType::Layer, {{"a", Red}, {"b", Blue}}, {70, 40}, false);
    std::vector<std::shared_ptr<sketch::LegendDescriptor>> saved;
    for (LegendItem* row : manager.GetLegendItems(*sheet.view)) {
        // Serialize returns the base type, so the cast also checks that a legend row saves itself
        // as a legend descriptor.
        auto d = std::dynamic_pointer_cast<sketch::LegendDescriptor>(row->Serialize());
        ASSERT_NE(d, nullptr);
        // Through the saved JSON form, as a sketch configuration keeps it.
        saved.push_back(std::dynamic_pointer_cast<sketch::LegendDescriptor>(
            sketch::ReadDescriptors("[" + d->ToJson().dump() + "]").front()));
    }
    // The old rows have to go first, or the count after restoring would include them.
    manager.RemoveLegends(*sheet.view);
    sheet.Frames(1);
    ASSERT_TRUE(manager.GetLegendItems(*sheet.view).empty());
    // This overload takes the anchors from the descriptors and does not ask for the drawing's
    // stored position.
    manager.CreateLegendItems(*sheet.view, saved);
    const auto rows = manager.GetLegendItems(*sheet.view);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1]->Name(), "b");
    // The second row was saved at 40 - 2 × 5 = 30 and returns there without a new layout.
    EXPECT_EQ(rows[1]->Anchor(), Vector2(70, 30));
    EXPECT_EQ(rows[1]->LegendType, LegendType::Layer);
    EXPECT_FLOAT_EQ(rows[1]->FontSize, 5.0F);
    EXPECT_FALSE(rows[1]->Visible());
    EXPECT_EQ(rows[1]->LinePath->FillColor.value_or(Color()), Blue);
}

// Runs one sheet through the layer and colour file switches in a row; each step starts from the
// legend the step before has left, so the order matters.
TEST_F(LegendSheetTest, TheMenuSwitchesPlaceHideAndReplaceTheLegendsOfTheSheetInFront) {
    core::GuiStateHandler state;
    UseGuiState(state);
    core::MessageManager messages;
    // The handlers are given a function for the sheet in front and not the sheet itself, so that
    // the answer can change during their life.
    SorviPidLegendHandlers handlers(
        manager, [this] { return sheet.view; }, &messages, &state);
    auto* layers = sketch::SorviPidLayerManager::GetLayerManager(sheet.view);
    layers->Create("Pumps", Red);
    // Both layers are visible, but nothing is placed on "Empty", so it must not appear in the
    // legend.
    layers->Create("Empty", Blue);
    auto rectangle = sketch::SketchItemFactory::CreateStandardDescriptor<sketch::RectangleDescriptor>(
        sketch::SketchItemType::Rectangle);
    // The layer is named in the descriptor, which puts the rectangle on "Pumps" when it is created
    // and makes that layer count as used.
    rectangle->LayerName = "Pumps";
    ASSERT_NE(rectangle->CreateSketchItem(), nullptr);

    // Only layers that hold items get rows.
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, true);
    EXPECT_EQ(handlers.GlobalLegendType(), LegendType::Layer);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Pumps"});
    LegendItem* row = manager.GetLegendItems(*sheet.view).front();
    EXPECT_TRUE(row->Visible());
    // Off hides, on rebuilds at the stored place.
    manager.MoveLegends(*row, {20, 30}, *sheet.view, true);
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, false);
    // One row must still exist while the switch is off, which tells hiding from removing.
    ASSERT_EQ(manager.GetLegendItems(*sheet.view).size(), 1U);
    EXPECT_FALSE(manager.GetLegendItems(*sheet.view).front()->Visible());
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, true);
    sheet.Frames(1);
    ASSERT_EQ(manager.GetLegendItems(*sheet.view).size(), 1U);
    EXPECT_TRUE(manager.GetLegendItems(*sheet.view).front()->Visible());
    EXPECT_EQ(manager.GetLegendItems(*sheet.view).front()->Anchor(), Vector2(20, 30));

    // A layer change that is no visibility change leaves the legend; hiding the layer takes its row away.
    layers->GetLayer(std::string("Pumps"))->SetVisible(false);
    messages.Send(core::MessageType::SorviPidLayerChanged, true, core::MessageSender("Rename"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Pumps"});
    // On this message the legend is built anew from the visible layers in use. None is left, so no
    // row remains.
    messages.Send(core::MessageType::SorviPidLayerChanged, true,
                  core::MessageSender(sketch::SorviPidLayerManager::ChangeVisible));
    sheet.Frames(1);
    EXPECT_TRUE(Texts().empty());

    // The colour rules of a colour file replace the layer rows once their switch is on.
    state.Set(core::ConfigKey::SorviPidDisplayStylePlaceLegend, true);
    // The conditions become texts through DisplayStyleText: "A=1" gives "1", "B" stays and "C="
    // gives "C".
    handlers.SetAffectedStyles({{sheet.drawing, {{"A=1", Red}, {"B", Blue}, {"C=", Red}}}});
    sheet.Frames(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "B", "C"}));
    // The texts alone would not show the kind of legend, so the type is checked as well.
    EXPECT_TRUE(manager.ExistsLegends(*sheet.view, LegendType::DisplayStyle));
    // A colour file that colours nothing of this sheet takes its legend away.
    handlers.SetAffectedStyles({});
    sheet.Frames(1);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(LegendSheetTest, ASheetComingToTheFrontPutsItsOwnSwitchBackIntoTheMenuWithoutBuilding) {
    core::GuiStateHandler state;
    UseGuiState(state);
    core::MessageManager messages;
    // The menu shows another sheet's switch on; this drawing has none of its own yet.
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, true);
    SorviPidLegendHandlers handlers(
        manager, [this] { return sheet.view; }, &messages, &state);
    sketch::SorviPidLayerManager::GetLayerManager(sheet.view)->Create("Pumps", Red);
    auto rectangle = sketch::SketchItemFactory::CreateStandardDescriptor<sketch::RectangleDescriptor>(
        sketch::SketchItemType::Rectangle);
    rectangle->LayerName = "Pumps";
    // The layer now holds an item, so a legend could be built. The empty list below therefore
    // shows that none was asked for, and not that there was nothing to list.
    rectangle->CreateSketchItem();
    messages.Send(core::MessageType::SorviPidLegendSwitchTo, true);
    // The drawing has no switch of its own yet, which counts as off and replaces the value left by
    // the other sheet.
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::SorviPidLayerPlaceLegend));
    EXPECT_TRUE(Texts().empty());
    // Switched on here, it comes back on with the sheet, and the rows stay as they are.
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, true);
    ASSERT_EQ(Texts(), std::vector<std::string>{"Pumps"});
    LegendItem* row = manager.GetLegendItems(*sheet.view).front();
    // Switching off and on again may replace the rows, so the row to compare with is fetched
    // afterwards.
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, false);
    state.Set(core::ConfigKey::SorviPidLayerPlaceLegend, true);
    sheet.Frames(1);
    row = manager.GetLegendItems(*sheet.view).front();
    messages.Send(core::MessageType::SorviPidLegendSwitchTo, true);
    EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::SorviPidLayerPlaceLegend));
    // The same object is expected, not just an equal row: coming to the front must not rebuild the
    // legend.
    EXPECT_EQ(manager.GetLegendItems(*sheet.view).front(), row);
}

TEST_F(LegendSheetTest, TheAttributeLegendListsTheCodeListOrOnlyTheValuesOnTheSheet) {
    core::GuiStateHandler state;
    UseGuiState(state);
    core::MessageManager messages;
    // The handlers' function captures `front` by reference, so the test can take the sheet away
    // and bring it back by assigning to it.
    SorviPidView* front = sheet.view;
    SorviPidLegendHandlers handlers(
        manager, [&front] { return front; }, &messages, &state);
    // The list holds an entry without text and one without a colour; neither may become a row in
    // any of the modes.
    std::optional<CustomAttributeLegend> colouring = CustomAttributeLegend{
        "Medium", {{"", Red}, {"Water", Blue}, {"Steam", Red}, {"Air", std::nullopt}, {"Oil", Blue}}};
    // "Oil" comes first and twice here, which makes both the order and the duplicates visible in
    // the result.
    std::vector<std::string> onSheet{"Oil", "Water", "Oil"};
    int loads = 0;
    // The second function stands in for loading the values on the sheet. It calls `done` at once,
    // so the rows are there as soon as the switch is set; `loads` counts how often it is asked.
    handlers.SetCustomAttributeSource([&] { return colouring; },
                                      [&](SorviPidView&, const std::string& name, auto done) {
                                          EXPECT_EQ(name, "Medium");
                                          ++loads;
                                          done(onSheet);
                                      });
    // Only the values in use by default, in code-list order however often they occur.
    state.Set(core::ConfigKey::SorviPidCustomAttributePlaceLegend, true);
    EXPECT_EQ(handlers.GlobalLegendType(), LegendType::CustomAttribute);
    // "Water" stands before "Oil" because the code list gives the order, although the sheet names
    // "Oil" first.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Water", "Oil"}));
    EXPECT_EQ(loads, 1);
    // Every value with text; the one without a colour is left out without a gap.
    state.Set(core::ConfigKey::SorviPidCustomAttributeShowOnlyActive, false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Water", "Steam", "Oil"}));
    const auto rows = manager.GetLegendItems(*sheet.view);
    EXPECT_EQ(rows[1]->Anchor().y, rows[0]->Anchor().y - 2 * rows[0]->FontSize);
    // Listing the whole code list needs no values from the sheet, so the count must not rise.
    EXPECT_EQ(loads, 1);
    // Off hides; the layer legend replaces it; colouring by nothing takes an attribute legend away.
    state.Set(core::ConfigKey::SorviPidCustomAttributePlaceLegend, false);
    EXPECT_FALSE(manager.GetLegendItems(*sheet.view).front()->Visible());
    state.Set(core::ConfigKey::SorviPidCustomAttributePlaceLegend, true);
    EXPECT_TRUE(manager.GetLegendItems(*sheet.view).front()->Visible());
    // The source is read again when the handlers are told of the change; resetting the variable
    // alone does nothing until then.
    colouring.reset();
    handlers.SelectedCustomAttributeChanged();
    sheet.Frames(1);
    EXPECT_TRUE(Texts().empty());

    // The switches are the drawing's: the menu changed while no sheet is in front is put back when the sheet
    // comes to the front.
    front = nullptr;
    state.Set(core::ConfigKey::SorviPidCustomAttributePlaceLegend, false);
    state.Set(core::ConfigKey::SorviPidCustomAttributeShowOnlyActive, true);
    front = sheet.view;
    messages.Send(core::MessageType::SorviPidLegendSwitchTo, true);
    // Both values are those last set while the sheet was in front: the legend on and the
    // restriction to values in use off.
    EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::SorviPidCustomAttributePlaceLegend));
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::SorviPidCustomAttributeShowOnlyActive));
}

// Positions in project files.

std::shared_ptr<DrawingElement> Drawing(const std::string& folder, const std::string& file) {
    // The path is made of both parts, joined by a backslash: "Sheets" and "A.svg" give
    // "Sheets\A.svg", as the expected JSON shows.
    auto d = std::make_shared<DrawingElement>();
    d->DrawingFolder = folder;
    d->FileName = file;
    return d;
}

// One container is written and read, then given new content and read into the same store, so the
// second half also shows what a later read replaces.
TEST(LegendPositionsTest, PositionsTravelInTheirContainerAndPathsMatchIgnoringCase) {
    const auto a = Drawing("Sheets", "A.svg");
    const auto b = Drawing("Sheets", "B.svg");
    LegendPositionMap map;
    // 1.5 and -2.25 are exact as binary fractions, so the text written and the values read back
    // can be compared exactly.
    map.Set(a, {1.5F, -2.25F});
    map.Set(b, {100, 200});
    const core::Guid id = core::Guid::NewGuid();
    // A default of (0, 0) means none, which is why the expected content has no member for it.
    auto container = SorviPidLegendPersistenceManager::ToContainer(map, "Positions", id, {});
    ASSERT_TRUE(container->Info);
    EXPECT_EQ(container->Info->FeatureType, shared::FeatureTypes::SorviPidLegendPositions);
    EXPECT_EQ(container->Info->Identifier, id);
    EXPECT_EQ(container->Info->Name, "Positions");
    EXPECT_EQ(*container->Content,
              "{\n  \"Sheets\\\\A.svg\": {\n    \"X\": 1.5,\n    \"Y\": -2.25\n  },\n"
              "  \"Sheets\\\\B.svg\": {\n    \"X\": 100.0,\n    \"Y\": 200.0\n  }\n}");

    LegendPositionStore store;
    store.DefaultLegendPosition = {7, 8};
    // The lookup ignores case, as the real one is expected to; the exact comparison is not part of
    // the container code.
    SorviPidLegendPersistenceManager::ParseContainer(container.get(), store, [&](const std::string& path) {
        for (const auto& d : {a, b}) {
            if (core::Utf8::EqualsIgnoreCase(d->Path(), path)) {
                return d;
            }
        }
        return std::shared_ptr<DrawingElement>();
    });
    ASSERT_EQ(store.Positions.size(), 2U);
    EXPECT_EQ(*store.Positions.Find(*b), Vector2(100, 200));
    EXPECT_EQ(*store.Positions.Find(*a), Vector2(1.5F, -2.25F));
    // No default member: the store keeps its own.
    EXPECT_EQ(store.DefaultLegendPosition, Vector2(7, 8));

    // A default is written last and read back; the position of a drawing the package lacks is kept as
    // read and written again.
    container->Content = R"({"sheets\\a.SVG": {"X": 3, "Y": 4}, "Gone\\C.svg": {"X": 1, "Y": 1},)"
                         R"( "_legendDefaultPosition_": {"X": 9, "Y": 10}})";
    // A newer minor version has to be accepted, since only the major version decides.
    container->Info->MinorVersion = 5;
    // This lookup knows one drawing, so "Gone\C.svg" counts as missing from the package.
    SorviPidLegendPersistenceManager::ParseContainer(container.get(), store, [&](const std::string& path) {
        return core::Utf8::EqualsIgnoreCase(a->Path(), path) ? a : std::shared_ptr<DrawingElement>();
    });
    // One position is left: the drawing `b` from the first read is gone, because reading replaces
    // the positions and does not add to them.
    ASSERT_EQ(store.Positions.size(), 1U);
    EXPECT_EQ(*store.Positions.Find(*a), Vector2(3, 4));
    EXPECT_EQ(store.DefaultLegendPosition, Vector2(9, 10));
    ASSERT_EQ(store.Kept.size(), 1U);
    EXPECT_EQ(store.Kept[0].first, "Gone\\C.svg");
    const auto withDefault =
        SorviPidLegendPersistenceManager::ToContainer(store.Positions, "P", id, {9, 10}, store.Kept);
    // The drawing gets the spelling of its own path and its numbers turn into 3.0 and 4.0. The
    // kept member retains the whole numbers it was read with, and the default follows last.
    EXPECT_EQ(*withDefault->Content,
              "{\n  \"Sheets\\\\A.svg\": {\n    \"X\": 3.0,\n    \"Y\": 4.0\n  },\n"
              "  \"Gone\\\\C.svg\": {\n    \"X\": 1,\n    \"Y\": 1\n  },\n"
              "  \"_legendDefaultPosition_\": {\n    \"X\": 9.0,\n    \"Y\": 10.0\n  }\n}");
    // Once the drawing has a position here, the kept one is not written beside it.
    const KeptLegendPositions alsoA{{"SHEETS\\a.svg", core::OrderedJson{{"X", 5}, {"Y", 6}}}};
    // "SHEETS\a.svg" names the same drawing as "Sheets\A.svg" apart from case, so the live
    // position (3, 4) is written and the kept (5, 6) is not.
    EXPECT_EQ(SorviPidLegendPersistenceManager::ToContainer(store.Positions, "P", id, {}, alsoA)->Content,
              "{\n  \"Sheets\\\\A.svg\": {\n    \"X\": 3.0,\n    \"Y\": 4.0\n  }\n}");
}

TEST(LegendPositionsTest, RefusedContainersLeaveThePositionsAsTheyWere) {
    LegendPositionStore store;
    // The store starts with content of its own, or a partly applied container could not be told
    // from a refused one.
    store.Positions.Set(Drawing("S", "A.svg"), {1, 1});
    store.DefaultLegendPosition = {2, 2};
    const auto none = [](const std::string&) { return std::shared_ptr<DrawingElement>(); };
    const auto make = [](shared::FeatureTypes type, int major, int minor, std::string content) {
        shared::SerializationContainer c;
        shared::Metadata info;
        info.FeatureType = type;
        info.MajorVersion = major;
        info.MinorVersion = minor;
        c.Info = info;
        c.Content = std::move(content);
        return c;
    };
    // An empty message is found in any text, so for the last two cases it matters only that a
    // base::Error is thrown. They are a content that breaks off and a list nested a hundred levels
    // deep.
    const std::vector<std::pair<shared::SerializationContainer, std::string>> cases{
        {make(shared::FeatureTypes::SorvipidSketch, 1, 0, "{}"), "Wrong feature type: SorvipidSketch"},
        {make(shared::FeatureTypes::SorviPidLegendPositions, 2, 0, "{}"), "Unsupported version: 2.0"},
        {make(shared::FeatureTypes::SorviPidLegendPositions, 1, 0,
              R"({"_legendDefaultPosition_": {"X": "a"}})"),
         "holds no number"},
        {make(shared::FeatureTypes::SorviPidLegendPositions, 1, 0, R"({"x": )"), ""},
        {make(shared::FeatureTypes::SorviPidLegendPositions, 1, 0,
              std::string(100, '[') + std::string(100, ']')),
         ""},
    };
    for (const auto& [container, message] : cases) {
        try {
            SorviPidLegendPersistenceManager::ParseContainer(&container, store, none);
            // Reached only when the container was accepted. The failure is recorded without ending
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const base::Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        // The store is checked after each case, so a change can be traced to the container that
        // made it.
        EXPECT_EQ(store.Positions.size(), 1U);
        EXPECT_EQ(store.DefaultLegendPosition, Vector2(2, 2));
    }
    // The null container raises base::ArgumentNullError; the check passes because it is caught as
    // a base::ArgumentError.
    EXPECT_THROW(SorviPidLegendPersistenceManager::ParseContainer(nullptr, store, none), base::ArgumentError);
}

}  // namespace
}  // namespace qzr::pid::annotate
