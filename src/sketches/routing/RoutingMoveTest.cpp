/*
 * Checks how nodes and sections move in a route: first which directions the validator allows, then
 * the plan it makes for a move, then the changes the container records when it carries the move
 * out. Most cases sit in tables that name a route, a displacement, the expected change record and
 * the elements in the way. Plans are evaluated before the move, because they describe the route as
 * it stands. After each table move the integrity check must pass, for a refused move too. The last
 * tests cover the axis check and the debug drawing helpers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sketches/routing/ContainerUtils.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingNamedRoute.h"
#include "sketches/routing/RoutingSystem.h"
#include "sketches/routing/RoutingTestSupport.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {
namespace {

using Vector3 = math::types::Vector3;
using math::types::Bounds;

enum class Discipline { Plain, Hvac, Cableways };

// A container of the discipline, kept with the system that owns it.
struct Fixture {
    // Exactly one of the two pointers is filled: the plain container is held directly, while the
    // other disciplines bring a system that holds theirs.
    explicit Fixture(Discipline discipline) {
        switch (discipline) {
            case Discipline::Plain:
                plain = testing::PlainContainer();
                break;
            case Discipline::Hvac:
                system = std::make_unique<HvacSystem>();
                break;
            case Discipline::Cableways:
                system = std::make_unique<CablewaysSystem>();
                break;
        }
    }
    // The reference lives no longer than the fixture, so a test keeps the fixture in a local
    // variable for as long as it uses the container.
    RoutingContainer& Container() { return plain ? *plain : system->Container(); }

    std::unique_ptr<RoutingContainer> plain;
    std::unique_ptr<BaseRoutingSystem> system;
};

// Each axis must differ by less than 0.0001, so rounding in moved positions does not fail a test.
bool Near(const Vector3& a, const Vector3& b) {
    return ApproximatelyEqual(a, b, 1e-4F);
}

std::string Names(const testing::NamedRoute& route, const std::vector<const IRoutingElement*>& elements) {
    std::string text;
    for (const IRoutingElement* element : elements) {
        // The separator goes in front of every name but the first, so an empty list gives the
        // empty string that the tables use for no errors.
        text += (text.empty() ? "" : ", ") + route.NameOf(element);
    }
    return text;
}

using testing::Straight;
using testing::ZShape;

// The node is given by its name and looked up in the test, since a table row is made before any
// container exists.
struct DirectionCase {
    const char* name;
    Discipline discipline;
    const char* node;
    Vector3 direction;
    bool canExtrude;
    bool canMove;
};

class NodeDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(NodeDirectionTest, ANodeMayExtrudeWhereNoSectionLeavesItAndMoveUnlessASectionWouldTurnDiagonal) {
    const DirectionCase& c = GetParam();
    Fixture fixture(c.discipline);
    testing::NamedRoute route(fixture.Container());
    Straight(route);
    const NodeDirectionInfo info =
        fixture.Container().Validator().EvaluateMoveNodeDirection(route.N(c.node), c.direction);
    EXPECT_EQ(info.CanExtrude, c.canExtrude);
    EXPECT_EQ(info.CanMove, c.canMove);
    // A direction is valid as soon as one of the two is possible; the tray row across the middle
    // node is the one where neither is.
    EXPECT_EQ(info.IsValid(), c.canExtrude || c.canMove);
}

// The route runs along x with C at its end. Back along BC a section already leaves C, so it cannot
// extrude there but can still move and shorten BC. Moving C across would turn BC diagonal, which
// the plain container accepts and ducts refuse, while a new section across is fine in both. In
// trays the middle node B takes no third section and can only slide along the line.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeDirectionTest,
    ::testing::Values(
        DirectionCase{"EndStraightOn", Discipline::Plain, "C", {1, 0, 0}, true, true},
        DirectionCase{"EndBackAlongItsSection", Discipline::Plain, "C", {-1, 0, 0}, false, true},
        DirectionCase{"EndAcrossWithDiagonals", Discipline::Plain, "C", {0, 1, 0}, true, true},
        DirectionCase{"EndAcrossInDucts", Discipline::Hvac, "C", {0, 1, 0}, true, false},
        DirectionCase{"MiddleAcrossInDucts", Discipline::Hvac, "B", {0, 0, 1}, true, false},
        DirectionCase{"MiddleAcrossInTrays", Discipline::Cableways, "B", {0, 0, 1}, false, false},
        DirectionCase{"MiddleAlongInTrays", Discipline::Cableways, "B", {1, 0, 0}, false, true}),
    [](const ::testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST(NodeDirectionTest, TheAllowedDirectionsOfATrayNodeAreThoseItCanStillTake) {
    Fixture fixture(Discipline::Cableways);
    testing::NamedRoute route(fixture.Container());
    Straight(route);
    const RoutingValidator& validator = fixture.Container().Validator();
    const auto directions = [&](const char* node) {
        // Only the direction of each answer is kept, in the order the validator lists them,
        // because the check for B compares order too.
        std::vector<Vector3> list;
        for (const NodeDirectionInfo& info : validator.GetAllowedMoveDirections(route.N(node))) {
            list.push_back(info.Direction);
        }
        return list;
    };
    // An end may extrude across (a second section) and move along; a middle node only moves along.
    EXPECT_EQ(directions("C").size(), 6U);
    // Both directions along x are taken by sections, so B cannot extrude there, but sliding keeps
    // AB and BC straight. The four directions across allow neither and are missing from the list.
    EXPECT_EQ(directions("B"), (std::vector<Vector3>{{1, 0, 0}, {-1, 0, 0}}));
}

// A row holds the function that builds its route, so that one test body can serve routes of
// different shapes.
struct MoveNodeCase {
    const char* name;
    Discipline discipline;
    std::function<void(testing::NamedRoute&)> build;
    const char* node;
    Vector3 delta;
    // The change record, or "" when the move is refused.
    const char* changes;
    // The elements in the way.
    const char* errors;
};

class MoveNodeTest : public ::testing::TestWithParam<MoveNodeCase> {};

TEST_P(MoveNodeTest, AMoveDeformsTheNodesSectionsAndMergesOrSplitsWhereItLands) {
    const MoveNodeCase& c = GetParam();
    testing::ScopedKeptLog log;
    Fixture fixture(c.discipline);
    RoutingContainer& container = fixture.Container();
    testing::NamedRoute route(container);
    c.build(route);
    RoutingNode* node = route.N(c.node);
    const Vector3 before = node->Position();

    // The plan is asked for separately so that its error elements can be compared; MoveNode is
    // given the node and the displacement, not this plan.
    const MoveNodeInfo plan = container.Validator().EvaluateMoveNode(node, c.delta);
    EXPECT_EQ(Names(route, plan.ErrorElements), c.errors);
    // Read after the route is built, as building counts as change, and before the move, so that
    // the comparison below covers the move alone.
    const std::uint64_t revision = container.Revision();
    const RoutingContainerChanges changes = container.MoveNode(node, c.delta);
    EXPECT_EQ(route.Describe(changes), c.changes);
    // The text is wrapped in a string because comparing two character pointers would compare
    // addresses, not contents.
    if (std::string(c.changes).empty()) {
        EXPECT_EQ(container.Revision(), revision) << "a refused move changes nothing";
        EXPECT_TRUE(Near(node->Position(), before));
    }
    // Runs for accepted and refused moves alike; the report is printed only when the check fails.
    EXPECT_TRUE(container.Validator().CheckIntegrity(true).IsValid())
        << container.Validator().CheckIntegrity(true).ToString();
}

// A(0, 0, 0) - B(1, 0, 0) and C(2, 0, 0) - D(2, 1, 0).
void TwoRuns(testing::NamedRoute& route) {
    // B and C lie one apart on x, so moving B by (1, 0, 0) puts it exactly on C, the end of the
    // other run.
    route.Node("A", {0, 0, 0});
    route.Node("B", {1, 0, 0});
    route.Node("C", {2, 0, 0});
    route.Node("D", {2, 1, 0});
    route.Section("A", "B");
    route.Section("C", "D");
}

void Apart(testing::NamedRoute& route) {
    // The wrapper takes the route alone, which is the shape the build field calls; the helper
    // itself can also be given a box.
    testing::Apart(route);
}

void ApartInABox(testing::NamedRoute& route) {
    // The box surrounds AB, so a node can be inside it without lying on the section. C moved by -1
    // in y lands on AB, and moved by -0.9 it stops 0.1 above the line but within the box.
    testing::Apart(route, Bounds({1, 0, 0}, {2, 0.5F, 0.5F}));
}

// The expected text lists changes in the order they are recorded. Landing on a node records no
// change of B itself: AB is hung on C and B goes. Landing inside AB replaces it with AC and CB. In
// the hook, D lands on a section of its own run, where AD, DB and CD would give that run three
// sections at one node, so CD gets a new group. The refused rows have an empty record and name the
// sections that stand in the way.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveNodeTest,
    ::testing::Values(
        MoveNodeCase{
            "AnEndAlongItsSection", Discipline::Plain, Straight, "C", {1, 0, 0}, "Changed C, Changed BC", ""},
        MoveNodeCase{"AnEndAcrossWithDiagonals",
                     Discipline::Plain,
                     Straight,
                     "C",
                     {0, 1, 0},
                     "Changed C, Changed BC",
                     ""},
        MoveNodeCase{"AnEndAcrossInDucts", Discipline::Hvac, Straight, "C", {0, 1, 0}, "", "BC"},
        MoveNodeCase{
            "AMiddleNodeAcrossInTrays", Discipline::Cableways, Straight, "B", {0, 0, 1}, "", "AB, BC"},
        MoveNodeCase{"AMiddleNodeAlongInTrays",
                     Discipline::Cableways,
                     Straight,
                     "B",
                     {0.5F, 0, 0},
                     "Changed B, Changed AB, Changed BC",
                     ""},
        MoveNodeCase{"OntoAnotherNodeMergesWithoutMovingFirst",
                     Discipline::Plain,
                     TwoRuns,
                     "B",
                     {1, 0, 0},
                     "Changed AB, Deleted B",
                     ""},
        MoveNodeCase{"OntoTheMiddleOfASectionSplitsIt",
                     Discipline::Plain,
                     Apart,
                     "C",
                     {0, -1, 0},
                     "Changed C, Deleted AB, New AC, New CB, Changed CD",
                     ""},
        MoveNodeCase{"IntoASectionOfItsOwnRunGivesItsSectionANewRun",
                     Discipline::Plain,
                     testing::Hook,
                     "D",
                     {0, -1, 0},
                     "Changed D, Deleted AB, New AD, New DB, New group?, Changed CD",
                     ""},
        MoveNodeCase{"IntoASectionsBoxOffItsLineIsRefused",
                     Discipline::Plain,
                     ApartInABox,
                     "C",
                     {0, -0.9F, 0},
                     "",
                     "AB"}),
    [](const ::testing::TestParamInfo<MoveNodeCase>& info) { return std::string(info.param.name); });

TEST(MoveNodeTest, ANodeMovedIntoItsOwnRunLeavesThatRunForANewOne) {
    auto container = testing::PlainContainer();
    testing::NamedRoute route(*container);
    testing::Hook(route);
    // The pointer is taken before the move and used after it. The move changes CD but does not
    // replace it, unlike AB, which is split into new sections.
    RoutingSection* cd = route.S("CD");
    const MoveNodeInfo plan = container->Validator().EvaluateMoveNode(route.N("D"), {0, -1, 0});
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_EQ(plan.SplitSections.size(), 1U);
    EXPECT_EQ(plan.SplitSections.front().GroupConflictingSections, std::vector<RoutingSection*>{cd});
    EXPECT_EQ(plan.ToString(), "-> (0.0, -1.0, 0.0); Extrude: True; Move: True; Sections: 1; Splits: 1");

    container->MoveNode(route.N("D"), {0, -1, 0});
    // CD has left the run that A belongs to, which keeps that run unbranched at D.
    EXPECT_NE(cd->Group(), route.N("A")->Group());
    // The three sections are the two halves of the split AB and CD itself.
    EXPECT_EQ(container->LinkedCount(route.N("D")), 3U);
    EXPECT_EQ(container->Groups().size(), 2U);
}

// Every row moves section BC of the same Z-shaped route; extra adds whatever BC is meant to run
// into.
struct MoveSectionCase {
    const char* name;
    std::function<void(testing::NamedRoute&)> extra;
    Vector3 delta;
    const char* changes;
    const char* errors;
};

class MoveSectionTest : public ::testing::TestWithParam<MoveSectionCase> {};

TEST_P(MoveSectionTest, ASectionMovesWithTheSectionsAcrossTheMoveAndStretchesThoseAlongIt) {
    const MoveSectionCase& c = GetParam();
    testing::ScopedKeptLog log;
    auto container = testing::PlainContainer();
    testing::NamedRoute route(*container);
    ZShape(route);
    // Rows without obstacles leave the function empty, and calling an empty std::function throws.
    if (c.extra) {
        c.extra(route);
    }
    const MoveSectionInfo plan = container->Validator().EvaluateMoveSection(route.S("BC"), c.delta);
    EXPECT_EQ(Names(route, plan.ErrorElements), c.errors);
    const std::uint64_t revision = container->Revision();
    EXPECT_EQ(route.Describe(container->MoveSection(route.S("BC"), c.delta)), c.changes);
    if (std::string(c.changes).empty()) {
        // This also covers the move along the section itself, which has no errors yet changes
        // nothing.
        EXPECT_EQ(container->Revision(), revision) << "a refused move changes nothing";
    }
    EXPECT_TRUE(container->Validator().CheckIntegrity(true).IsValid())
        << container->Validator().CheckIntegrity(true).ToString();
}

// BC runs from (1, 0, 0) to (1, 1, 0), between A at (0, 0, 0) and D at (2, 1, 0). Moved by -1 in
// x, B lands on A and AB shrinks to no length, so both B and AB are deleted after the ordinary
// changes have been recorded, while CD stretches from length 1 to 2. A move along y runs along BC
// itself and yields an empty record.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveSectionTest,
    ::testing::Values(
        MoveSectionCase{"AlongItselfMovesNothing", {}, {0, 1, 0}, "", ""},
        MoveSectionCase{"AcrossStretchesItsNeighbours",
                        {},
                        {0.5F, 0, 0},
                        "Changed B, Changed AB, Changed BC, Changed C, Changed CD",
                        ""},
        MoveSectionCase{"OntoAFixedNodeMergesWithIt",
                        {},
                        {-1, 0, 0},
                        "Changed B, Changed AB, Changed BC, Changed C, Changed CD, Deleted B, Deleted AB",
                        ""},
        MoveSectionCase{
            "OntoAFixedSectionSplitsIt",
            [](testing::NamedRoute& route) {
                // The cross section passes through (1.5, 0, 0). B moves from x = 1 to 1.5, lands
                // on its middle and splits it into EB and BF.
                route.Node("E", {1.5F, 0, -1});
                route.Node("F", {1.5F, 0, 1});
                route.Section("E", "F", "cross");
            },
            {0.5F, 0, 0},
            "Changed B, Changed AB, Changed BC, Changed C, Changed CD, Deleted EF, New EB, New BF",
            ""},
        MoveSectionCase{"IntoAFixedSectionsBoxOffItsLineIsRefused",
                        [](testing::NamedRoute& route) {
                            // The line now lies at x = 1.6, so B stops 0.1 short of it but inside
                            // the box given below. There is no point on the section to split at,
                            // and the move is refused.
                            route.Node("E", {1.6F, 0, -1});
                            route.Node("F", {1.6F, 0, 1});
                            route.Section("E", "F", "cross", Bounds({1.6F, 0, 0}, {0.5F, 0.5F, 2}));
                        },
                        {0.5F, 0, 0},
                        "",
                        "EF"}),
    [](const ::testing::TestParamInfo<MoveSectionCase>& info) { return std::string(info.param.name); });

TEST(MoveSectionTest, TheSectionsAcrossTheMoveMoveAndTheFixedEndsOfThoseAlongItStay) {
    auto container = testing::PlainContainer();
    testing::NamedRoute route(*container);
    ZShape(route);
    const RoutingValidator& validator = container->Validator();
    const MoveSectionDirectionInfo direction =
        validator.EvaluateMoveSectionDirection(route.S("BC"), {2, 0, 0});
    // The displacement (2, 0, 0) comes back with length 1: the direction is normalised and the
    // distance dropped.
    EXPECT_TRUE(Near(direction.Direction, {1, 0, 0}));
    EXPECT_EQ(direction.MovingSections, std::vector<RoutingSection*>{route.S("BC")});
    // AB and CD run along the move, so they take up the change in length while BC is carried along
    // whole.
    EXPECT_EQ(direction.ScalingSections, (std::vector<RoutingSection*>{route.S("AB"), route.S("CD")}));
    EXPECT_EQ(direction.MovingNodes(), (std::vector<RoutingNode*>{route.N("B"), route.N("C")}));
    // The anchors are the ends of the stretched sections that are not on BC; they hold still while
    // B and C move.
    EXPECT_EQ(direction.ScalingSectionsAnchorNodes(),
              (std::vector<RoutingNode*>{route.N("A"), route.N("D")}));
    EXPECT_EQ(direction.ToString(), "-> (1.0, 0.0, 0.0): MovingSections = 1; Scaling = 2; Nodes = 2");

    // Across the whole Z (along z) everything moves and nothing scales.
    const MoveSectionDirectionInfo lift = validator.EvaluateMoveSectionDirection(route.S("BC"), {0, 0, 1});
    // All three sections are at right angles to z, so none can stretch and the move carries the
    // whole shape.
    EXPECT_EQ(lift.MovingSections.size(), 3U);
    EXPECT_TRUE(lift.ScalingSections.empty());

    // A section along x offers the four directions across it.
    EXPECT_EQ(route.S("AB")->PossibleMoveDirections(),
              (std::vector<Vector3>{{0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}}));
    // The plain container refuses none of the four directions across the section.
    EXPECT_EQ(validator.GetAllowedMoveDirections(route.S("AB")).size(), 4U);

    container->MoveSection(route.S("BC"), {0.5F, 0, 0});
    // Both ends of BC shift by the same 0.5, so it keeps its length and direction, while AB grows
    // to 1.5 and CD shrinks to 0.5.
    EXPECT_TRUE(Near(route.N("B")->Position(), {1.5F, 0, 0}));
    EXPECT_TRUE(Near(route.N("C")->Position(), {1.5F, 1, 0}));
    EXPECT_TRUE(Near(route.N("A")->Position(), {0, 0, 0}));
    EXPECT_TRUE(Near(route.N("D")->Position(), {2, 1, 0}));
}

struct AxisCase {
    Vector3 v;
    bool collinear;
};

TEST(ContainerUtilsTest, AVectorRunsAlongAnAxisWhenExactlyOneComponentIsNotSmall) {
    // The limit is 0.01 and the sign does not matter. A component of 0.009 counts as small, but
    // one of exactly 0.01 does not: it spoils (1, 0.01, 0) as a second large component and is
    // enough to make (0, 0, -0.01) run along z.
    const AxisCase cases[] = {{{1, 0, 0}, true},      {{0, -2, 0.009F}, true}, {{0, 0, 0}, false},
                              {{1, 0.01F, 0}, false}, {{1, 1, 1}, false},      {{0, 0, -0.01F}, true}};
    for (const AxisCase& c : cases) {
        EXPECT_EQ(IsCollinearToCoordinateSystem(c.v, 0.01F), c.collinear)
            << c.v.x << " " << c.v.y << " " << c.v.z;
    }
}

TEST(ContainerUtilsTest, TheDebugColoursCycleThroughThePaletteUpToItsSize) {
    // With a limit above the palette's size the palette decides: index 8 is still black and 9 is
    // back at red. With a limit of 3 the cycle is shorter, so 3 gives red and 4 gives yellow, the
    // same as index 1.
    EXPECT_EQ(Colors(0, 100), math::types::Color::red);
    EXPECT_EQ(Colors(9, 100), math::types::Color::red);
    EXPECT_EQ(Colors(8, 100), math::types::Color::black);
    EXPECT_EQ(Colors(3, 3), math::types::Color::red);
    EXPECT_EQ(Colors(4, 3), math::types::Color::yellow);

    auto container = testing::PlainContainer();
    testing::NamedRoute route(*container);
    Straight(route);
    std::vector<std::pair<Vector3, Vector3>> lines;
    // The drawing is passed in as a callback, so the test collects the lines instead of showing
    // them. No duration is given in the call, so the 4 seconds checked here are what the function
    // supplies by itself.
    DrawSections(
        [&](const Vector3& a, const Vector3& b, const math::types::Color&, float seconds) {
            EXPECT_EQ(seconds, 4.0F);
            lines.emplace_back(a, b);
        },
        math::types::Color::green, {route.S("AB"), route.S("BC")}, {0, 1, 0});
    // Stops the test on a wrong count, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 2U);
    // The second line is BC raised by the offset: B at (1, 0, 0) plus (0, 1, 0) gives (1, 1, 0).
    EXPECT_TRUE(Near(lines[1].first, {1, 1, 0}));
    EXPECT_TRUE(Near(lines[1].second, {2, 1, 0}));
}

}  // namespace
}  // namespace qzr::sketches::routing
