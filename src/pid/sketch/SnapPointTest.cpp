// The handles of a selected sketch item: which ones it shows, picking them within the fixed radius,
// dragging them to reshape, turn and mirror the item as steps of the undo history, and the snap query
// over many items checked against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid::sketch {
namespace {

// Each coordinate is checked alone, so a point may be off by the tolerance in x and in y at once.
void ExpectNear(Vector2 a, Vector2 b, const std::string& what, float tolerance = 1e-3F) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

// One sheet with one item on it, already selected. The pointers are borrowed from the sheet and
// hold only as long as it is open.
struct SelectedItem {
    explicit SelectedItem(SketchItemType type, Vector2 at = {60, 40}) {
        controller = SketchController::Current();
        item = controller->CreateSketchItem(type, at);
        snaps = SnapController::Current();
        // Handles are not made in the call that selects: a rebuild waits two frames, so three are
        // run before a test reads them.
        sheet.view->State().UpdateSelection({item->ElementId}, false);
        sheet.Frames(3);
    }
    // Stands first because members are set up in the order they are declared: the sheet must be
    // open before the constructor's body asks for the current controllers.
    testsupport::OpenSheet sheet;
    SketchController* controller = nullptr;
    BaseSketchItem* item = nullptr;
    SnapController* snaps = nullptr;
};

TEST(SnapPointTest, ASelectedItemShowsAHandleAtEachVertexAndACircleOnlyOne) {
    SelectedItem rectangle(SketchItemType::Rectangle);
    ASSERT_NE(rectangle.snaps, nullptr);
    const auto world = rectangle.item->VerticesWorld();
    const auto& handles = rectangle.snaps->SnapPoints();
    // Stops the test on a mismatch, because the loop below indexes the handles by the vertex
    // count.
    ASSERT_EQ(handles.size(), world.size()) << "two frames after the selection";
    for (std::size_t i = 0; i < world.size(); ++i) {
        EXPECT_EQ(handles[i].Index, static_cast<int>(i));
        EXPECT_EQ(handles[i].Type, SnapPointType::Resize);
        EXPECT_EQ(handles[i].Item, rectangle.item);
        ExpectNear(handles[i].Position, world[i], "handle " + std::to_string(i));
    }
    EXPECT_TRUE(handles.front().IsFirst);
    EXPECT_TRUE(handles.back().IsLast);

    rectangle.sheet.view->State().ClearSelection(false);
    rectangle.sheet.Frames(3);
    EXPECT_TRUE(rectangle.snaps->SnapPoints().empty()) << "nothing selected, no handles";

    // A second sheet opens while the first is still alive; the constructor asks for the current
    // controllers again and so gets those of the sheet now in front.
    SelectedItem circle(SketchItemType::Circle);
    ASSERT_EQ(circle.snaps->SnapPoints().size(), 1U);
    // Index is the vertex's place in the item's outline, not the handle's place in the list: the
    // only handle stands at 0 and carries 9.
    EXPECT_EQ(circle.snaps->SnapPoints()[0].Index, 9);
    ExpectNear(circle.snaps->SnapPoints()[0].Position, circle.item->VerticesWorld()[9],
               "the rim's right point");
}

TEST(SnapPointTest, APressPicksTheFirstHandleWithinFourUnits) {
    SelectedItem selected(SketchItemType::Rectangle);
    const Vector2 corner = selected.snaps->SnapPoints()[1].Position;
    struct Case {
        Vector2 offset;
        int picked;  // -1: none
    };
    // The limit is a true distance and includes its end: 4 away along an axis still hits and 4.01
    // does not. An offset of 2.9 in both directions misses, since its length is about 4.10
    // although each coordinate is below 4.
    const std::vector<Case> cases = {{{4, 0}, 1}, {{0, -4}, 1}, {{4.01F, 0}, -1}, {{2.9F, 2.9F}, -1}};
    for (const Case& c : cases) {
        SnapPoint* hit = selected.snaps->Pick(corner + c.offset);
        EXPECT_EQ(hit == nullptr ? -1 : hit->Index, c.picked) << c.offset.x << ", " << c.offset.y;
    }
    // The first and the last vertex of the closed outline coincide: the handle made first wins.
    EXPECT_EQ(selected.snaps->Pick(selected.snaps->SnapPoints()[0].Position)->Index, 0);
}

TEST(SnapPointTest, DraggingACornerReshapesTheItemAsOneStepThatUndoAndRedoWalk) {
    SelectedItem selected(SketchItemType::Rectangle);
    const auto history = selected.controller->UnReDoManager();
    // Making the item is already one change set, so the counts below start from 1.
    ASSERT_EQ(history->Snapshots().ChangeSetCount(), 1) << "the making";
    const Vector2 corner = selected.snaps->SnapPoints()[1].Position;
    const Vector2 target = corner + Vector2{30, 15};

    // The press lands about 1.41 from the handle, inside the tolerance. That offset is not kept
    // during the drag: the corner ends at the pointer itself.
    selected.snaps->Press(corner + Vector2{1, 1});
    EXPECT_TRUE(selected.snaps->SnapDragging());
    selected.snaps->Drag(target);
    selected.snaps->Release(target);
    EXPECT_FALSE(selected.snaps->SnapDragging());
    ExpectNear(selected.item->VerticesWorld()[1], target, "the corner follows the handle");
    ASSERT_EQ(history->Snapshots().ChangeSetCount(), 2) << "the drag is one step";

    // A press and release without a move records nothing.
    selected.sheet.Frames(3);
    // Read again after the rebuild, since the handle now stands at the dragged corner.
    const Vector2 moved = selected.snaps->SnapPoints()[1].Position;
    selected.snaps->Press(moved);
    selected.snaps->Release(moved);
    EXPECT_EQ(history->Snapshots().ChangeSetCount(), 2);

    selected.controller->OnUndoButtonClick();
    selected.sheet.Frames(1);
    // A reference to the sheet's own list, so the loops after undo and redo both see its present
    // content.
    auto& items = SorviPidSketchItems::Of(*selected.sheet.view).Items();
    BaseSketchItem* live = nullptr;
    // The item is looked up again, as the object made at the start need not be the live one after
    // an undo. Destroyed entries can still be listed and are passed over.
    for (BaseSketchItem* item : items) {
        live = item->isDestroyed() ? live : item;
    }
    ASSERT_NE(live, nullptr);
    ExpectNear(live->VerticesWorld()[1], corner, "undo puts the corner back");
    selected.controller->OnRedoButtonClick();
    selected.sheet.Frames(1);
    for (BaseSketchItem* item : items) {
        live = item->isDestroyed() ? live : item;
    }
    ExpectNear(live->VerticesWorld()[1], target, "redo reshapes it again");
}

TEST(SnapPointTest, RotateHandlesTurnInStepsAndMirrorOnce) {
    // With the item at the origin, world points are also points relative to its centre, so the
    // expected turns can be read off the pointer positions.
    SelectedItem selected(SketchItemType::Rectangle, {0, 0});
    selected.snaps->SetRotateMode(true);
    selected.sheet.Frames(3);
    const auto& handles = selected.snaps->SnapPoints();
    ASSERT_EQ(handles.size(), 3U);
    EXPECT_EQ(handles[0].Type, SnapPointType::ArbitraryRotation);
    EXPECT_EQ(handles[1].Type, SnapPointType::Rotate45);
    EXPECT_EQ(handles[2].Type, SnapPointType::Image);
    EXPECT_EQ(handles[2].Image, "Images/Flip");
    ExpectNear(handles[1].Position, {10, 10}, "a 20 x 20 item: the upper right corner");

    // Rotate45: a move of 10 or less turns nothing, a longer one turns by exactly 45 degrees.
    SnapPoint step = handles[1];
    // The handle is a copy driven directly, without the controller's Press, so the press point has
    // to be set by hand.
    step.LastMouseDownPosition = {10, 10};
    // From (10, 10) to (10, 0.5) is a move of 9.5, just under the limit.
    step.OnDrag({10, 0.5F}, true);
    EXPECT_NEAR(selected.item->Rotation().z, 0, 1e-3);
    // This point lies 20 from the press point. Seen from the centre the pointer swept 90 degrees,
    // from 45 to 135, yet the item turns by a single step of 45.
    step.OnDrag({-10, 10}, true);
    EXPECT_NEAR(selected.item->Rotation().z, 45, 1e-3) << "counter-clockwise is positive";

    // Flip: 20 or less does nothing; a longer horizontal drag mirrors left to right, once.
    SnapPoint flip = handles[2];
    flip.LastMouseDownPosition = {0, 0};
    // Exactly 20 is still too short; the drag to 25 below is the first that counts.
    flip.OnDrag({20, 0}, true);
    EXPECT_FALSE(flip.Mirrored);
    // Taken after the turn by 45 degrees, so that a difference below comes from the mirroring
    // alone.
    const Vector3 before = selected.item->transform().eulerAngles();
    flip.OnDrag({25, 0}, true);
    EXPECT_TRUE(flip.Mirrored);
    EXPECT_NE(selected.item->transform().eulerAngles(), before);

    selected.snaps->SetRotateMode(false);
    // Leaving rotate mode empties the handles at once; no frame is run in between.
    EXPECT_TRUE(selected.snaps->SnapPoints().empty());
}

// Each handle is drawn on the sheet where it is, as a picture of its kind that nothing can pick.
TEST(SnapPointTest, HandlesAreDrawnWhereTheyAreAndGoWithThem) {
    SelectedItem selected(SketchItemType::Rectangle, {40, 40});
    const auto& handles = selected.snaps->SnapPoints();
    const auto& pictures = selected.snaps->Pictures();
    ASSERT_EQ(pictures.size(), handles.size());
    // References rather than raw pointers: they turn empty when their object is destroyed, which
    // is checked after the switch to rotate mode.
    std::vector<engine::Ref<engine::SceneObject>> shown;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        engine::SceneObject* picture = pictures[i].Get();
        ASSERT_NE(picture, nullptr);
        const Vector3 at = picture->transform().position();
        ExpectNear({at.x, at.y}, handles[i].Position, "picture " + std::to_string(i));
        EXPECT_NE(picture->GetComponentInChildren<SorviPidLinePath>(), nullptr);
        EXPECT_TRUE(picture->GetComponentsInChildren<engine::Collider2D>(true).empty()) << "not pickable";
        shown.emplace_back(picture);
    }
    // The pictures of the kinds differ, and each spans the pick radius.
    SnapPoint kinds[5];
    // The first four belong to an item and the first keeps the default resize type. The fifth is
    // left without an item, which makes it the routing marker.
    kinds[0].Item = kinds[1].Item = kinds[2].Item = kinds[3].Item = selected.item;
    kinds[1].Type = SnapPointType::ArbitraryRotation;
    kinds[2].Type = SnapPointType::Rotate45;
    kinds[3].Type = SnapPointType::Image;
    for (int a = 0; a < 5; ++a) {
        const auto picture = SnapController::HandlePicture(kinds[a]);
        float reach = 0;
        for (const Vector2& p : picture) {
            reach = std::max(reach, p.magnitude());
        }
        EXPECT_GE(picture.size(), 4U) << a;
        EXPECT_GT(reach, 2.5F) << a;
        EXPECT_LE(reach, SnapController::PositionTolerance + 1e-3F) << a;
        // Compares each pair once, ten pairs for the five kinds.
        for (int b = 0; b < a; ++b) {
            EXPECT_NE(picture, SnapController::HandlePicture(kinds[b])) << a << " " << b;
        }
    }
    // Rotate mode draws the three rotate handles instead; the resize pictures go.
    selected.snaps->SetRotateMode(true);
    selected.sheet.Frames(3);
    ASSERT_EQ(selected.snaps->Pictures().size(), 3U);
    for (const auto& old : shown) {
        EXPECT_FALSE(old) << "destroyed";
    }
    selected.snaps->SetRotateMode(false);
    // The handles go at once, but their pictures follow in the late update, so one frame is needed
    // here.
    selected.sheet.Frames(1);
    EXPECT_TRUE(selected.snaps->Pictures().empty());
}

