/*
 * Checks how item values travel from cell text to shape fields. Text is stored in a cell, the
 * getters of Body parse it each time they are called, and the shape constructors copy the parsed
 * results into plain fields. Cells also form a dependency graph through raw pointers, so the tests
 * keep each linked cell alive in local variables. Rows sit beside this path: they own a cell, give
 * it its key and announce property changes.
 */
#include "math/shapes/Body.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TreeRow.h"

namespace qzr::math {
namespace {

TEST(TreeCell, ValuesLoseTheirApostrophesAndAMissingValueFails) {
    TreeCell quoted("'ABC'");
    EXPECT_EQ(quoted.NumericValue(), "ABC");
    // A cell without a value throws when it is read instead of returning empty text, so callers
    // that can live without a value ask HasNumericValue first.
    TreeCell empty;
    EXPECT_FALSE(empty.HasNumericValue());
    EXPECT_THROW(empty.NumericValue(), base::KeyNotFoundError);
    empty.SetNumericValue("it's");
    EXPECT_EQ(empty.NumericValue(), "its");
    // Storing a value leaves the evaluated flag alone; the two states are independent.
    EXPECT_FALSE(empty.Evaluated());
    EXPECT_EQ(empty.EvaluatedDictionaryCount(), 1);
    EXPECT_EQ(empty.ForLoopPosition(), 0);
    EXPECT_EQ(empty.Body(), nullptr);
    EXPECT_FALSE(empty.Key().has_value());
}

TEST(TreeCell, OutOfDateSpreadsThroughEvaluatedDependentsAndEndsAtCycles) {
    TreeCell a, b, c, d;
    a.Dependents = {&b};
    b.Dependents = {&c, &d};
    c.Dependents = {&a};  // a cycle back to the start
    d.Dependents = {};
    for (TreeCell* cell : {&a, &b, &c, &d}) {
        cell->SetEvaluated(true);
    }
    TreeCell stale;  // not evaluated: its dependents are not entered
    TreeCell behindStale;
    behindStale.SetEvaluated(true);
    stale.Dependents = {&behindStale};
    // The graph is now a to b, b to c and d, c back to a, and d to stale to behindStale.
    d.Dependents = {&stale};

    // The walk has to end although c leads back to a. It goes on only through cells that are still
    // evaluated, which is also why it stops at stale.
    a.SetDependentNodesEvaluatedFalse();
    EXPECT_FALSE(a.Evaluated());
    EXPECT_FALSE(b.Evaluated());
    EXPECT_FALSE(c.Evaluated());
    EXPECT_FALSE(d.Evaluated());
    // The only way to this cell leads through stale, so its flag survives. An evaluated cell
    // behind an unevaluated one is not reset.
    EXPECT_TRUE(behindStale.Evaluated());
}

TEST(TreeCell, CleaningLeavesThePrecedentsButKeepsOwnDependents) {
    TreeCell cell, first, second, follower;
    cell.Precedents = {&first, &second};
    // The follower comes before the cell in this list, so the test would notice if cleaning
    // emptied the list or removed by position instead of by identity.
    first.Dependents = {&follower, &cell};
    second.Dependents = {&cell};
    cell.Dependents = {&follower};

    cell.CleanPrecedentsAndDependentsList();
    EXPECT_TRUE(cell.Precedents.empty());
    EXPECT_EQ(first.Dependents, std::vector<TreeCell*>{&follower});
    EXPECT_TRUE(second.Dependents.empty());
    // The follower still reads from this cell, so this direction of the link has to survive the
    // cleaning.
    EXPECT_EQ(cell.Dependents, std::vector<TreeCell*>{&follower});
}

TEST(TreeCell, OwnsItsBodyAndTakesItsKeyFromItsRow) {
    TreeRow row;
    row.SetId("Project.Symbol.Geometry.B1");
    // Ownership passes to the row here, so the raw pointer is fetched from the row afterwards and
    // is valid only while the row keeps the cell.
    row.SetAttachedTreeCell(std::make_unique<TreeCell>());
    TreeCell* cell = row.AttachedTreeCell();
    // The key is found through this back link, which is a plain pointer and does not keep the row
    // alive.
    cell->TreeRow = &row;
    EXPECT_EQ(cell->Key(), "Project.Symbol.Geometry.B1");
    cell->SetBody(std::make_unique<items::Box>());
    ASSERT_NE(cell->Body(), nullptr);
    EXPECT_NE(dynamic_cast<items::Box*>(cell->Body()), nullptr);
}

TEST(TreeRow, AnnouncesChangedPropertiesByNameOnly) {
    TreeRow row;
    std::vector<std::string> changes;
    // The handler captures the list by reference, so the list must outlive the registration. The
    // token is the handle for ending it.
    const auto token = row.AddPropertyChanged([&](const TreeRow& sender, const std::string& name) {
        EXPECT_EQ(&sender, &row);
        changes.push_back(name);
    });
    row.SetName("L1");
    // Setting an equal value is silent: the expected list holds "Name" once for these two calls.
    row.SetName("L1");
    // False is already the starting value, so only the following switch to true adds "Checked".
    row.SetChecked(false);
    row.SetChecked(true);
    row.SetImageIndex(3);
    row.SetDisplayValue("1 m");
    row.SetParentId("0");
    row.SetSelected(true);
    row.SetExpanded(true);
    row.SetStatus("!");
    row.SetSelectImageIndex(2);
    row.SetId("Project");
    row.SetAttachedTreeCell(std::make_unique<TreeCell>());
    EXPECT_EQ(changes, (std::vector<std::string>{"Name", "Checked", "ImageIndex", "DisplayValue", "ParentId",
                                                 "Selected", "Expanded", "Status", "SelectImageIndex", "Id",
                                                 "AttachedTreeCell"}));
    row.RemovePropertyChanged(token);
    row.SetName("L2");
    EXPECT_EQ(changes.size(), 11u);
}

TEST(Body, StartsWithItsOwnEmptyCells) {
    const Body body;
    ASSERT_NE(body.V, nullptr);
    ASSERT_NE(body.L1, nullptr);
    ASSERT_NE(body.ConnectorName, nullptr);
    // Each field has a cell of its own; with a shared one, writing one dimension would change
    // another.
    EXPECT_NE(body.L1, body.L2);
    EXPECT_NE(body.V, body.A1Max);
    // The cell exists but holds no value, so the getter fails as a direct read of an empty cell
    // does.
    EXPECT_THROW(body.Length1(), base::KeyNotFoundError);
    EXPECT_TRUE(body.Vertices.empty());
    EXPECT_EQ(body.Aspect, 0);
    EXPECT_EQ(body.GlobalScale, 0.0);
    // The starting matrix is zero and not the identity, so a placement has to be assigned before
    // the body can be positioned.
    EXPECT_TRUE(body.TransformationMatrix.Equals(Matrix4D::Zero));
    EXPECT_EQ(body.Color, types::Color32(0, 0, 0, 0));
    EXPECT_FALSE(body.Name.has_value());
}

TEST(Body, VisibilityReadsTheVisibilityCellAsANumber) {
    // The text becomes a number first and any non-zero result is visible. Since "true" reads as -1
    // it shows the body, while "word" cannot be parsed, reads as 0 and hides it.
    const struct {
        const char* text;
        bool visible;
    } table[] = {{"0", false}, {"false", false}, {"-1", true},  {"true", true},
                 {"2", true},  {"word", false},  {"0.0", false}};
    for (const auto& row : table) {
        Body body;
        body.V->SetNumericValue(row.text);
        EXPECT_EQ(body.Visible(), row.visible) << row.text;
    }
    Body unbound;
    // A missing cell means visible here, whereas a numeric getter throws when its cell pointer is
    // null.
    unbound.V = nullptr;
    EXPECT_TRUE(unbound.Visible());
}

TEST(Body, NumericGettersReadTheirCellsInvariantly) {
    Body body;
    // Parentheses mark a negative number, so "(3)" reads as -3. Text that is no number gives 0
    // without an error.
    TreeCell length("1.5"), angle("(3)"), word("text"), truth("true");
    body.L1 = &length;
    body.A1 = &angle;
    body.D1 = &word;
    body.R1 = &truth;
    EXPECT_DOUBLE_EQ(body.Length1(), 1.5);
    EXPECT_DOUBLE_EQ(body.Angle1(), -3.0);
    EXPECT_DOUBLE_EQ(body.Diameter1(), 0.0);
    EXPECT_DOUBLE_EQ(body.Radius1(), -1.0);
    body.T1->SetNumericValue("'Hello'");
    EXPECT_EQ(body.Text(), "Hello");
    // A null cell pointer and a cell without a value are told apart: the first gives
    // ArgumentNullError, the second KeyNotFoundError.
    body.L7 = nullptr;
    EXPECT_THROW(body.Length7(), base::ArgumentNullError);
}

TEST(Body, SplineDegreeIsOneWithoutACellAndZeroForFractions) {
    Body body;
    // A fraction is neither rounded nor cut to 2; the whole text is rejected and the degree
    // becomes 0.
    body.BSplineDegree->SetNumericValue("2.5");
    EXPECT_EQ(body.BSplineDegree1(), 0);
    body.BSplineDegree->SetNumericValue("3");
    EXPECT_EQ(body.BSplineDegree1(), 3);
    body.BSplineDegree = nullptr;
    EXPECT_EQ(body.BSplineDegree1(), 1);
}

TEST(Body, CircularHolesTakeCompleteGroupsAndReadBadTextAsZero) {
    // This list owns the cells, as CHoles only points to them. Holding them by unique_ptr keeps
    // their addresses stable when the vector grows.
    std::vector<std::unique_ptr<TreeCell>> cells;
    const auto cell = [&](const char* text) {
        cells.push_back(std::make_unique<TreeCell>(text));
        return cells.back().get();
    };
    Body body;
    // Cells are read in threes as diameter, x and y: 0.5, 1, 2 gives radius 0.25 at (1, 2). The
    // remaining 0.2 and 3 form no full group and are dropped.
    body.CHoles = {cell("0.5"), cell("1"), cell("2"), cell("0.2"), cell("3")};
    auto holes = body.CircularHoles();
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_DOUBLE_EQ(holes[0].Radius, 0.25);
    EXPECT_DOUBLE_EQ(holes[0].Position.X, 1.0);
    EXPECT_DOUBLE_EQ(holes[0].Position.Y, 2.0);

    body.CHoles = {cell("0.5"), cell("1")};
    EXPECT_TRUE(body.CircularHoles().empty());

    // Workbook values are invariant texts; a comma is a group separator, not a decimal point.
    body.CHoles = {cell("1,5"), cell("bad"), cell("0.25")};
    holes = body.CircularHoles();
    ASSERT_EQ(holes.size(), 1u);
    // With the comma skipped, "1,5" is 15, and half of that diameter is 7.5.
    EXPECT_DOUBLE_EQ(holes[0].Radius, 7.5);
    EXPECT_DOUBLE_EQ(holes[0].Position.X, 0.0);
    EXPECT_DOUBLE_EQ(holes[0].Position.Y, 0.25);
}

TEST(Body, PlacementComesFromTheTransformationMatrix) {
    Body body;
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(0.1, 0.2, 0.3), Vector3D(4, 5, 6));
    EXPECT_TRUE(body.Translation().Equals(Vector3D(4, 5, 6)));
    // The angles are worked back out of the matrix, so they match only within rounding.
    const Vector3D rotation = body.Rotation();
    EXPECT_NEAR(rotation.X, 0.1, 1e-12);
    EXPECT_NEAR(rotation.Y, 0.2, 1e-12);
    EXPECT_NEAR(rotation.Z, 0.3, 1e-12);
    body.SetColor(1, 2, 3, 4);
    EXPECT_EQ(body.Color, types::Color32(1, 2, 3, 4));
}

TEST(Body, ShapesTakeTheirValuesFromTheItemRecord) {
    items::Torus item;
    // std::to_string writes six decimals, so the cell holds 1.570796 and the angle is compared
    // with a tolerance of 1e-6.
    item.A1->SetNumericValue(std::to_string(std::numbers::pi / 2));
    item.D1->SetNumericValue("0.2");
    item.R1->SetNumericValue("0.3");
    item.V->SetNumericValue("0");
    item.Aspect = 5;
    item.Name = "T1";
    item.Path = "Project.Symbol.Geometry.T1";
    item.SetColor(9, 8, 7, 255);
    item.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D(1, 2, 3));

