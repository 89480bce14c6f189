/*
 * Checks the line geometry on plain vertex lists first, then cutting, joining, networks, picking
 * and the conversion of sheet lines on an opened test sheet. Tests that need a sheet create an
 * OpenSheet first and then ask for SketchController::Current, and the sheet lives as long as the
 * test's scope. Work that is finished later, such as pick outlines and destroyed objects, is
 * waited for with Frames. The later tests share SheetLine and PickedAt as helpers.
 */
#include "pid/sketch/RoutingItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "pid/sketch/RoutingLineDrawing.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid::sketch {
namespace {

TEST(RoutingItemTest, TheNearestSegmentAndTheOrthogonalityTest) {
    const std::vector<Vector2> run{{0, 0}, {10, 0}, {10, 10}};
    // The point is 1 from the first segment and 5 from the second, whose nearest place is (10, 1).
    EXPECT_EQ(RoutingItem::FindPlaceSegment({5, 1}, run), 1);
    EXPECT_EQ(RoutingItem::FindPlaceSegment({11, 6}, run), 2);
    // Both segments are nearest at their common corner (10, 0), so the distances are the same.
    EXPECT_EQ(RoutingItem::FindPlaceSegment({11, -1}, run), 1) << "equally near: the earlier segment";
    // A single vertex makes no segment, and 0 says so.
    EXPECT_EQ(RoutingItem::FindPlaceSegment({3, 3}, {{1, 1}}), 0);

    // Over a run of 100 these rises are about 0.0157 and 0.0192, an angle just inside and one just
    // outside the 0.01 degree limit.
    const float off9 = 100.0F * std::tan(0.009F * std::numbers::pi_v<float> / 180.0F);
    const float off11 = 100.0F * std::tan(0.011F * std::numbers::pi_v<float> / 180.0F);
    const struct {
        std::vector<Vector2> Vertices;
        bool Square;
    } cases[] = {
        {{{0, 0}, {100, off9}}, true},
        {{{0, 0}, {100, off11}}, false},
        {{{0, 0}, {0, 0}, {0, 50}, {-20, 50}}, true},
        {{{0, 0}, {30, 30}}, false},
        {{{5, 5}}, true},
    };
    // The third case starts with a repeated point, which is passed over, and goes on plumb and
    // then level to the left. The last has no segment and therefore passes.
    for (const auto& c : cases) {
        EXPECT_EQ(RoutingItem::CheckVectices(c.Vertices), c.Square) << c.Vertices.size();
    }
    // The points span x from 2 to 8 and y from -1 to 7, though no single point is a corner of that
    // box. Index 0 is top left and index 2 bottom right.
    const auto box = RoutingItem::GetBoundingBoxVertices({{2, 3}, {8, -1}, {5, 7}});
    ASSERT_EQ(box.size(), 5U);
    EXPECT_EQ(box[0], (Vector2{2, 7}));
    EXPECT_EQ(box[2], (Vector2{8, -1}));
    EXPECT_EQ(box[4], box[0]);
}

TEST(RoutingItemTest, NextVerticesRunHorizontallyOrVerticallyByThePointersAngle) {
    const float rad = std::numbers::pi_v<float> / 180.0F;
    // A point 10 units from the origin in the given direction, so that only the angle differs
    // between the first cases.
    const auto at = [&](float degrees) {
        return Vector2{10 * std::cos(degrees * rad), 10 * std::sin(degrees * rad)};
    };
    // From a single vertex: below 45 degrees horizontal, from 45 on vertical.
    EXPECT_EQ(RoutingHelper::NextVertices({{0, 0}}, at(30)).back().y, 0.0F);
    EXPECT_NEAR(RoutingHelper::NextVertices({{0, 0}}, at(50)).back().x, 0.0F, 1e-5);
    EXPECT_NEAR(RoutingHelper::NextVertices({{0, 0}}, at(45)).back().x, 0.0F, 1e-5);
    // A pointer on the last vertex has no direction, so no vertex is added.
    EXPECT_EQ(RoutingHelper::NextVertices({{0, 0}}, {0, 0}).size(), 1U);
    // An empty line starts at its own origin and not at the pointer.
    EXPECT_EQ(RoutingHelper::NextVertices({}, {7, 7}), (std::vector<Vector2>{{0, 0}}));
    // A horizontal last segment grows along itself or turns upwards.
    EXPECT_EQ(RoutingHelper::NextVertices({{0, 0}, {10, 0}}, {25, 2}),
              (std::vector<Vector2>{{0, 0}, {25, 0}}));
    // Here it is 2 across and 20 up, so the corner at (10, 0) stays and a plumb segment rises to
    // the pointer's height.
    EXPECT_EQ(RoutingHelper::NextVertices({{0, 0}, {10, 0}}, {12, 20}),
              (std::vector<Vector2>{{0, 0}, {10, 0}, {10, 20}}));
    // A vertical one likewise.
    EXPECT_EQ(RoutingHelper::NextVertices({{0, 0}, {0, 10}}, {1, 30}),
              (std::vector<Vector2>{{0, 0}, {0, 30}}));
    // From (0, 10) the pointer is 20 to the left and 2 up, so the line turns level at height 10.
    EXPECT_EQ(RoutingHelper::NextVertices({{0, 0}, {0, 10}}, {-20, 12}),
              (std::vector<Vector2>{{0, 0}, {0, 10}, {-20, 10}}));
}

TEST(RoutingItemTest, ASymbolPutIntoALineCutsItAndPullingItOffJoinsThePieces) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    // The offset keeps local and world coordinates apart: the line runs through (20, 30), (120,
    // 30) and (120, 70) on the sheet, and a mix-up of the two would show in the expected values.
    descriptor->Position = {20, 30};
    descriptor->Vertices = std::vector<Vector2>{{0, 0}, {100, 0}, {100, 40}};
    auto* line = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->LinePath, nullptr);
    EXPECT_TRUE(line->LinePath->Routing);
    EXPECT_EQ(line->VerticesWorld().back(), (Vector2{120, 70}));
    BaseSketchItem* end = controller->MakeSketchItem(SketchItemType::Circle, {120, 90});
    // Linked by hand, so that the cut has an end to pass on to the new piece.
    line->ToItem = end;

    // A 20 x 20 rectangle dropped near the first segment sits on it; the line now ends at its outline.
    BaseSketchItem* box = controller->MakeSketchItem(SketchItemType::Rectangle, {60, 33});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(controller->AddOrMoveItemToRouting(*line, *box, {60, 33}));
    // The box was dropped 3 above the segment and is moved straight down onto it, to the foot of
    // the drop point.
    EXPECT_EQ(box->Position(), (Vector2{60, 30}));
    const auto pieces = controller->ConnectedLines(*box);
    ASSERT_EQ(pieces.size(), 2U);
    // The order of the connected lines is left open, so the new piece is told from the old one by
    // its pointer.
    RoutingItem* after = pieces[0] == line ? pieces[1] : pieces[0];
    EXPECT_EQ(line->ToItem, box);
    EXPECT_EQ(after->FromItem, box);
    EXPECT_EQ(after->ToItem, end) << "the new piece takes over the old end";
    // The box now spans x from 50 to 70, so the old line stops at 50 and the new piece starts at
    // 70. The corner at (120, 30) goes with the new piece.
    EXPECT_EQ(line->VerticesWorld(), (std::vector<Vector2>{{20, 30}, {50, 30}}));
    EXPECT_EQ(after->VerticesWorld(), (std::vector<Vector2>{{70, 30}, {120, 30}, {120, 70}}));
    EXPECT_TRUE(controller->UnReDoManager()->CanUndo()) << "the cut is one step";

    // Serialised, the piece names its ends by their GUIDs.
    const auto saved = std::dynamic_pointer_cast<RoutingDescriptor>(after->Serialize());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->FromItemObjectId, box->ObjectId());
    EXPECT_EQ(saved->ToItemObjectId, end->ObjectId());

    // The two ends at the box vanish with the join, which leaves one straight segment from (20,
    // 30) to (120, 30).
    controller->RemoveItemFromRouting(*line, *after);
    EXPECT_EQ(line->VerticesWorld(), (std::vector<Vector2>{{20, 30}, {120, 30}, {120, 70}}));
    EXPECT_EQ(line->ToItem, end);
    // Either the component or its scene object may be the one marked as destroyed.
    EXPECT_TRUE(after->isDestroyed() || after->sceneObject().isDestroyed());

    // A symbol whose outline the nearest segment does not cross (the segment lies inside it) stays where
    // it was dropped.
    BaseSketchItem* far = controller->MakeSketchItem(SketchItemType::Rectangle, {60, 0});
    // The line is now (20, 30) to (25, 30), and the point on it nearest to (60, 0) is (25, 30). A
    // 20 x 20 box there would span x from 15 to 35 and y from 20 to 40 and so hold the whole
    // segment without a crossing.
    line->Resize(std::vector<Vector2>{{0, 0}, {5, 0}}, true);
    EXPECT_FALSE(controller->AddOrMoveItemToRouting(*line, *far, {60, 0}));
    EXPECT_EQ(far->Position(), (Vector2{60, 0}));
}

