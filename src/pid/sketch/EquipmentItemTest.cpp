/*
 * Tests equipment items from descriptor to scene object, SVG and back to the saved form, and the
 * vertex drag they share with routing lines. The drag rule is checked first on plain point lists
 * through RoutingItem::MoveVertex, then once through a placed item to cover the change of
 * coordinates.
 */
#include "pid/sketch/EquipmentItem.h"

#include <gtest/gtest.h>

#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid::sketch {
namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The same points serve as vertices and as the sub mesh's points. Pass one flag per point, since
// FinishCreation copies the flags to the line only when the counts match.
std::shared_ptr<EquipmentDescriptor> Outline(std::vector<Vector2> points, std::vector<bool> moves) {
    auto d = SketchItemFactory::CreateStandardDescriptor<EquipmentDescriptor>(SketchItemType::Equipment);
    d->Vertices = points;
    d->SubMeshes = std::vector<EquipmentSubMesh>{{points, std::move(moves)}};
    return d;
}

TEST(EquipmentItemTest, AnOutlineKeepsItsSubPathsOnTheSheetInItsSavedFormAndInSvg) {
    testsupport::OpenSheet sheet;
    // Two sub paths: a tank's outline and its separate nozzle.
    auto d = Outline({{0, 0}, {30, 0}, {30, 20}, {0, 20}, {40, 10}, {50, 10}},
                     {true, false, false, false, true, false});
    // The offset makes item and sheet coordinates differ, so the checks below can tell which of
    // the two a path was written in.
    d->Position = {10, 10};
    d->Color = math::types::Color(1, 0, 0, 1);
    auto* equipment = SketchItemFactory::CreateSketchItem<EquipmentItem>(*d);
    ASSERT_NE(equipment, nullptr);
    EXPECT_FALSE(equipment->AllowSnap) << "no vertex handles outside rotate mode";
    EXPECT_TRUE(equipment->AllowRotate);
    EXPECT_TRUE(equipment->IsAddableToRouting());
    ASSERT_NE(equipment->LinePath, nullptr);
    ASSERT_EQ(equipment->LinePath->SubMeshes().size(), 1U);
    EXPECT_EQ(equipment->LinePath->OriginalMoveOp,
              (std::vector<bool>{true, false, false, false, true, false}));

    const auto svg = equipment->ToSvgElement(100);
    ASSERT_EQ(svg.size(), 1U);
    ASSERT_NE(svg[0].Attribute("d"), nullptr);
    const std::string& path = *svg[0].Attribute("d");
    // One "M " for each of the two set flags, at the first and the fifth point.
    EXPECT_EQ(Count(path, "M "), 2) << path;
    // A search limited to position 0 tests the start of the string. The point {0, 0} moves to {10,
    // 10} with the item's position, and 100 - 10 gives the y of 90.
    EXPECT_EQ(path.rfind("M 10,90 ", 0), 0U) << "carried to the sheet and flipped: " << path;
    EXPECT_NE(svg[0].Attribute("style")->find("stroke:#FF0000;"), std::string::npos);
    EXPECT_NE(svg[0].Attribute("style")->find("stroke-linecap:round;"), std::string::npos);
    EXPECT_EQ(*svg[0].Attribute("id"), "path" + equipment->ElementId.ToString());
    // The outline's own points with the first sub mesh's starts, not carried through the transform.
    EXPECT_EQ(equipment->ToSvgPathMove({{0, 0}, {30, 0}}, 100), "M 0,100 30,100 ");

    const auto saved = std::dynamic_pointer_cast<EquipmentDescriptor>(equipment->Serialize());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Vertices, d->Vertices);
    ASSERT_TRUE(saved->SubMeshes.has_value());
    EXPECT_EQ(saved->SubMeshes->front().IsMoveOp, d->SubMeshes->front().IsMoveOp);
}