TEST(SnapPointTest, RotateIconsOfSmallAndLargeItems) {
    SelectedItem selected(SketchItemType::Rectangle, {50, 20});
    struct Case {
        std::vector<Vector2> vertices;
        Vector2 a, b;
    };
    // The corner lies at the item's half size, but at least 10 from the centre in each direction.
    // Half sizes 30 and 5 give (30, 10), while 20 and 25 are both large enough and stay as they
    // are.
    const std::vector<Case> cases = {
        {{{-5, 5}, {5, -5}}, {10, 10}, {10, -10}},
        {{{-30, 5}, {30, -5}}, {30, 10}, {30, -10}},
        {{{-5, 30}, {5, -30}}, {10, 30}, {10, -30}},
        {{{-20, 25}, {20, -25}}, {20, 25}, {20, -25}},
    };
    for (const Case& c : cases) {
        // The icons are worked out from the vertices at the call, so no frame has to pass after
        // this change.
        selected.item->Vertices = c.vertices;
        const auto icons = SnapController::GetRotateIconVerticesWorld(*selected.item);
        ExpectNear(icons[0], {50, 20}, "the item's position");
        ExpectNear(icons[1], Vector2{50, 20} + c.a, "first corner");
        ExpectNear(icons[2], Vector2{50, 20} + c.b, "second corner");
    }
    ExpectNear(SnapController::GetRoatedPoint({10, 0}, {0, 0, 90}), {0, 10}, "turned with the item");
}