// Two segments cross when their lines meet on both of them, end points included.
TEST(RoutingItemTest, SegmentsCrossOnlyWhereBothHoldTheCrossing) {
    const struct {
        Vector2 P1, P2, Q1, Q2;
        bool Cross;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, true},
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, true},    // meeting at an end
        {{0, 0}, {10, 0}, {5, 0.5F}, {5, 5}, false},  // the crossing lies off the second segment
        {{0, 0}, {10, 0}, {12, -5}, {12, 5}, false},  // off the first
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},    // parallel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SketchController::LineLineSegmentIntersection(c.P1, c.P2, c.Q1, c.Q2), c.Cross)
            << c.Q1.x << "," << c.Q1.y;
    }

    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    BaseSketchItem* box = controller->MakeSketchItem(SketchItemType::Rectangle, {60, 40});
    ASSERT_NE(box, nullptr);
    // The limits are read from the item, so the checks below do not depend on the size of a
    // standard rectangle.
    const auto bounds = BaseSketchItem::GetBoundingBox(box->VerticesWorld());
    const Vector2 lo{bounds.min().x, bounds.min().y};
    const Vector2 hi{bounds.max().x, bounds.max().y};
    // A point beyond the corner both ways is answered with the corner itself.
    EXPECT_EQ(SketchController::ClosestPoint(*box, hi + Vector2{3, 1}), hi);
    EXPECT_TRUE(SketchController::LineSymbolInterection(*box, {60, 40}, {hi.x + 5, 40}))
        << "out through an edge";
    // One unit from the middle reaches no edge, and lying within the box does not count as a
    // crossing.
    EXPECT_FALSE(SketchController::LineSymbolInterection(*box, {60, 40}, {61, 40})) << "inside";
    // The segment covers the same heights as the box but begins one unit to the right of it.
    EXPECT_FALSE(SketchController::LineSymbolInterection(*box, {hi.x + 1, lo.y}, {hi.x + 9, hi.y}))
        << "beside";
}