    const TorusShapeDefinition torus(item);
    EXPECT_NEAR(torus.Angle, std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(torus.Diameter, 0.2);
    EXPECT_EQ(torus.Radius, 0.3);
    EXPECT_FALSE(torus.Visible);
    EXPECT_EQ(torus.Aspect, 5);
    EXPECT_EQ(torus.Name, "T1");
    EXPECT_EQ(torus.Path, "Project.Symbol.Geometry.T1");
    EXPECT_EQ(torus.Color, types::Color32(9, 8, 7, 255));
    EXPECT_TRUE(torus.Translation().Equals(Vector3D(1, 2, 3)));

    items::Cone cone;
    cone.V->SetNumericValue("1");
    cone.D1->SetNumericValue("2");
    cone.D2->SetNumericValue("1");
    cone.L1->SetNumericValue("3");
    const ConeShapeDefinition fromCone(cone);
    EXPECT_EQ(fromCone.Diameter1, 2);
    EXPECT_EQ(fromCone.Diameter2, 1);
    EXPECT_EQ(fromCone.Length, 3);

    // A cell that was never evaluated fails the constructor; the renderer leaves that item out.
    items::Box box;
    // With V and L1 filled, the constructor gets as far as Length2, whose cell is still empty.
    box.V->SetNumericValue("1");
    box.L1->SetNumericValue("1");
    EXPECT_THROW(BoxShapeDefinition{box}, base::KeyNotFoundError);
}

TEST(Body, PipingConnectorsNameTheirPort) {
    // Holding the connector by its base type makes the casts below test the real class chain.
    // Destroying it this way relies on a virtual destructor in Body.
    std::unique_ptr<Body> connector = std::make_unique<connectors::PipingConnector>();
    static_cast<connectors::PipingConnector&>(*connector).PipingPortKey = "PP:1";
    EXPECT_NE(dynamic_cast<connectors::Port*>(connector.get()), nullptr);
    EXPECT_EQ(dynamic_cast<connectors::PipingConnector&>(*connector).PipingPortKey, "PP:1");
}

}  // namespace
}  // namespace qzr::math