TEST(SnapPointIndexTest, TheNearestVertexWithinTheRadiusMatchesAPlainScan) {
    testsupport::OpenSheet sheet;
    std::vector<BaseSketchItem*> items;
    // A fixed seed repeats the same layout and queries on each run, so a failing query number can
    // be looked at again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-500, 500);
    SketchController* controller = SketchController::Current();
    for (int i = 0; i < 60; ++i) {
        items.push_back(controller->CreateSketchItem(
            i % 2 ? SketchItemType::Circle : SketchItemType::Rectangle, {place(random), place(random)}));
    }
    SnapPointIndex index(8);
    index.Build(items);
    for (int q = 0; q < 400; ++q) {
        const Vector2 p{place(random), place(random)};
        // Every third query has a radius longer than the diagonal of the whole area, about 1414,
        // and so must find a vertex. The others reach only a little beyond one cell of 8 and often
        // find none.
        const float radius = q % 3 == 0 ? 2000.0F : 12.0F;
        const BaseSketchItem* exclude = q % 5 == 0 ? items[0] : nullptr;
        std::optional<SnapPointIndex::Hit> expected;
        for (BaseSketchItem* item : items) {
            if (item == exclude) {
                continue;
            }
            const auto world = item->VerticesWorld();
            for (std::size_t v = 0; v < world.size(); ++v) {
                const float d = (world[v] - p).magnitude();
                // The same rules as the index: the radius itself counts, and the strict comparison
                // keeps the first of equal distances.
                if (d <= radius && (!expected || d < expected->Distance)) {
                    expected = SnapPointIndex::Hit{item, static_cast<int>(v), world[v], d};
                }
            }
        }
        const auto hit = index.Query(p, radius, exclude);
        ASSERT_EQ(hit.has_value(), expected.has_value()) << q;
        if (hit) {
            // Only the distance is compared, because coinciding vertices, such as both ends of a
            // closed outline, are equally good answers.
            EXPECT_NEAR(hit->Distance, expected->Distance, 1e-4F) << q;
        }
    }
    // A point that is not a number and a negative radius give no hit.
    EXPECT_FALSE(index.Query({NAN, 0}, 10).has_value());
    EXPECT_FALSE(index.Query({0, 0}, -1).has_value());
}

}  // namespace
}  // namespace qzr::pid::sketch