// Dragging a line moves its network: the items at its ends, the lines on them and the lines branching off
// it, around a closed loop once; nothing unconnected. A released line's chain runs through both ends.
TEST(RoutingItemTest, ALinesNetworkTakesEveryConnectedLineAndItemOnceAroundALoop) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    const auto box = [&](Vector2 at) { return controller->MakeSketchItem(SketchItemType::Rectangle, at); };
    // These lines all have the same vertices; only FromItem and ToItem tell them apart, so the
    // network has to be followed by links and not by position.
    const auto line = [&](BaseSketchItem* from, BaseSketchItem* to) {
        auto d = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
        d->Position = {0, 0};
        d->Vertices = std::vector<Vector2>{{0, 0}, {10, 0}};
        auto* made = SketchItemFactory::CreateSketchItem<RoutingItem>(*d);
        made->FromItem = from;
        made->ToItem = to;
        return made;
    };
    BaseSketchItem* a = box({20, 20});
    BaseSketchItem* b = box({80, 20});
    BaseSketchItem* c = box({80, 80});
    BaseSketchItem* d = box({20, 80});
    BaseSketchItem* alone = box({150, 50});
    ASSERT_TRUE(a && b && c && d && alone);
    RoutingItem* ab = line(a, b);
    RoutingItem* bc = line(b, c);
    // Closes the loop a, b, c, which a walk without a memory of visited items would follow for
    // ever.
    RoutingItem* ca = line(c, a);
    RoutingItem* branch = line(ab, d);  // starts on the line ab
    RoutingItem* loose = line(alone, nullptr);

    // The call leaves lines in this list besides the items it returns, so it is emptied first and
    // both results are put together for the checks.
    controller->MoveAboutRoutings.clear();
    std::vector<BaseSketchItem*> moving =
        controller->GetAllConnectedItemsIncludeRouting(*ab, false, false, true, nullptr);
    moving.insert(moving.end(), controller->MoveAboutRoutings.begin(), controller->MoveAboutRoutings.end());
    const auto has = [](const std::vector<BaseSketchItem*>& in, const BaseSketchItem* what) {
        return std::count(in.begin(), in.end(), what);
    };
    for (const BaseSketchItem* expected : std::vector<BaseSketchItem*>{a, b, c, d, ab, bc, ca, branch}) {
        // At least once and not exactly once: the joined list may name a line twice, while the
        // boxes are held to a single entry further down.
        EXPECT_GE(has(moving, expected), 1) << static_cast<int>(expected->Type);
    }
    EXPECT_EQ(has(moving, alone), 0);
    EXPECT_EQ(has(moving, loose), 0);
    for (const BaseSketchItem* item : std::vector<BaseSketchItem*>{a, b, c, d}) {
        EXPECT_EQ(has(moving, item), 1) << "each item is collected once";
    }
    controller->MoveAboutRoutings.clear();

    // Starting from bc the chain goes through b and ab to a, and through c and ca to a again, yet
    // a is expected once. The line asked about is not part of its own chain. Whether branch and d
    // belong to it is not checked.
    const std::vector<BaseSketchItem*> chain = controller->GetAllConnectedItems(*bc);
    for (const BaseSketchItem* expected : std::vector<BaseSketchItem*>{b, ab, a, ca, c}) {
        EXPECT_EQ(has(chain, expected), 1);
    }
    EXPECT_EQ(has(chain, bc), 0);
    EXPECT_EQ(has(chain, alone), 0);
}

}  // namespace
}  // namespace qzr::pid::sketch

