/*
 * Exercises PipingValidator on small routes built in memory, with no view or user input involved.
 * The rule tests go through tables: each row holds a function that builds a route, asks one
 * question and returns the answer, and the loop compares it with the expected one. The other tests
 * work out exact limits, types or messages. Route supplies the nodes, fittings and pipes. Types
 * that follow from the pipes may need Route::Settle between the last change and the question, so
 * keep that order when you add a case.
 */
#include "sketches/piping/PipingValidator.h"

#include <functional>

#include <gtest/gtest.h>

#include "sketches/piping/PipingTestSupport.h"
#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::piping {
namespace {

using math::types::Vector3;
using routing::RoutingNode;
using routing::RoutingSection;

// A piping system of large pipes and short ways to build a route in it.
class Route {
public:
    // The pointer is borrowed from the container, and the tests use it only while the Route lives.
    // The cast would give null for a node that is not a PipingNode, and the callers do not check
    // for that.
    PipingNode* Node(float x, float y = 0, float z = 0) {
        return dynamic_cast<PipingNode*>(Pipes().CreateNode(Vector3(x, y, z)).get());
    }
    // The node starts as an automatic one and is turned into the fitting afterwards. The height y
    // comes last because most fittings lie on the x axis.
    PipingNode* Fitting(float x, PipingNodeType type, float y = 0) {
        PipingNode* node = Node(x, y);
        node->SetNodeType(type);
        return node;
    }
    RoutingSection* Pipe(RoutingNode* from, RoutingNode* to) { return Pipes().CreateSection(from, to).get(); }
    // Nodes along x at the given positions, joined in order.
    std::vector<PipingNode*> Line(std::initializer_list<float> xs) {
        std::vector<PipingNode*> nodes;
        for (float x : xs) {
            nodes.push_back(Node(x));
            // The first node has nothing to join, so pipes start with the second: {-1, 0, 1} gives
            // the pipes -1 to 0 and 0 to 1, in that order. Cases that pick a pipe by its index in
            // Sections() rely on this order.
            if (nodes.size() > 1) {
                Pipe(nodes[nodes.size() - 2], nodes.back());
            }
        }
        return nodes;
    }
    PipingContainer& Pipes() { return system->Pipes(); }
    const PipingValidator& Validator() const { return system->PipeValidator(); }
    // Brings every node's type up to date, as the validator does after an edit.
    void Settle() { Validator().CheckIntegrity(true); }

    // Made anew for every Route, so nodes and diameters set in one case cannot change the answer
    // of another.
    std::unique_ptr<PipingSystem> system = testing::LargePipes();
};

struct RuleCase {
    const char* name;
    // Builds its own route and then asks, because the order of edits is part of the case.
    std::function<bool(Route&)> ask;
    bool expected;
};

// A failed row is reported by its name and the loop goes on, so one run shows every row that
// disagrees.
void Check(const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        Route route;
        EXPECT_EQ(c.ask(route), c.expected) << c.name;
    }
}

TEST(PipingValidatorTest, ANodeMayNotBePlacedOnANodeOfTheCurrentDiameter) {
    Check({
        {"free point",
         [](Route& r) {
             // No collider is given, so the position alone is put to the question.
             return r.Validator().IsCreateNodeAllowed({1, 0, 0}, std::nullopt);
         },
         true},
        {"same diameter there",
         [](Route& r) {
             r.Node(1);
             return r.Validator().IsCreateNodeAllowed({1, 0, 0}, std::nullopt);
         },
         false},
        {"another diameter there",
         [](Route& r) {
             // The point is as occupied as in the case before; only the diameter differs. The
             // system's current diameter stays large, so the small node does not block the place.
             r.Node(1)->SetDiameter(testing::kSmall);
             return r.Validator().IsCreateNodeAllowed({1, 0, 0}, std::nullopt);
         },
         true},
    });
}

