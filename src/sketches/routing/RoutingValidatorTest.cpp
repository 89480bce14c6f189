/*
 * Builds small routes in memory and checks three things on them: when two sections overlap, what
 * the integrity check reports, and which edits the validator permits. The overlap table needs no
 * container, while the other tests create nodes through one and ask its validator. Several of them
 * check, change the route and check again, so the order of their steps is part of what they prove.
 */
#include "sketches/routing/RoutingValidator.h"

#include <gtest/gtest.h>

#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::routing {
namespace {

// The first section runs from a to b and the second from c to d. The table fills the fields by
// position, so their order matters.
struct OverlapCase {
    const char* name;
    math::types::Vector3 a, b, c, d;
    bool overlaps;
};

class SectionOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SectionOverlapTest, TwoSectionsOverlapWhenTheyShareBothEndsOrAnEndLiesInsideTheOther) {
    const OverlapCase& c = GetParam();
    auto a = std::make_shared<RoutingNode>(c.a);
    auto b = std::make_shared<RoutingNode>(c.b);
    auto cc = std::make_shared<RoutingNode>(c.c);
    auto d = std::make_shared<RoutingNode>(c.d);
    RoutingSection first(a, b);
    RoutingSection second(cc, d);
    // Asked both ways, because the answer must not depend on which section is asked.
    EXPECT_EQ(first.Overlaps(&second), c.overlaps);
    EXPECT_EQ(second.Overlaps(&first), c.overlaps);
    EXPECT_FALSE(first.Overlaps(nullptr));
}