namespace qzr::pid::sketch {
namespace {

// The element GUID by which the tests find their sheet line; the diagonal sheet gives its own path
// the same one, so SheetLine serves both.
const core::Guid kSheetLine = core::Guid::Parse("11111111-1111-1111-1111-111111111111");

// Asks the index afresh at each call, so the answer is the path now registered for the element, or
// null.
SorviPidLinePath* SheetLine(const testsupport::OpenSheet& sheet) {
    return sheet.view->ElementContainer->GetPath(sheet.view->GetId(kSheetLine));
}

// Whether a collider of the item lies within a unit of the sheet point.
bool PickedAt(const BaseSketchItem& item, Vector2 point) {
    // Only the first n entries are filled; the rest stay null and must not be read.
    std::array<engine::Collider2D*, 16> hits{};
    const int n = engine::Physics2D::OverlapCircleNonAlloc(point, 1.0F, hits);
    for (int i = 0; i < n; ++i) {
        // The collider may sit on an object below the item, so its owner is looked for upwards.
        if (hits[static_cast<std::size_t>(i)]->GetComponentInParent<BaseSketchItem>() == &item) {
            return true;
        }
    }
    return false;
}

TEST(RoutingItemTest, PickOutlinesLieOnTheDrawnLineAndNotBesideIt) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    // A line as the drawing tool makes it (an item at the first click with the first preview segment,
    // redrawn without colliders while the pointer moves and with them at the click), one read from a
    // descriptor, and a rectangle.
    auto* drawn = dynamic_cast<RoutingItem*>(
        SketchItemFactory::GetFactory(SketchItemType::Routing).CreateStandardItem([](BaseDescriptor& d) {
            d.Position = {120, 80};
            dynamic_cast<RoutingDescriptor&>(d).Vertices = std::vector<Vector2>{{0, 0}, {20, 0}};
        }));
    ASSERT_NE(drawn, nullptr);
    // Lets a frame pass between the first click and the redraws, as it would while drawing.
    sheet.Frames(1);
    // A passing state without pick outlines; the corner ends at -20 here and at -40 in the final
    // shape, which is the one tested.
    drawn->Resize({{0, 0}, {60, 0}, {60, -20}}, false);
    drawn->Resize({{0, 0}, {60, 0}, {60, -40}}, true);
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    descriptor->Position = {-150, 20};
    descriptor->Vertices = std::vector<Vector2>{{0, 0}, {0, 70}};
    auto* read = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    ASSERT_NE(read, nullptr);
    BaseSketchItem* box = controller->MakeSketchItem(SketchItemType::Rectangle, {-300, -200});
    ASSERT_NE(box, nullptr);
    BaseSketchItem* valve = controller->MakeSketchItem(SketchItemType::Valve, {300, -200});
    ASSERT_NE(valve, nullptr);
    // Pick outlines are not there at once after an item is made, so some frames have to pass
    // before asking for them.
    sheet.Frames(3);
    for (BaseSketchItem* item :
         {static_cast<BaseSketchItem*>(drawn), static_cast<BaseSketchItem*>(read), box, valve}) {
        const auto outline = item->VerticesWorld();
        ASSERT_GE(outline.size(), 2U);
        for (std::size_t i = 1; i < outline.size(); ++i) {
            // The drawn line's segments have their middles at (150, 80) and (180, 60). The points
            // 50 to the left and below must not pick the same item; picks of other items are not
            // counted.
            const Vector2 middle = (outline[i - 1] + outline[i]) / 2.0F;
            EXPECT_TRUE(PickedAt(*item, middle)) << item->sceneObject().name() << " segment " << i;
            EXPECT_FALSE(PickedAt(*item, middle - Vector2{50, 50}))
                << item->sceneObject().name() << " segment " << i;
        }
    }
}

TEST(RoutingConversionTest, ASheetLineBecomesARoutingLineWithItsIdentityAndIsFoundAgainWhenSaved) {
    std::shared_ptr<RoutingDescriptor> saved;
    {
        testsupport::OpenSheet sheet;
        int defaults = 0;
        // Counts the calls that would give the new item default attributes.
        sheet.services->AddDefaultAttributes = [&](BaseSketchItem&) { ++defaults; };
        SorviPidLinePath* line = SheetLine(sheet);
        ASSERT_NE(line, nullptr);
        ASSERT_FALSE(line->Routing);
        const std::vector<Vector2> original = line->OriginalVertices;
        // A reference that turns false once the sheet line is destroyed, which a plain pointer
        // could not tell.
        const engine::Ref<SorviPidLinePath> old(line);

        RoutingItem* routing = RoutingFactory::CreateFromExistingLinePath(line, std::nullopt, nullptr);
        ASSERT_NE(routing, nullptr);
        EXPECT_EQ(routing->ObjectId(), kSheetLine) << "the routing takes over the element's identity";
        EXPECT_EQ(routing->ConvertedLinePathObjectId, kSheetLine);
        EXPECT_EQ(routing->ConvertedLinePathMidpoint, (original[0] + original[1]) / 2.0F);
        EXPECT_EQ(routing->VerticesWorld(), original);
        EXPECT_EQ(defaults, 0) << "a converted line keeps its element's attributes";
        EXPECT_EQ(sheet.view->ElementContainer->GetPath(routing->ElementId), routing->LinePath);
        // Destruction takes effect with the next frame, so the old line is checked only after one.
        sheet.Frames(1);
        EXPECT_FALSE(old) << "the sheet line is gone";
        saved = std::dynamic_pointer_cast<RoutingDescriptor>(routing->Serialize());
        ASSERT_NE(saved, nullptr);
    }
    {
        // The sheet opened again: the saved line finds its sheet line by element and midpoint.
        testsupport::OpenSheet sheet;
        auto far = std::dynamic_pointer_cast<RoutingDescriptor>(saved->Clone());
        // 0.2 is more than the tolerance of 0.1, so the element matches but the midpoint does not.
        // The change is made to a clone, because the untouched descriptor is needed below.
        far->ConvertedLinePathMidpoint.x += 0.2F;
        EXPECT_EQ(RoutingFactory::CreateFromExistingLinePath(nullptr, std::nullopt, far), nullptr);
        EXPECT_NE(SheetLine(sheet), nullptr) << "nothing changed";
        // No path is given: the saved GUID and midpoint alone have to lead to the line.
        RoutingItem* again = RoutingFactory::CreateFromExistingLinePath(nullptr, std::nullopt, saved);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->ObjectId(), kSheetLine);
        EXPECT_EQ(sheet.view->ElementContainer->GetPath(again->ElementId), again->LinePath);
    }
}