TEST(PipingValidatorTest, APipeIsAllowedByTheStrategiesOfBothEnds) {
    Check({
        {"fourth pipe on a tee",
         [](Route& r) {
             // Pipes already leave towards +x, -x and +y, and the new one would leave towards -y.
             auto* tee = r.Node(0);
             r.Pipe(tee, r.Node(1));
             r.Pipe(tee, r.Node(-1));
             r.Pipe(tee, r.Node(0, 1));
             return r.Validator().IsCreateSectionAllowed(tee, r.Node(0, -1));
         },
         false},
        {"third pipe makes a tee",
         [](Route& r) {
             // With the new pipe the directions are +x, -x and +y: a straight run with one branch
             // across it.
             auto* node = r.Node(0);
             r.Pipe(node, r.Node(1));
             r.Pipe(node, r.Node(-1));
             return r.Validator().IsCreateSectionAllowed(node, r.Node(0, 1));
         },
         true},
        {"a pipe the way one already leaves is dropped from the set",
         [](Route& r) {
             // Both pipes leave towards +x, to 1 and to 2. AddNotParallel keeps one vector for the
             // two, so the set still holds a single direction, as for an end node.
             auto* node = r.Node(0);
             r.Pipe(node, r.Node(1));
             return r.Validator().IsCreateSectionAllowed(node, r.Node(2));
         },
         true},
        {"valve with two pipes in line",
         [](Route& r) {
             // The directions are -x and +x, one line through the valve.
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             return r.Validator().IsCreateSectionAllowed(valve, r.Node(1));
         },
         true},
        {"valve with a pipe at an angle",
         [](Route& r) {
             // Here the directions are -x and +y. An automatic node would become an elbow, but a
             // placed fitting cannot.
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             return r.Validator().IsCreateSectionAllowed(valve, r.Node(0, 1));
         },
         false},
        {"valve with a third pipe",
         [](Route& r) {
             // Both sides of the valve are taken, so the count alone is already too high, whatever
             // the angle.
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             r.Pipe(valve, r.Node(1));
             return r.Validator().IsCreateSectionAllowed(valve, r.Node(0, 1));
         },
         false},
        {"ends of different diameters",
         [](Route& r) {
             auto* small = r.Node(1);
             small->SetDiameter(testing::kSmall);
             return r.Validator().IsCreateSectionAllowed(r.Node(0), small);
         },
         false},
        {"reducer port of the pipe's size",
         [](Route& r) {
             auto* reducer = r.Fitting(0, PipingNodeType::Reducer);
             auto* small = r.Node(1);
             small->SetDiameter(testing::kSmall);
             // The reducer keeps the large size on its first port and gets the small one on its
             // second, so the small pipe finds a port that fits. The reference cast throws
             // std::bad_cast unless the node already has reducer properties, so Fitting must set
             // the type first.
             dynamic_cast<ReducerNodeProperties&>(reducer->Properties()).SetDiameter2(testing::kSmall);
             return r.Validator().IsCreateSectionAllowed(reducer, small);
         },
         true},
    });
}