// The descriptor is left without an outline, yet the element is still returned, so callers get one
// entry per item and must not expect a "d" attribute on it.
TEST(EquipmentItemTest, AnEmptyOutlineGivesAPathElementWithoutAttributes) {
    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<EquipmentDescriptor>(SketchItemType::Equipment);
    auto* equipment = SketchItemFactory::CreateSketchItem<EquipmentItem>(*d);
    ASSERT_NE(equipment, nullptr);
    EXPECT_TRUE(equipment->Vertices.empty());
    const auto svg = equipment->ToSvgElement(100);
    ASSERT_EQ(svg.size(), 1U);
    EXPECT_EQ(svg[0].Name, "path");
    EXPECT_TRUE(svg[0].Attributes.empty());
}

TEST(EquipmentItemTest, VertexDragsFollowTheRuleOfRoutingLines) {
    // A level run followed by a plumb one, so the first and last vertices have end segments of
    // different direction and the middle one is a true corner.
    const std::vector<Vector2> corner{{0, 0}, {20, 0}, {20, 20}};
    // An end vertex may be up to 10 off the line of its segment and still slide: {-5, 10} lands on
    // {-5, 0}, while {-5, 10.01} keeps the mouse point and adds a vertex at {-5, 0}. For the inner
    // corner dragged to {25, 5}, the first vertex takes its y and the last its x, which keeps both
    // segments square. An index outside the list changes nothing.
    const struct {
        const char* Case;
        std::vector<Vector2> Vertices;
        int Index;
        Vector2 Mouse;
        std::vector<Vector2> Expected;
    } cases[] = {
        {"first vertex level with its neighbour", corner, 0, {5, 0}, corner},
        {"first vertex plumb with its neighbour", corner, 0, {20, 7}, corner},
        {"first vertex 10 off its line slides", corner, 0, {-5, 10}, {{-5, 0}, {20, 0}, {20, 20}}},
        {"first vertex beyond 10 grows a segment",
         corner,
         0,
         {-5, 10.01F},
         {{-5, 10.01F}, {-5, 0}, {20, 0}, {20, 20}}},
        {"last vertex slides", corner, 2, {25, 30}, {{0, 0}, {20, 0}, {20, 30}}},
        {"last vertex grows a segment", corner, 2, {40, 30}, {{0, 0}, {20, 0}, {20, 30}, {40, 30}}},
        {"inner corner keeps its segments square", corner, 1, {25, 5}, {{0, 5}, {25, 5}, {25, 20}}},
        {"inner vertex of a straight run stays",
         {{0, 0}, {10, 0}, {20, 0}},
         1,
         {10, 8},
         {{0, 0}, {10, 0}, {20, 0}}},
        {"out of range", corner, 5, {1, 1}, corner},
    };
    for (const auto& c : cases) {
        std::vector<Vector2> v = c.Vertices;
        RoutingItem::MoveVertex(v, c.Mouse, c.Index);
        // A drag can add a vertex, so the sizes must agree before the loop indexes both lists.
        ASSERT_EQ(v.size(), c.Expected.size()) << c.Case;
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, c.Expected[i].x, 1e-4) << c.Case << " " << i;
            EXPECT_NEAR(v[i].y, c.Expected[i].y, 1e-4) << c.Case << " " << i;
        }
    }

    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<EquipmentDescriptor>(SketchItemType::Equipment);
    d->Position = {100, 50};
    d->Vertices = corner;
    auto* equipment = SketchItemFactory::CreateSketchItem<EquipmentItem>(*d);
    ASSERT_NE(equipment, nullptr);
    // Less the item's position this is {25, 5}, the same drag as the inner corner case above, so
    // the same three vertices are expected.
    equipment->GetMoveSnapOverVertices({125, 55}, 1);
    EXPECT_EQ(equipment->Vertices, (std::vector<Vector2>{{0, 5}, {25, 5}, {25, 20}}))
        << "in item coordinates";
}

}  // namespace
}  // namespace qzr::pid::sketch
