/*
 * Checks the result records that routing validations hand back, by filling them by hand and
 * comparing their verdict, their lists of affected elements and their printed text. The containers
 * from the test support only supply real nodes and sections to point at; no routing operation is
 * run. The cases go from a record about one node, through moves of a node or a section, to the
 * integrity record of a container. Nodes are taken as plain pointers from their container, which
 * therefore has to live as long as the record under test.
 */
#include "sketches/routing/ValidationResults.h"

#include <gtest/gtest.h>

#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::routing {
namespace {

using math::types::Vector3;

// Does nothing when called; the test compares only its address.
class RecordingListener final : public IRoutingElementListener {
public:
    void OnDestroyElement() override {}
};

TEST(ValidationResultsTest, AnExtrusionIsValidOnlyWithSomethingToDoAndNothingInTheWay) {
    auto container = testing::PlainContainer();
    auto* node = container->CreateNode({0, 0, 0}).get();

    const ExtrudeNodeInfo zero(Vector3::zero);
    EXPECT_FALSE(zero.HasErrors());
    EXPECT_FALSE(zero.IsValid());
    EXPECT_EQ(zero.MaximalDelta, FLT_MAX);

    ExtrudeNodeInfo planned({1, 0, 0});
    // One planned node is enough to turn the record valid; the next error element takes that away
    // again, although the plan is still there.
    planned.NewNodes.push_back({{1, 0, 0}, nullptr, node});
    EXPECT_TRUE(planned.IsValid());
    EXPECT_FALSE(planned.CanExtrude);  // the flags play no part
    planned.ErrorElements.push_back(node);
    EXPECT_FALSE(planned.IsValid());
    EXPECT_EQ(planned.ToString(), "-> (1.0, 0.0, 0.0); Extrude: False; Move: False; Error at " +
                                      node->ToString() + "; Splits: 0; Merges: 0");
}

TEST(ValidationResultsTest, ADirectionIsValidWhenTheNodeMayMoveOrExtrudeAndNothingBlocks) {
    struct Case {
        bool extrude;
        bool move;
        bool error;
        bool valid;
    };
    auto container = testing::PlainContainer();
    auto* node = container->CreateNode({0, 0, 0}).get();
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, false, true},
                          Case{false, true, false, true}, Case{true, true, true, false}}) {
        // The 2.26 is chosen for the printed text: one decimal is kept, so 2.26 appears as 2.3.
        NodeDirectionInfo info({0, 2.26F, 0});
        info.CanExtrude = c.extrude;
        info.CanMove = c.move;
        if (c.error) {
            info.ErrorElements.push_back(node);
        }
        EXPECT_EQ(info.IsValid(), c.valid) << c.extrude << c.move << c.error;
        EXPECT_TRUE(info.AllAffectedNodes().empty());
    }
    NodeDirectionInfo info({0, 2.26F, 0});
    info.CanMove = true;
    EXPECT_EQ(info.ToString(), "-> (0.0, 2.3, 0.0); Extrude: False; Move: True");
}

TEST(ValidationResultsTest, AMoveOfANodeNamesItsSectionsAndTheNodeItMergesInto) {
    auto container = testing::PlainContainer();
    const auto line = testing::StraightRoute(*container, 3);
    MoveNodeInfo info({0, 1, 0}, line[1]);
    // The middle node of three has a section on either side, hence the two sections counted below.
    info.DeformedSections = container->GetLinked(line[1]);
    info.MergedNode = MoveOperationHit<RoutingNode>{line[1], line[2], std::nullopt};
    info.CanMove = true;
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.AllAffectedNodes(), (std::vector<RoutingNode*>{line[1]}));
    EXPECT_EQ(info.AllAffectedSections().size(), 2U);
    EXPECT_FALSE(info.MergedNode->HasGroupConflicting());
    EXPECT_EQ(info.ToString(),
              "-> (0.0, 1.0, 0.0); Extrude: False; Move: True; Sections: 2; Splits: 0; Merging into " +
                  line[2]->ToString());
}