TEST(PipingValidatorTest, DeletingANodeDependsOnItsTypeAndPipes) {
    Check({
        {"end node with one pipe",
         [](Route& r) {
             // Node 0 has a single pipe, so there are no two pipes to join in its place.
             const auto line = r.Line({0, 1});
             return r.Validator().IsDeleteNodeAllowed(line[0]);
         },
         false},
        {"node between two pipes in line",
         [](Route& r) {
             const auto line = r.Line({0, 1, 2});
             return r.Validator().IsDeleteNodeAllowed(line[1]);
         },
         true},
        {"elbow between end nodes",
         [](Route& r) {
             auto* elbow = r.Node(0);
             r.Pipe(r.Node(-1), elbow);
             r.Pipe(elbow, r.Node(0, 1));
             // Brings the elbow and its two end nodes to their actual types before the question is
             // asked.
             r.Settle();
             return r.Validator().IsDeleteNodeAllowed(elbow);
         },
         true},
        {"elbow next to a valve",
         [](Route& r) {
             auto* elbow = r.Node(0);
             // The shape is that of the case before, except that the neighbour at -1 is now a
             // valve. The refusal therefore comes from the neighbour and not from the elbow. A
             // straight pipe from (-1, 0) to (0, 1) would leave the valve at 45 degrees to the
             // pipe it has now.
             auto* valve = r.Fitting(-1, PipingNodeType::Valve);
             r.Pipe(valve, elbow);
             r.Pipe(elbow, r.Node(0, 1));
             r.Settle();
             return r.Validator().IsDeleteNodeAllowed(elbow);
         },
         false},
        {"valve between two pipes",
         [](Route& r) {
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             r.Pipe(valve, r.Node(1));
             return r.Validator().IsDeleteNodeAllowed(valve);
         },
         true},
        {"valve with one pipe",
         [](Route& r) {
             // Same valve as above with one pipe fewer, which is enough to turn the answer.
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             return r.Validator().IsDeleteNodeAllowed(valve);
         },
         false},
        {"reducer of two sizes without pipes",
         [](Route& r) {
             auto* reducer = r.Fitting(0, PipingNodeType::Reducer);
             // There are no pipes here, so only the two unequal port sizes can cause the refusal.
             dynamic_cast<ReducerNodeProperties&>(reducer->Properties()).SetDiameter2(testing::kSmall);
             return r.Validator().IsDeleteNodeAllowed(reducer);
         },
         false},
        {"reducer of one size",
         [](Route& r) { return r.Validator().IsDeleteNodeAllowed(r.Fitting(0, PipingNodeType::Reducer)); },
         true},
        {"no node", [](Route& r) { return r.Validator().IsDeleteNodeAllowed(nullptr); }, false},
    });
}

TEST(PipingValidatorTest, MergingNeedsOneAutomaticNodeAndOneDiameter) {
    Check({
        {"two valves",
         [](Route& r) {
             // Both nodes have the same diameter, so the refusal rests on their types.
             return r.Validator().IsMergeNodeAllowed(r.Fitting(0, PipingNodeType::Valve),
                                                     r.Fitting(1, PipingNodeType::Valve));
         },
         false},
        {"valve onto an end node",
         [](Route& r) {
             // The target lies a whole unit away and is still accepted: the question is about the
             // pair of nodes, not about their distance.
             return r.Validator().IsMergeNodeAllowed(r.Fitting(0, PipingNodeType::Valve), r.Node(1));
         },
         true},
        {"different diameters",
         [](Route& r) {
             auto* small = r.Node(1);
             small->SetDiameter(testing::kSmall);
             return r.Validator().IsMergeNodeAllowed(r.Node(0), small);
         },
         false},
        {"end node onto the end of a line",
         [](Route& r) {
             const auto line = r.Line({0, 1});
             // The loose node at (1, 1) has a pipe up to (1, 2). Merged into (1, 0) it would leave
             // a node with pipes towards -x and +y, which is a valid elbow.
             auto* loose = r.Node(1, 1);
             r.Pipe(r.Node(1, 2), loose);
             return r.Validator().IsMergeNodeAllowed(loose, line[1]);
         },
         true},
    });
}

TEST(PipingValidatorTest, ASplitNeedsTheNodesDiameterAndAStraightRunThroughIt) {
    Check({
        {"end node into a pipe",
         [](Route& r) {
             const auto line = r.Line({0, 2});
             // The node lies on the pipe's middle but is not joined to it; splitting would give it
             // the directions -x and +x.
             return r.Validator().IsSplitSectionAllowed(r.Pipes().Sections()[0].get(), r.Node(1));
         },
         true},
        {"node of another diameter",
         [](Route& r) {
             const auto line = r.Line({0, 2});
             auto* small = r.Node(1);
             small->SetDiameter(testing::kSmall);
             return r.Validator().IsSplitSectionAllowed(r.Pipes().Sections()[0].get(), small);
         },
         false},
        {"valve with a pipe across",
         [](Route& r) {
             const auto line = r.Line({0, 2});
             // The valve stands at (1, 1) with its pipe towards +y. In the run it would also get
             // -x and +x, so it would have three pipes, one of them across the others.
             auto* valve = r.Fitting(1, PipingNodeType::Valve, 1);
             r.Pipe(valve, r.Node(1, 2));
             return r.Validator().IsSplitSectionAllowed(r.Pipes().Sections()[0].get(), valve);
         },
         false},
    });
}

