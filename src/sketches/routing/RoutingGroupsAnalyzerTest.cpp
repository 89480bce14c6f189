/*
 * Builds small routes in a plain container and checks which run the analyzer offers for an
 * extrusion, a merge or a split, and which sections it names for a moving node. The helpers add
 * nodes and sections one at a time, so the order in which a test builds its runs is also the order
 * in which ties are decided. Expected groups are compared by pointer, with null standing for a new
 * run.
 */
#include "sketches/routing/RoutingGroupsAnalyzer.h"

#include <gtest/gtest.h>

#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::routing {
namespace {

using math::types::Vector3;

// Small routes put together section by section, each in a named run.
class RoutingGroupsAnalyzerTest : public ::testing::Test {
protected:
    RoutingNode* Node(float x, float y, float z = 0) {
        return _container->CreateNode(Vector3(x, y, z)).get();
    }
    RoutingSection* Join(RoutingNode* from, RoutingNode* to, const std::shared_ptr<RoutingGroup>& group) {
        return _container->CreateSection(from, to, std::nullopt, group).get();
    }
    // A run of count sections leaving the node along the direction; returns the far node.
    RoutingNode* Run(RoutingNode* start, const Vector3& step, int count,
                     const std::shared_ptr<RoutingGroup>& group) {
        RoutingNode* previous = start;
        for (int i = 1; i <= count; ++i) {
            // Each position is measured from the start node, not from the previous one: a start at
            // (0, 0, 0) with step (1, 0, 0) and count 3 gives nodes at x = 1, 2 and 3.
            RoutingNode* next = Node(start->Position().x + step.x * static_cast<float>(i),
                                     start->Position().y + step.y * static_cast<float>(i),
                                     start->Position().z + step.z * static_cast<float>(i));
            Join(previous, next, group);
            previous = next;
        }
        return previous;
    }
    std::vector<RoutingSection*> Linked(const RoutingNode* node) const { return _container->GetLinked(node); }