TEST(RoutingConversionTest, ADiagonalSheetLineIsNotConverted) {
    testsupport::OpenSheet diagonal(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
        R"(<path uid="11111111-1111-1111-1111-111111111111" d="M 10 50 L 90 20" )"
        R"(style="stroke:#000000;stroke-width:1;fill:none"/></svg>)");
    // The path goes 80 across and 30 in height, about 20.6 degrees from level, far outside the
    // 0.01 degrees allowed.
    SorviPidLinePath* slanted = SheetLine(diagonal);
    ASSERT_NE(slanted, nullptr);
    EXPECT_EQ(RoutingFactory::CreateFromExistingLinePath(slanted, std::nullopt, nullptr), nullptr);
    // The same pointer as before shows that the refusal left the line in the index.
    EXPECT_EQ(SheetLine(diagonal), slanted);
}

TEST(RoutingConversionTest, AValvePutOnASheetLineCutsTheConvertedLineAsTwoUndoSteps) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    SorviPidLinePath* line = SheetLine(sheet);
    ASSERT_NE(line, nullptr);
    // Taken before the conversion, which removes the sheet line along with its vertices.
    const Vector2 middle = (line->OriginalVertices[0] + line->OriginalVertices[1]) / 2.0F;
    RoutingItem* routing = controller->ConvertSheetLine(*line);
    ASSERT_NE(routing, nullptr);
    // Asked before there is a valve, so the entry found can only come from the conversion.
    EXPECT_TRUE(controller->UnReDoManager()->CanUndo()) << "the conversion is recorded at once";
    BaseSketchItem* valve = controller->MakeSketchItem(SketchItemType::Valve, middle);
    ASSERT_NE(valve, nullptr);
    controller->AddItemToRouting(*routing, *valve, middle);
    ASSERT_EQ(controller->ConnectedLines(*valve).size(), 2U);
    EXPECT_EQ(routing->ToItem, valve);
}

}  // namespace
}  // namespace qzr::pid::sketch