// Moving and extruding are judged separately, so each case states both answers for one direction.
struct DirectionCase {
    const char* name;
    std::function<routing::NodeDirectionInfo(Route&)> ask;
    bool canExtrude;
    bool canMove;
};

TEST(PipingValidatorTest, WhereANodeMayMoveOrExtrude) {
    const std::vector<DirectionCase> cases = {
        {"elbow along its own pipe",
         [](Route& r) {
             // The direction +y is the one in which the pipe to (0, 1) already leaves. The elbow
             // may slide along it, but a second pipe that way is refused.
             auto* elbow = r.Node(0);
             r.Pipe(r.Node(-1), elbow);
             r.Pipe(elbow, r.Node(0, 1));
             r.Settle();
             return r.Validator().EvaluateMoveNodeDirection(elbow, {0, 1, 0});
         },
         false, true},
        {"straight node sideways",
         [](Route& r) {
             // A pipe towards +y beside -x and +x makes a tee, so extruding is allowed here.
             const auto line = r.Line({-1, 0, 1});
             r.Settle();
             return r.Validator().EvaluateMoveNodeDirection(line[1], {0, 1, 0});
         },
         true, true},
        {"lone node",
         [](Route& r) {
             return r.Validator().EvaluateMoveNodeDirection(r.Node(0), {1, 0, 0});
         },
         false, true},
        {"end node straight on",
         [](Route& r) {
             // The only pipe leaves towards -x, so going towards +x just makes it longer and no
             // new pipe is needed.
             const auto line = r.Line({-1, 0});
             return r.Validator().EvaluateMoveNodeDirection(line[1], {1, 0, 0});
         },
         false, true},
        {"valve along its axis",
         [](Route& r) {
             // The far side of the valve is free and in line with its pipe, so both answers are
             // yes.
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             return r.Validator().EvaluateMoveNodeDirection(valve, {1, 0, 0});
         },
         true, true},
        {"valve across its axis",
         [](Route& r) {
             // The pipe at -x fixes the axis, and +y lies across it, which rules out both.
             auto* valve = r.Fitting(0, PipingNodeType::Valve);
             r.Pipe(r.Node(-1), valve);
             return r.Validator().EvaluateMoveNodeDirection(valve, {0, 1, 0});
         },
         false, false},
        {"valve without pipes across its axis",
         [](Route& r) {
             // Without pipes the valve has no axis to keep, so it may be moved sideways, though
             // still not extruded.
             return r.Validator().EvaluateMoveNodeDirection(r.Fitting(0, PipingNodeType::Valve), {0, 1, 0});
         },
         false, true},
    };
    for (const DirectionCase& c : cases) {
        Route route;
        const auto info = c.ask(route);
        EXPECT_EQ(info.CanExtrude, c.canExtrude) << c.name;
        EXPECT_EQ(info.CanMove, c.canMove) << c.name;
    }
}

TEST(PipingValidatorTest, AMoveTowardsAValveKeepsBothPortOffsetsOfPipe) {
    Route route;
    auto* valve = route.Fitting(2, PipingNodeType::Valve);
    auto* node = route.Node(0);
    route.Pipe(node, valve);
    route.Pipe(valve, route.Node(3));
    route.Settle();
    const auto info = route.Validator().EvaluateMoveNodeDirection(node, {1, 0, 0});
    // The sum is 0.172, the length that the test below also counts for a gate valve.
    const float valveOffset = 0.002F + 0.02F + 0.15F;
    // The limit is 2 - (0.172 - 0.0005 + 0.0001) = 2 - 0.1716 = 1.8284. The tolerance of 0.00001
    // is finer than either small correction, so dropping one of them fails the test.
    EXPECT_NEAR(info.MaximalDelta, 2.0F - (valveOffset - 0.0005F + 0.0001F), 1e-5F);

    // Between two automatic nodes there is no limit.
    Route plain;
    const auto line = plain.Line({0, 2});
    // FLT_MAX stands for no limit and comes back unchanged, so an exact comparison is right. It
    // goes with the -1 that GetMinSectionLength gives between two automatic nodes.
    EXPECT_EQ(plain.Validator().EvaluateMoveNodeDirection(line[0], {1, 0, 0}).MaximalDelta, FLT_MAX);
}