    std::unique_ptr<RoutingContainer> _container = testing::PlainContainer();
    // Declared after _container because members are initialised in declaration order, and the
    // analyzer keeps a reference to the container object that exists at that moment.
    RoutingGroupsAnalyzer _analyzer{*_container};
};

TEST_F(RoutingGroupsAnalyzerTest, ANodeWithoutSectionsStartsANewRunEverywhere) {
    auto* lone = Node(0, 0);
    auto* other = Node(5, 0);
    EXPECT_EQ(_analyzer.GroupForExtrudedNode(lone, Linked(lone)), nullptr);
    EXPECT_EQ(_analyzer.GroupForExtrudeAndMerge(lone, Linked(lone), other, Linked(other)), nullptr);
    EXPECT_EQ(_analyzer.GroupForSplitSection(lone, Linked(lone), nullptr), nullptr);
}

TEST_F(RoutingGroupsAnalyzerTest, ARunPassingThroughTheNodeIsNoCandidate) {
    auto run = _container->CreateGroup("R");
    auto* middle = Node(0, 0);
    Run(middle, {1, 0, 0}, 1, run);
    Run(middle, {-1, 0, 0}, 1, run);
    // The run has two sections at the middle node, so its count is 2 and RunEnds drops it.
    EXPECT_EQ(_analyzer.GroupForExtrudedNode(middle, Linked(middle)), nullptr);
}

TEST_F(RoutingGroupsAnalyzerTest, TheLongestRunEndingAtTheNodeContinuesAndOnATieTheOneListedFirst) {
    struct Case {
        const char* name;
        int first;
        int second;
        bool firstWins;
    };
    for (const Case& c :
         {Case{"3 and 5", 3, 5, false}, Case{"5 and 3", 5, 3, true}, Case{"4 and 4", 4, 4, true}}) {
        // Each case needs an empty route. Replacing the container destroys the one that _analyzer
        // refers to, hence the local analyzer made on the next line.
        _container = testing::PlainContainer();
        RoutingGroupsAnalyzer analyzer(*_container);
        auto a = _container->CreateGroup("A");
        auto b = _container->CreateGroup("B");
        auto* node = Node(0, 0);
        Run(node, {1, 0, 0}, c.first, a);
        Run(node, {0, 1, 0}, c.second, b);
        EXPECT_EQ(analyzer.GroupForExtrudedNode(node, Linked(node)), c.firstWins ? a : b) << c.name;
    }
}

TEST_F(RoutingGroupsAnalyzerTest, AtATJunctionOnlyTheRunThatEndsThereIsACandidate) {
    auto r1 = _container->CreateGroup("R1");
    auto r2 = _container->CreateGroup("R2");
    auto* tee = Node(0, 0);
    Run(tee, {1, 0, 0}, 1, r1);
    Run(tee, {-1, 0, 0}, 1, r1);
    Run(tee, {0, 1, 0}, 1, r2);
    // R1 counts 2 at the tee and R2 counts 1, so R2 alone is left.
    EXPECT_EQ(RoutingGroupsAnalyzer::RunEnds(Linked(tee)), (std::vector<RoutingGroup*>{r2.get()}));
    EXPECT_EQ(_analyzer.GroupForExtrudedNode(tee, Linked(tee)), r2);
}

TEST_F(RoutingGroupsAnalyzerTest, AJoinNeverClosesALoopInARun) {
    // R runs from a through b to c; S ends at c and does not reach a.
    auto r = _container->CreateGroup("R");
    auto s = _container->CreateGroup("S");
    auto* a = Node(0, 0);
    auto* b = Node(1, 0);
    auto* c = Node(1, 1);
    Join(a, b, r);
    Join(b, c, r);
    Run(c, {0, 1, 0}, 2, s);
    // R ends at a, but the walk from a over ab and bc reaches c, so it is passed over, and again
    // when the sections at c are tried. S has no section at a, so its walk finds nothing that
    // touches c, and it is chosen.
    EXPECT_EQ(_analyzer.GroupForExtrudeAndMerge(a, Linked(a), c, Linked(c)), s);
    // Without S nothing qualifies: the new section starts a new run.
    _container->DeleteGroupRecursively(s.get());
    EXPECT_EQ(_analyzer.GroupForExtrudeAndMerge(a, Linked(a), c, Linked(c)), nullptr);
    // A run ending at the from-node that does not reach the target continues first.
    auto t = _container->CreateGroup("T");
    Run(a, {0, -1, 0}, 1, t);
    // T is found among the sections at a, so the sections at c are not looked at.
    EXPECT_EQ(_analyzer.GroupForExtrudeAndMerge(a, Linked(a), c, Linked(c)), t);
}

TEST_F(RoutingGroupsAnalyzerTest, AnExtrusionOntoASectionNeverContinuesThatSectionsRun) {
    auto r = _container->CreateGroup("R");
    auto* node = Node(0, 0);
    Run(node, {1, 0, 0}, 2, r);
    // The section made last is the far one of R and does not touch the node. Its group is what
    // counts: the near section is left out because it shares that group.
    auto* hit = _container->Sections().back().get();
    EXPECT_EQ(_analyzer.GroupForSplitSection(node, Linked(node), hit), nullptr);
    auto other = _container->CreateGroup("O");
    Run(node, {0, 1, 0}, 1, other);
    EXPECT_EQ(_analyzer.GroupForSplitSection(node, Linked(node), hit), other);
}

TEST_F(RoutingGroupsAnalyzerTest, AMovingNodeNamesItsSectionsOfTheHitSectionsRun) {
    auto r = _container->CreateGroup("R");
    auto s = _container->CreateGroup("S");
    auto* moving = Node(0, 0);
    Run(moving, {1, 0, 0}, 1, s);
    auto* far = Node(0, 5);
    Run(far, {1, 0, 0}, 2, r);
    auto* hit = _container->Sections().back().get();
    EXPECT_TRUE(_analyzer.GroupForMoveNodeSplits(moving, hit).empty());
    Run(moving, {0, -1, 0}, 1, r);
    // Sections are matched by group alone. The new section of R at the moving node is listed
    // although it is not connected to the hit section.
    EXPECT_EQ(_analyzer.GroupForMoveNodeSplits(moving, hit),
              (std::vector<RoutingSection*>{_container->Sections().back().get()}));
}

}  // namespace
}  // namespace qzr::sketches::routing