// An end that is 0.00005 off still counts as the same, while parallel sections 0.001 apart do not
// overlap. In "Crossing" the sections meet at (1, 0, 0), but neither has an end inside the other,
// so the answer is false. The names become part of the test names, so they must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SectionOverlapTest,
    ::testing::Values(
        OverlapCase{"SameEnds", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, true},
        OverlapCase{"SameEndsSwapped", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, true},
        OverlapCase{
            "SameEndsWithinTolerance", {0, 0, 0}, {1, 0, 0}, {0.00005F, 0, 0}, {1, 0, 0.00005F}, true},
        OverlapCase{"EndInside", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
        OverlapCase{"Contained", {0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {2, 0, 0}, true},
        OverlapCase{"SharedEndOnly", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
        OverlapCase{"SharedEndAtRightAngle", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, false},
        OverlapCase{"Crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, false},
        OverlapCase{"ParallelApart", {0, 0, 0}, {1, 0, 0}, {0, 0.001F, 0}, {1, 0.001F, 0}, false}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(RoutingValidatorTest, OneUnconnectedNodeIsNoFaultButTwoAreBothReported) {
    auto container = testing::PlainContainer();
    auto* lone = container->CreateNode({0, 0, 0}).get();
    EXPECT_TRUE(container->Validator().CheckIntegrity(true).IsValid());
    // The check above left a valid answer for the whole route, so the next one also proves that
    // creating a node discards it.
    auto* other = container->CreateNode({5, 0, 0}).get();
    const IntegrityInfo info = container->Validator().CheckIntegrity(true);
    EXPECT_EQ(info.UnconnectedNodes, (std::vector<RoutingNode*>{lone, other}));
    EXPECT_EQ(info.ToString(),
              "Failed! Unconnected nodes: {" + lone->ToString() + "; " + other->ToString() + "; }\n");
}

TEST(RoutingValidatorTest, TheWholeRoutesAnswerFollowsEveryChangeEvenAMovedNode) {
    testing::ScopedKeptLog log;
    auto container = testing::PlainContainer();
    const auto top = testing::StraightRoute(*container, 3);
    const auto bottom = testing::StraightRoute(*container, 3, 1.0F);
    RoutingValidator& validator = container->Validator();
    EXPECT_TRUE(validator.CheckIntegrity(false).IsValid());
    // Repeated on an unchanged route, where the kept answer is reused.
    EXPECT_TRUE(validator.CheckIntegrity(false).IsValid());

    // Laying the lower route onto the upper one makes its nodes and sections duplicates.
    for (RoutingNode* node : bottom) {
        // The position is set on the node itself, not through the container, and the kept answer
        // must still be dropped.
        node->SetPosition(node->Position() - math::types::Vector3(0, 1, 0));
    }
    const IntegrityInfo info = validator.CheckIntegrity(false);
    // Both sides of each pair are reported: three pairs of nodes give 6, two pairs of sections
    // give 4.
    EXPECT_EQ(info.DuplicateNodes.size(), 6U);
    EXPECT_EQ(info.DuplicateSections.size(), 4U);
    // Only the failing check logs; the two valid ones before it were not silent either. The
    // `rfind` from position 0 tests for a prefix.
    ASSERT_EQ(log->Warnings.size(), 1U);
    EXPECT_EQ(log->Warnings.front().rfind(" Integrity check: Failed! ", 0), 0U);

    // The lower end nodes still lie on upper ones, so the check can pass only if they go along
    // with the middle node.
    container->DeleteNode(bottom[1]);
    EXPECT_TRUE(validator.CheckIntegrity(true).IsValid());
}

TEST(RoutingValidatorTest, WithARecordOnlyItsChangedSectionsAreComparedWith) {
    auto container = testing::PlainContainer();
    testing::StraightRoute(*container, 2);
    const auto twin = testing::StraightRoute(*container, 2, 1.0F);
    for (RoutingNode* node : twin) {
        node->SetPosition(node->Position() - math::types::Vector3(0, 1, 0));
    }
    RoutingContainerChanges changes;
    // An empty record is not the same as no record: nothing is compared, so the twin lying on the
    // first route goes unreported.
    EXPECT_TRUE(container->Validator().CheckIntegrity(&changes, true).DuplicateSections.empty());
    changes.AddChanged(container->Sections()[1]);
    const auto info = container->Validator().CheckIntegrity(&changes, true);
    // Only the section that the changed one meets is listed, not the changed one itself.
    EXPECT_EQ(info.DuplicateSections, (std::vector<RoutingSection*>{container->Sections()[0].get()}));
}

TEST(RoutingValidatorTest, PermissionsFollowWhatTheContainerHolds) {
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 2);
    auto* lone = container->CreateNode({4, 0, 0}).get();
    const RoutingValidator& validator = container->Validator();
    // Never added to the container, so it stands for a node that is not held.
    RoutingNode stranger({9, 9, 9});
    EXPECT_FALSE(validator.IsDeleteNodeAllowed(nodes[0]));
    EXPECT_TRUE(validator.IsDeleteNodeAllowed(lone));
    EXPECT_FALSE(validator.IsDeleteNodeAllowed(nullptr));
    EXPECT_TRUE(validator.IsCreateSectionAllowed(nodes[1], lone));
    EXPECT_FALSE(validator.IsCreateSectionAllowed(nodes[1], &stranger));
    // Only the target has to be held: a node from outside may merge into a held one, but not the
    // reverse.
    EXPECT_TRUE(validator.IsMergeNodeAllowed(&stranger, lone));
    EXPECT_FALSE(validator.IsMergeNodeAllowed(lone, &stranger));
    EXPECT_FALSE(validator.IsSplitSectionAllowed(container->Sections().front().get(), &stranger));
    // The node at x = 4 is nowhere near the section, so this permission says nothing about
    // position.
    EXPECT_TRUE(validator.IsSplitSectionAllowed(container->Sections().front().get(), lone));
    // 0.00005 from the node at x = 1 is within the tolerance of 0.0001; 0.5 away finds nothing.
    EXPECT_EQ(validator.FindIntersectNode(lone, {1.00005F, 0, 0}), nodes[1]);
    EXPECT_EQ(validator.FindIntersectNode(lone, {1.5F, 0, 0}), nullptr);
}

}  // namespace
}  // namespace qzr::sketches::routing