TEST(PipingValidatorTest, APipeMovedTowardsAValveStopsBeforeTheFittingsMeet) {
    Route route;
    auto* corner = route.Node(0);
    auto* moving = route.Pipe(corner, route.Node(0, 1));
    auto* valve = route.Fitting(2, PipingNodeType::Valve);
    route.Pipe(corner, valve);
    route.Settle();
    const auto info = route.Validator().EvaluateMoveSectionDirection(moving, {1, 0, 0});
    // Only the pipe from the corner to the valve changes length; the moving pipe keeps its own, as
    // both its ends go along. The check must stop the test here, because the limit below has no
    // meaning without that pipe.
    ASSERT_EQ(info.ScalingSections.size(), 1U);
    // The corner is an elbow at a right angle (its radius) and the gate valve takes 0.172.
    EXPECT_NEAR(info.MaximalDelta, 2.0F - (0.15F + 0.172F + 0.0001F), 1e-5F);
    // Away from the valve nothing limits it.
    EXPECT_EQ(route.Validator().EvaluateMoveSectionDirection(moving, {-1, 0, 0}).MaximalDelta, FLT_MAX);
}

TEST(PipingValidatorTest, AutomaticTypesFollowThePipes) {
    Route route;
    auto* node = route.Node(0);
    auto* validator = &route.Validator();
    // A node without pipes counts as an end node too.
    EXPECT_EQ(validator->GetNodeProperties(node)->Type(), PipingNodeType::EndNode);
    route.Pipe(route.Node(-1), node);
    auto* out = route.Pipe(node, route.Node(1));
    EXPECT_EQ(validator->GetNodeProperties(node)->Type(), PipingNodeType::Transit);
    // Removes the pipe towards +x, so that -x and +y remain and make an elbow. The pointer must
    // not be used after this.
    route.Pipes().DestroySection(out);
    route.Pipe(node, route.Node(0, 1));
    EXPECT_EQ(validator->GetNodeProperties(node)->Type(), PipingNodeType::Elbow);
    // The pipe towards +x returns, now to 2, and the three directions -x, +y and +x make a tee.
    route.Pipe(node, route.Node(2));
    EXPECT_EQ(validator->GetNodeProperties(node)->Type(), PipingNodeType::TNode);
    // A fitting the user placed keeps its type.
    auto* valve = route.Fitting(5, PipingNodeType::Valve);
    // With one pipe an automatic node would be an end node, so this shows that the pipes do not
    // override a placed type.
    route.Pipe(valve, route.Node(6));
    EXPECT_EQ(validator->GetNodeProperties(valve)->Type(), PipingNodeType::Valve);
}

