/*
 * Tests the marker tool by itself and then together with the sketch item factory. The first
 * fixture replaces the stroke store with one that collects strokes in a vector, so its tests see
 * exactly which points the tool hands over in each draw mode. The second installs the real store
 * and follows a stroke into a sketch item, through JSON and back. The store is shared static
 * state, so both fixtures set it before each test and clear it afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/json/OrderedJson.h"
#include "engine/scene/SceneObject.h"
#include "pid/annotate/TextMarkerItem.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid::annotate {
namespace {

using math::types::Color;
using math::types::Vector2;
using sketch::SketchItemType;
using sketch::SorviPidSketchItems;
using sketch::TextMarkerDescriptor;

// The tool fed frame by frame, its stored strokes caught.
class TextMarkerToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds the fixture's this pointer, so TearDown has to clear the store;
        // otherwise a later stroke would write into a fixture that no longer exists.
        SorviPidTextMarker::StrokeStore() = [this](SorviPidView&, const TextMarkerStroke& stroke) {
            stored.push_back(stroke);
            return true;
        };
    }
    void TearDown() override { SorviPidTextMarker::StrokeStore() = nullptr; }

    // A press also counts as held, as in a real frame where the button goes down. The helpers
    // leave the fields they don't name at their defaults.
    void Press(Vector2 p) { tool.HandlePointer({.Point = p, .LeftPressed = true, .LeftHeld = true}); }
    void Hold(Vector2 p) { tool.HandlePointer({.Point = p, .LeftHeld = true}); }
    void Release(Vector2 p) { tool.HandlePointer({.Point = p, .LeftReleased = true}); }
    void RightClick(Vector2 p) { tool.HandlePointer({.Point = p, .RightPressed = true}); }

    // Declared before the tool reference, which is initialised from it; members are initialised in
    // declaration order.
    sketch::testsupport::OpenSheet sheet;
    SorviPidTextMarker& tool = *sheet.view->TextMarker;
    std::vector<TextMarkerStroke> stored;
};

// Distance is measured from the last kept point: 4 is dropped, 11 is kept, 15 is only 4 further on
// and is dropped, 22 is 11 further on and is kept. The release at 25 is added although it is just
// 3 away. The colour and thickness checked are the tool's defaults.
TEST_F(TextMarkerToolTest, FreeHandKeepsPointsTenUnitsApartAndTheRelease) {
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Free);
    tool.ToggleTextMarker();
    Press({0, 0});
    for (const Vector2 p : {Vector2(4, 0), Vector2(11, 0), Vector2(15, 0), Vector2(22, 0)}) {
        Hold(p);
    }
    Release({25, 0});
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].Points, (std::vector<Vector2>{{0, 0}, {11, 0}, {22, 0}, {25, 0}}));
    EXPECT_EQ(stored[0].Color, Color(1, 0, 0, 0.2F));
    EXPECT_FLOAT_EQ(stored[0].Thickness, 5.0F);
    EXPECT_FALSE(tool.DrawingActive());
}

TEST_F(TextMarkerToolTest, RightAnglePointsTakeTheNearerOfTheLevelAndThePlumbCorner) {
    // From the origin, the cursor (10, 3) is 3 away from the level corner (10, 0) and 10 away from
    // the plumb corner (0, 3), so the level one is taken. The tie at (5, 5) goes to the plumb
    // corner, and (-8, 2) shows that the direction doesn't matter.
    const struct {
        Vector2 cursor;
        Vector2 added;
    } cases[] = {{{10, 3}, {10, 0}}, {{3, 10}, {0, 10}}, {{5, 5}, {0, 5}}, {{-8, 2}, {-8, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(SorviPidTextMarker::RightAnglePoint(Vector2(0, 0), c.cursor), c.added)
            << c.cursor.x << "," << c.cursor.y;
    }
    // With no previous point there is nothing to align to, so the cursor comes back unchanged.
    EXPECT_EQ(SorviPidTextMarker::RightAnglePoint(std::nullopt, {7, 9}), Vector2(7, 9));

    // No draw mode is set here, so this part also relies on right angle being the mode a new tool
    // starts in. The preview and the stored stroke must agree on the corner (10, 0), and the right
    // click at (50, 50) leaves no trace in the points.
    tool.ToggleTextMarker();
    Press({0, 0});
    EXPECT_EQ(tool.PreviewPoints({10, 3}), (std::vector<Vector2>{{0, 0}, {10, 0}}));
    Press({10, 3});
    RightClick({50, 50});
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].Points, (std::vector<Vector2>{{0, 0}, {10, 0}}));
}

TEST_F(TextMarkerToolTest, LineClicksEndWithARightClickThatAddsNoPoint) {
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    tool.ToggleTextMarker();
    // With no points yet, the right click neither stores a stroke nor ends the drawing, so the
    // presses that follow still count.
    RightClick({1, 1});
    EXPECT_TRUE(stored.empty()) << "a right click before any point stores nothing";
    EXPECT_TRUE(tool.DrawingActive());
    Press({0, 0});
    Press({10, 3});
    Press({20, 9});
    RightClick({99, 99});
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].Points, (std::vector<Vector2>{{0, 0}, {10, 3}, {20, 9}}));
    EXPECT_FALSE(tool.DrawingActive());
}

TEST_F(TextMarkerToolTest, SwitchingOffMidStrokeDropsThePointerPointAndShortStrokes) {
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    // Each row gives the number of presses and the number of points expected in the stored stroke,
    // where 0 means no stroke at all. Switching off drops the last point: four presses leave
    // three, three leave two, and two leave a single point, which is too short to store.
    const struct {
        int points;
        std::size_t stored;
    } cases[] = {{4, 3}, {3, 2}, {2, 0}, {1, 0}};
    for (const auto& c : cases) {
        // The rows share one tool and one vector, so the strokes are cleared each time. The tool
        // starts every row switched off because the row before ended with the second toggle.
        stored.clear();
        tool.ToggleTextMarker();
        for (int i = 0; i < c.points; ++i) {
            Press({static_cast<float>(10 * i), 0});
        }
        tool.ToggleTextMarker();
        EXPECT_FALSE(tool.IsCurrentlyMarking());
        ASSERT_EQ(stored.size(), c.stored == 0 ? 0U : 1U) << c.points;
        if (!stored.empty()) {
            EXPECT_EQ(stored[0].Points.size(), c.stored);
        }
    }
}

// Covers both sides: choosing a mode while the tool is off leaves it off, and choosing one in the
// middle of a stroke ends the marking, discards the collected point and still takes on the new
// mode.
TEST_F(TextMarkerToolTest, ChoosingADrawModeSwitchesTheToolOffButNeverOn) {
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Free);
    EXPECT_FALSE(tool.DrawingActive());
    tool.ToggleTextMarker();
    Press({0, 0});
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    EXPECT_FALSE(tool.DrawingActive());
    EXPECT_EQ(tool.CurrentDrawMode(), TextMarkerDrawMode::Line);
    EXPECT_TRUE(tool.CurrentMarkerPoints().empty());
    tool.HandlePointer({.Point = {5, 5}, .LeftPressed = true});
    EXPECT_TRUE(tool.CurrentMarkerPoints().empty()) << "an off tool ignores the mouse";
}

// The factory installed: a finished stroke is a sketch item of the sheet.
class TextMarkerItemTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTextMarkerItems(); }
    // Only the store is reset; the factory stays registered, and SetUp registers it anew for the
    // next test.
    void TearDown() override { SorviPidTextMarker::StrokeStore() = nullptr; }

    sketch::testsupport::OpenSheet sheet;
};

TEST_F(TextMarkerItemTest, AStoredStrokeIsASketchItemThatSavesItsColourPointsAndWidth) {
    SorviPidTextMarker& tool = *sheet.view->TextMarker;
    // Values other than the tool's defaults, so the later checks prove that colour and width
    // travelled with the stroke instead of coming from standard values.
    tool.TextMarkerColor = Color(0, 1, 0, 0.4F);
    tool.TextMarkerThickness = 7;
    tool.SetCurrentDrawMode(TextMarkerDrawMode::Line);
    tool.ToggleTextMarker();
    for (const Vector2 p : {Vector2(20, 20), Vector2(80, 20), Vector2(80, 60)}) {
        tool.HandlePointer({.Point = p, .LeftPressed = true});
    }
    // Finishes the stroke; its position is not among the saved points below.
    tool.HandlePointer({.Point = {0, 0}, .RightPressed = true});

    const auto& items = SorviPidSketchItems::Of(*sheet.view).Items();
    ASSERT_EQ(items.size(), 1U);
    auto* item = dynamic_cast<TextMarkerItem*>(items[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsAddableToRouting());
    ASSERT_NE(item->LinePath, nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // object's name begins with "TextMarker".
    EXPECT_EQ(item->sceneObject().name().rfind("TextMarker", 0), 0U);
    ASSERT_EQ(sheet.view->ElementContainer->AllTextmarker().size(), 1U);
    EXPECT_EQ(sheet.view->ElementContainer->AllTextmarker()[0], item->LinePath);
    auto* ids = item->LinePath->GetComponent<SorviPidIdContainer>();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->Id(), item->ElementId);

    auto saved = std::dynamic_pointer_cast<TextMarkerDescriptor>(item->Serialize());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Type, SketchItemType::TextMarker);
    EXPECT_EQ(saved->Color, Color(0, 1, 0, 0.4F));
    EXPECT_FLOAT_EQ(saved->Thickness, 7.0F);
    ASSERT_TRUE(saved->Points);
    EXPECT_EQ(*saved->Points, (std::vector<Vector2>{{20, 20}, {80, 20}, {80, 60}}));

    // Its saved form rebuilds the same stroke after the item is gone.
    const core::OrderedJson json = saved->ToJson();
    // Destroys the item at once, so the item pointer must not be used from here on. The descriptor
    // and the JSON were taken beforehand and serve as the reference for the rebuilt item, which
    // must also get the same object id back.
    engine::DestroyImmediate(&item->sceneObject());
    EXPECT_TRUE(SorviPidSketchItems::Of(*sheet.view).Items().empty());
    auto again = sketch::DescriptorFromJson(json);
    ASSERT_NE(again, nullptr);
    auto* rebuilt = sketch::SketchItemFactory::CreateSketchItem<TextMarkerItem>(*again);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->ObjectId(), saved->ObjectId);
    EXPECT_EQ(rebuilt->LinePath->OriginalVertices, *saved->Points);
    EXPECT_FLOAT_EQ(rebuilt->LinePath->Thickness, 7.0F);
}

// Calls the factory directly and so passes by the store's own two-point check. DescribeStroke
// accepts the single point; it is the creation step that yields no item, and the sheet's item list
// must stay empty.
TEST_F(TextMarkerItemTest, AStrokeOfOnePointMakesNoItem) {
    auto descriptor = DescribeStroke(*sheet.view, {.Points = {{5, 5}}});
    EXPECT_EQ(sketch::SketchItemFactory::CreateSketchItem(*descriptor), nullptr);
    EXPECT_TRUE(SorviPidSketchItems::Of(*sheet.view).Items().empty());
}

}  // namespace
}  // namespace qzr::pid::annotate