TEST(ValidationResultsTest, ASectionMoveIsKeptWithinItsLimitInTheSameDirection) {
    auto container = testing::PlainContainer();
    const auto line = testing::StraightRoute(*container, 3);
    auto* first = container->Sections()[0].get();
    auto* second = container->Sections()[1].get();
    // The first section is passed both as moving and as stretching, the second only as stretching.
    // The given vector has length 4 but is kept as a unit direction, (0, 0, 1).
    MoveSectionDirectionInfo direction({0, 0, 4}, {first}, {first, second});
    EXPECT_EQ(direction.Direction, Vector3(0, 0, 1));
    direction.MaximalDelta = 2;
    // A section that both moves and stretches is listed once, the stretching ones first.
    EXPECT_EQ(direction.AllAffectedSections(), (std::vector<RoutingSection*>{first, second}));
    // Both ends of the moving section move. The far end of the second section belongs to no moving
    // section, so it is the anchor that the stretching is measured against.
    EXPECT_EQ(direction.MovingNodes(), (std::vector<RoutingNode*>{line[0], line[1]}));
    EXPECT_EQ(direction.ScalingSectionsAnchorNodes(), (std::vector<RoutingNode*>{line[2]}));
    EXPECT_TRUE(direction.IsValid());

    // The asked move has length 5 and the limit is 2, so it is scaled by 2/5: (0, 3, 4) becomes
    // (0, 1.2, 1.6). The move keeps its own direction, while the text prints the one of the
    // direction record.
    const MoveSectionInfo clamped({0, 3, 4}, direction);
    EXPECT_FLOAT_EQ(clamped.Delta.magnitude(), 2.0F);
    EXPECT_FLOAT_EQ(clamped.Delta.y, 1.2F);
    EXPECT_FLOAT_EQ(clamped.Delta.z, 1.6F);
    EXPECT_EQ(clamped.ToString(),
              "-> (0.0, 0.0, 1.0): MovingSections = 1; Scaling = 2; Nodes = 2; NodeMerges = 0; "
              "SectionSplits = 0");
    // A length of 1.5 is below the limit of 2 and passes unchanged.
    const MoveSectionInfo within({0, 0, 1.5F}, direction);
    EXPECT_EQ(within.Delta, Vector3(0, 0, 1.5F));

    // Built from a vector alone, the record has a direction but no sections, and so is not valid.
    const MoveSectionInfo along({3, 0, 0});
    EXPECT_FALSE(along.IsValid());
    EXPECT_EQ(along.Direction, Vector3(1, 0, 0));
}

TEST(ValidationResultsTest, AnIntegrityRecordWithOneStrayNodePrintsOnlyThatBlockAndYieldsItsListener) {
    auto container = testing::PlainContainer();
    auto* stray = container->CreateNode({0, 0, 0}).get();
    auto* other = container->CreateNode({3, 0, 0}).get();
    RecordingListener listener;
    stray->RegisterListener(&listener);

    IntegrityInfo info;
    info.ErrorElements.push_back(other);
    EXPECT_TRUE(info.IsValid());  // the base record's errors are not consulted
    EXPECT_EQ(info.ToString(), "OK");

    info.UnconnectedNodes.push_back(stray);
    info.UnconnectedNodes.push_back(other);
    EXPECT_EQ(info.ToString(),
              "Failed! Unconnected nodes: {" + stray->ToString() + "; " + other->ToString() + "; }\n");
    // A node without a listener is yielded as none, in its place.
    EXPECT_EQ(info.ErrorItems(), (std::vector<IRoutingElementListener*>{&listener, nullptr}));
    // The node now stands in two of the record's lists but is still returned once, at its first
    // place.
    info.DuplicateNodes.push_back(stray);
    EXPECT_EQ(info.AllAffectedNodes(), (std::vector<RoutingNode*>{stray, other}));
}

}  // namespace
}  // namespace qzr::sketches::routing
