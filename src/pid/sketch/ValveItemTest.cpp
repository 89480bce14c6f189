/*
 * Checks a valve alone and a valve in a routing line, each on a freshly opened test sheet. The
 * first test follows one valve from creation through its outline to its saved descriptor and a
 * second valve built from that. The second drops valves on a horizontal and a vertical line and
 * checks the cut, the links between the pieces and the valve, and the rotation.
 */
#include "pid/sketch/ValveItem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid::sketch {
namespace {

TEST(ValveItemTest, ANewValveIsABowTieOfItsUserPointsScaledToTheSheet) {
    testsupport::OpenSheet sheet;
    auto* valve = dynamic_cast<ValveItem*>(
        SketchItemFactory::GetFactory(SketchItemType::Valve).CreateStandardItem([](BaseDescriptor& d) {
            d.Position = {40, 20};
        }));
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->Width, 9.0F);
    EXPECT_EQ(valve->Height, 5.0F);
    const std::vector<Vector2> user{
        {-4.5F, 2.5F}, {4.5F, -2.5F}, {4.5F, 2.5F}, {-4.5F, -2.5F}, {-4.5F, 2.5F}};
    EXPECT_EQ(valve->UserVertices, user);
    // The expected scale is the sheet's factor over the reference one, so this also checks that a
    // new item starts with the reference factor.
    const float factor = sheet.view->DrawingFactor / BaseSketchItem::ReferenceDrawingFactor;
    ASSERT_EQ(valve->Vertices.size(), user.size());
    for (std::size_t i = 0; i < user.size(); ++i) {
        EXPECT_FLOAT_EQ(valve->Vertices[i].x, user[i].x * factor) << i;
        EXPECT_FLOAT_EQ(valve->Vertices[i].y, user[i].y * factor) << i;
    }
    EXPECT_TRUE(valve->IsAddableToRouting());
    EXPECT_TRUE(valve->AllowAddToRouting);
    EXPECT_TRUE(valve->AllowRotate);
    ASSERT_NE(valve->LinePath, nullptr);

    // Building the bow tie again keeps the one it has.
    ValveFactory::InitializeVertices(*valve, sheet.view->DrawingFactor * 2);
    // The doubled factor has no effect because the call returns as soon as it finds vertices.
    EXPECT_EQ(valve->Vertices.size(), user.size());

    // A drawing factor equal to the reference one leaves the user points as they are.
    valve->Vertices.clear();
    // The vertices cleared above are what lets the outline be built again; the user points are
    // cleared so that old values cannot pass for new ones.
    valve->UserVertices.clear();
    ValveFactory::InitializeVertices(*valve, BaseSketchItem::ReferenceDrawingFactor);
    EXPECT_EQ(valve->Vertices, user);

    const auto saved = std::dynamic_pointer_cast<ValveDescriptor>(valve->Serialize());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Type, SketchItemType::Valve);
    EXPECT_EQ(saved->Width, 9.0F);
    EXPECT_EQ(saved->Height, 5.0F);
    saved->Width = 20;
    saved->Height = 10;
    // The descriptor still carries the first valve's id; a default one replaces it before a second
    // item is made from it.
    saved->ObjectId = core::Guid();
    auto* wide = SketchItemFactory::CreateSketchItem<ValveItem>(*saved);
    ASSERT_NE(wide, nullptr);
    // Width 20 and height 10 put the first corner at (-20 / 2, 10 / 2), which shows that the saved
    // size and not the default 9 by 5 is used.
    EXPECT_EQ(wide->UserVertices.front(), (Vector2{-10, 5}));
}

TEST(ValveItemTest, AValvePutIntoARoutingLineCutsItAroundItsOutline) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    ASSERT_NE(controller, nullptr);
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    descriptor->Vertices = std::vector<Vector2>{{0, 0}, {100, 0}};
    auto* line = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    ASSERT_NE(line, nullptr);
    BaseSketchItem* valve = controller->MakeSketchItem(SketchItemType::Valve, {50, 2});
    ASSERT_NE(valve, nullptr);
    ASSERT_TRUE(controller->AddOrMoveItemToRouting(*line, *valve, {50, 2}));
    // The drop point lies 2 above the line, so the valve has to move from (50, 2) down onto it.
    EXPECT_EQ(valve->Position(), (Vector2{50, 0}));
    const auto pieces = controller->ConnectedLines(*valve);
    ASSERT_EQ(pieces.size(), 2U);
    // Half of the default width 9, scaled as the outline is: the gap in the line reaches this far
    // to each side of x = 50.
    const float half = 4.5F * sheet.view->DrawingFactor / BaseSketchItem::ReferenceDrawingFactor;
    // The original line stays as one of the two pieces; the other is found without relying on
    // their order.
    const RoutingItem* after = pieces[0] == line ? pieces[1] : pieces[0];
    ASSERT_EQ(line->VerticesWorld().size(), 2U);
    EXPECT_NEAR(line->VerticesWorld().back().x, 50 - half, 1e-4);
    EXPECT_NEAR(after->VerticesWorld().front().x, 50 + half, 1e-4);
    EXPECT_EQ(line->ToItem, valve);
    EXPECT_EQ(after->FromItem, valve);

    // On a vertical segment the valve turns to the line.
    auto upright = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    upright->Vertices = std::vector<Vector2>{{150, 0}, {150, 80}};
    auto* riser = SketchItemFactory::CreateSketchItem<RoutingItem>(*upright);
    BaseSketchItem* turned = controller->MakeSketchItem(SketchItemType::Valve, {152, 40});
    ASSERT_TRUE(controller->AddOrMoveItemToRouting(*riser, *turned, {152, 40}));
    // Both upright directions count: 90 becomes 450 and -90 becomes 270, and each leaves 90 after
    // the division by 180.
    EXPECT_NEAR(std::fmod(turned->Rotation().z + 360.0F, 180.0F), 90.0F, 1e-3);
}

}  // namespace
}  // namespace qzr::pid::sketch