TEST(PipingValidatorTest, AnOverlapOfFittingsIsReportedAsANegativeSection) {
    // Keeps the warnings that CheckIntegrity writes, so that their number and text can be compared
    // at the end.
    routing::testing::ScopedKeptLog log;
    Route route;
    auto* a = route.Fitting(0, PipingNodeType::Valve);
    auto* b = route.Fitting(0.3F, PipingNodeType::Valve);
    auto* pipe = route.Pipe(a, b);
    // The outer pipes put both valves in a straight run, so their strategy has nothing to refuse
    // and only the overlap is left to report.
    route.Pipe(route.Node(-1), a);
    route.Pipe(b, route.Node(1));
    // Two gate valves take 0.344 of the pipe, less the two flange lengths they share: 0.304, within 0.005.
    EXPECT_TRUE(route.Validator().CheckIntegrity(false).NegativeSections.empty());
    // At 0.3 the overlap was 0.304 - 0.3 = 0.004. At 0.25 it is 0.054, well beyond the 0.005
    // allowed.
    b->SetPosition({0.25F, 0, 0});
    const PipingIntegrityInfo info = route.Validator().CheckIntegrity(false);
    EXPECT_EQ(info.NegativeSections, (std::vector<RoutingSection*>{pipe}));
    EXPECT_FALSE(info.IsValid());
    // The whole text is compared, so it also proves that no other kind of error is listed.
    EXPECT_EQ(info.ToString(), "Failed! Negative sections: {" + pipe->ToString() + "; }\n");
    // Two checks ran with logging on, but the first passed and wrote nothing. The size is asserted
    // because front() on an empty list is undefined.
    ASSERT_EQ(log->Warnings.size(), 1U);
    EXPECT_EQ(log->Warnings.front(), " Integrity check: " + info.ToString());
}

TEST(PipingValidatorTest, AFittingWithPipesItsStrategyRefusesIsAnErrorNode) {
    Route route;
    auto* node = route.Node(0);
    // The pipes are laid while the node is still automatic, since a valve would refuse the second
    // one. Changing the type afterwards brings about the faulty state.
    route.Pipe(route.Node(-1), node);
    route.Pipe(node, route.Node(0, 1));
    // A valve with pipes at a right angle.
    node->SetNodeType(PipingNodeType::Valve);
    const PipingIntegrityInfo info = route.Validator().CheckIntegrity(true);
    EXPECT_EQ(info.ErrorNodes, (std::vector<RoutingNode*>{node}));
    // The faulty node still takes an entry although no listener was attached to it in this test,
    // so code that walks ErrorItems can meet null.
    EXPECT_EQ(info.ErrorItems(), (std::vector<routing::IRoutingElementListener*>{nullptr}));
}

TEST(PipingValidatorTest, APipeTurnsAboutAnElbowOrATeeWhenItsOtherEndIsFree) {
    struct Case {
        const char* name;
        // Returns the pipe to be asked about, which need not be the last one laid.
        std::function<RoutingSection*(Route&)> build;
        bool canRotate;
    };
    const std::vector<Case> cases = {
        {"free end on an elbow",
         [](Route& r) {
             auto* elbow = r.Node(0);
             r.Pipe(r.Node(-1), elbow);
             return r.Pipe(elbow, r.Node(0, 1));
         },
         true},
        {"branch of a tee",
         [](Route& r) {
             const auto line = r.Line({-1, 0, 1});
             // The middle node becomes a tee with its run along x. This pipe is the branch and
             // ends in a free end node, so it may turn about the tee.
             return r.Pipe(line[1], r.Node(0, 1));
         },
         true},
        {"run of a tee",
         [](Route& r) {
             const auto line = r.Line({-1, 0, 1});
             r.Pipe(line[1], r.Node(0, 1));
             // This is the pipe from -1 to 0. Its far end is free, but it belongs to the tee's
             // run, and turning it would break the straight line.
             return r.Pipes().Sections()[0].get();
         },
         false},
        {"between two straight nodes",
         [](Route& r) {
             r.Line({-1, 0, 1, 2});
             // The pipe from 0 to 1 has a straight node at both ends, so neither end is free to
             // swing.
             return r.Pipes().Sections()[1].get();
         },
         false},
    };
    for (const Case& c : cases) {
        Route route;
        RoutingSection* section = c.build(route);
        EXPECT_EQ(route.Validator().CanRotateSection(section), c.canRotate) << c.name;
    }
    Route empty;
    // A missing pipe is answered with no, so a caller need not test for null first.
    EXPECT_FALSE(empty.Validator().CanRotateSection(nullptr));
}

}  // namespace
}  // namespace qzr::sketches::piping
