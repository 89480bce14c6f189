/*
 * Exercises the edits of a routing container on small networks and checks both results of each
 * edit: the change record it returns and the state of the container's lists. The tests build a
 * straight line or a few nodes by hand, run one or two edits, and compare operations, remaining
 * elements, groups and warnings. The first block covers deleting, merging, splitting, creating and
 * regrouping, the second extruding a node, the third deleting a whole group. Deleted elements are
 * still inspected after an edit, which works because the record, or a local shared pointer, keeps
 * them alive.
 */
#include "sketches/routing/RoutingContainer.h"

#include <gtest/gtest.h>

#include "sketches/routing/RoutingTestSupport.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {
namespace {

using Type = RoutingOperationType;

// Flattens a record into pairs of kind and address, so that one comparison checks the operations
// and their order together. The addresses do not own the elements; the record has to outlive the
// list.
std::vector<std::pair<Type, const IRoutingElement*>> Listed(const RoutingContainerChanges& changes) {
    std::vector<std::pair<Type, const IRoutingElement*>> list;
    for (const auto& operation : changes.Operations()) {
        list.emplace_back(operation.Type, operation.Element.get());
    }
    return list;
}

// One counter can be registered with several elements, and then adds up their notices.
struct Counter final : IRoutingElementListener {
    void OnDestroyElement() override { ++destroyed; }
    int destroyed = 0;
};

TEST(RoutingContainerTest, AnIteratorReadsTheLiveListsAndLeavesOutTheExcludedSections) {
    auto container = testing::PlainContainer();
    // Holds a pointer to the container's lists and no copy of them, so the container must outlive
    // it.
    const RoutingContainerIterator iterator = container->Iterator();
    testing::StraightRoute(*container, 4);
    ASSERT_EQ(iterator.Sections().size(), 3U) << "made before the route, it sees the sections added since";
    EXPECT_EQ(iterator.Nodes().size(), 4U);
    std::vector<RoutingSection*> all;
    for (const auto& section : container->Sections()) {
        all.push_back(section.get());
    }
    // With no set given nothing is excluded; the comparison also fixes the order to that of the
    // list.
    EXPECT_EQ(iterator.GetAllComplementary(), all);
    const std::unordered_set<const RoutingSection*> middle{all[1]};
    EXPECT_EQ(iterator.GetAllComplementary(&middle), (std::vector<RoutingSection*>{all[0], all[2]}));
    const std::unordered_set<const RoutingSection*> everything(all.begin(), all.end());
    EXPECT_TRUE(iterator.GetAllComplementary(&everything).empty());
}

TEST(RoutingContainerTest, DeletingTheOnlySectionDeletesBothNodesFirstAndTellsTheirItems) {
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 2);
    RoutingSection* section = container->Sections().front().get();
    Counter items;
    nodes[0]->RegisterListener(&items);
    section->RegisterListener(&items);

    const auto changes = container->DeleteSection(section);
    // The order matters here: both nodes come before the section that joined them.
    const std::vector<std::pair<Type, const IRoutingElement*>> expected{
        {Type::Deleted, nodes[0]}, {Type::Deleted, nodes[1]}, {Type::Deleted, section}};
    EXPECT_EQ(Listed(changes), expected);
    EXPECT_TRUE(container->Nodes().empty());
    EXPECT_TRUE(container->Sections().empty());
    // One notice from the first node and one from the section; the second node has no listener.
    EXPECT_EQ(items.destroyed, 2);
    EXPECT_EQ(container->Groups().size(), 1U) << "groups stay when they lose their last section";
}

TEST(RoutingContainerTest, DeletingTheMiddleNodeOfAStraightLineDeletesEverything) {
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 3);
    // Both sections end at the middle node and go with it, which leaves the outer nodes without a
    // section, so they go too: three nodes and two sections.
    const auto changes = container->DeleteNode(nodes[1]);
    EXPECT_EQ(changes.DeletedNodes().size(), 3U);
    EXPECT_EQ(changes.DeletedSections().size(), 2U);
    EXPECT_TRUE(container->Nodes().empty());
    EXPECT_TRUE(container->Sections().empty());
    // The node has left the container but is still owned by the record, so its address can be
    // asked about.
    EXPECT_EQ(container->LinkedCount(nodes[0]), 0U);
}

TEST(RoutingContainerTest, MergingANodeWhoseSectionWouldDuplicateOneDeletesThatSection) {
    // Merging m into c: b - m would become a second b - c, m - d is reconnected to c.
    auto container = testing::PlainContainer();
    auto* a = container->CreateNode({0, 0, 0}).get();
    auto* b = container->CreateNode({1, 0, 0}).get();
    auto* c = container->CreateNode({2, 0, 0}).get();
    auto* moved = container->CreateNode({2, 1, 0}).get();
    auto* d = container->CreateNode({3, 1, 0}).get();
    container->CreateSection(a, b);
    auto* bc = container->CreateSection(b, c).get();
    auto* bMoved = container->CreateSection(b, moved).get();
    auto* movedD = container->CreateSection(moved, d).get();

    // What remains is a - b, b - c and c - d: the section movedD keeps its identity and has its
    // start moved from the merged node to c.
    const auto changes = container->MergeNodes(moved, c);
    EXPECT_TRUE(changes.Has(Type::Deleted, bMoved)) << "b - c exists already";
    EXPECT_TRUE(changes.Has(Type::Changed, movedD));
    EXPECT_TRUE(changes.Has(Type::Deleted, moved));
    EXPECT_FALSE(container->Contains(moved));
    EXPECT_EQ(movedD->FromNode(), c);
    // The reconnected section is listed after bc, as it was created later.
    EXPECT_EQ(container->GetLinked(c), (std::vector<RoutingSection*>{bc, movedD}));
    // The section runs from c to d, so asking for d to c finds it only when the direction is
    // ignored.
    EXPECT_EQ(container->Find(d, c, SectionCompareMode::IgnoreDirection), movedD);
    EXPECT_EQ(container->Find(d, c, SectionCompareMode::ExactDirection), nullptr);
}

TEST(RoutingContainerTest, AMergeIntoANodeTheContainerDoesNotHoldIsRefusedWithAWarning) {
    testing::ScopedKeptLog log;
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 2);
    // Lives on the stack and was never given to the container, so the second flag in the warning
    // is the one that reads False.
    RoutingNode stranger(math::types::Vector3::one);
    EXPECT_FALSE(container->MergeNodes(nodes[0], &stranger).IsValid());
    ASSERT_EQ(log->Warnings.size(), 1U);
    EXPECT_EQ(log->Warnings.front(), "Cannot merge unregistered node! from = True to = False");
}

TEST(RoutingContainerTest, SplittingASectionReplacesItByTwoHalvesOfItsGroupAndOrientation) {
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 2);
    RoutingSection* section = container->Sections().front().get();
    // Any turn with a nonzero z will do: with the default orientation, halves that failed to take
    // it over could go unnoticed.
    section->SetOrientation(math::types::Quaternion(0.0F, 0.0F, 0.7071068F, 0.7071068F));
    RoutingGroup* group = section->Group();
    // The section runs from (0, 0, 0) to (1, 0, 0), so the node starts 0.002 beside it and the
    // nearest point on the segment is (0.5, 0, 0).
    auto* middle = container->CreateNode({0.5F, 0.002F, 0}).get();

    const auto changes = container->SplitSection(section, middle);
    ASSERT_EQ(changes.Operations().size(), 3U);
    // The original is recorded as deleted before its two halves are recorded as new.
    EXPECT_EQ(changes.Operations()[0].Type, Type::Deleted);
    EXPECT_EQ(changes.Operations()[0].Element.get(), section);
    const auto halves = changes.NewSections();
    ASSERT_EQ(halves.size(), 2U);
    EXPECT_EQ(halves[0]->FromNode(), nodes[0]);
    EXPECT_EQ(halves[0]->ToNode(), middle);
    EXPECT_EQ(halves[1]->FromNode(), middle);
    EXPECT_EQ(halves[1]->ToNode(), nodes[1]);
    for (const auto& half : halves) {
        EXPECT_EQ(half->Group(), group);
        EXPECT_EQ(half->Orientation().z, section->Orientation().z);
    }
    EXPECT_EQ(middle->Position().y, 0.0F) << "the node is moved onto the segment";
    // Two and not three: the original has also left the group's list.
    EXPECT_EQ(group->Sections().size(), 2U);
    EXPECT_FALSE(container->Contains(section));
}

TEST(RoutingContainerTest, ASecondSplitOfTheSameSectionFindsTheRightHalfOrRefusesBetweenTwo) {
    testing::ScopedKeptLog log;
    auto container = testing::PlainContainer();
    testing::StraightRoute(*container, 2);
    RoutingSection* section = container->Sections().front().get();
    auto* first = container->CreateNode({0.5F, 0, 0}).get();
    auto* second = container->CreateNode({0.75F, 0, 0}).get();
    auto changes = container->SplitSection(section, first);
    // The section is already gone at this point; the record of the first split leads to its
    // halves, 0 to 0.5 and 0.5 to 1. Only the second contains 0.75, so it is split again and three
    // sections remain.
    changes = container->SplitSection(section, second, std::move(changes));
    EXPECT_TRUE(log->Warnings.empty());
    EXPECT_EQ(container->Sections().size(), 3U);
    EXPECT_EQ(container->GetLinked(second).size(), 2U);

    // Both halves of a fresh record are candidates for a node at their shared end.
    auto other = testing::PlainContainer();
    testing::StraightRoute(*other, 2);
    RoutingSection* whole = other->Sections().front().get();
    auto* middle = other->CreateNode({0.5F, 0, 0}).get();
    auto split = other->SplitSection(whole, middle);
    // Counted now because the record is moved into the next call and then overwritten by its
    // result.
    const auto before = split.Operations().size();
    split = other->SplitSection(whole, middle, std::move(split));
    EXPECT_EQ(split.Operations().size(), before);
    ASSERT_EQ(log->Warnings.size(), 1U);
    EXPECT_NE(log->Warnings.front().find("not allowed: original section was deleted."), std::string::npos);
}

TEST(RoutingContainerTest, DeletingALinkedNetworkRemovesOnlyThatNetwork) {
    auto container = testing::PlainContainer();
    const auto route = testing::StraightRoute(*container, 5);
    const auto apart = testing::StraightRoute(*container, 3, 4.0F);
    // Starts at the third of four sections, so the network has to be followed in both directions.
    // The second line, of three nodes and two sections, is not linked to it and stays.
    const auto changes = container->DeleteAllLinkedSections(container->Sections()[2].get());
    EXPECT_EQ(changes.DeletedSections().size(), 4U);
    EXPECT_EQ(container->Sections().size(), 2U);
    EXPECT_EQ(container->Nodes().size(), 3U);
    EXPECT_TRUE(container->Contains(apart[1]));
}

TEST(RoutingContainerTest, ARefusedCreationGivesNothing) {
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 2);
    // An offset of 0.00005 is below the 0.0001 within which RoutingNode::Overlaps takes two nodes
    // to lie at the same place.
    EXPECT_EQ(container->CreateNode({0.00005F, 0, 0}), nullptr) << "a node lies there";
    // The existing section runs the other way, which makes no difference to the refusal.
    EXPECT_EQ(container->CreateSection(nodes[1], nodes[0]), nullptr) << "the positions are joined already";
    EXPECT_EQ(container->CreateSection(nodes[0], nodes[0]), nullptr);
    EXPECT_EQ(container->Sections().size(), 1U);
    EXPECT_EQ(container->Sections().front()->Group()->Name(), "Run 1");
}

TEST(RoutingContainerTest, MovingSectionsToAGroupTakesTheirInnerNodesAndCorrectsTheBoundary) {
    auto container = testing::PlainContainer();
    const auto nodes = testing::StraightRoute(*container, 4);
    // Puts the nodes into the first section's group explicitly, so that a later change of a node's
    // group can be put down to the move.
    for (RoutingNode* node : nodes) {
        container->Shared(node)->SetGroup(container->Sections().front()->GroupShared());
    }
    auto target = container->CreateGroup("Target");
    std::vector<std::shared_ptr<IRoutingElement>> elements{container->Sections()[1], container->Sections()[2],
                                                           container->Shared(nodes[2])};
    const auto changes = container->MoveToGroup(elements, target);
    EXPECT_EQ(nodes[2]->Group(), target.get());
    EXPECT_EQ(nodes[3]->Group(), target.get()) << "its only section went to the group";
    EXPECT_NE(nodes[1]->Group(), target.get()) << "it still ends a run of its own group";
    EXPECT_EQ(changes.ChangedSections().size(), 2U);
}

}  // namespace
}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {
namespace {

TEST(RoutingExtrudeTest, ExtrudingIntoTheMiddleOfASectionSplitsItAndJoinsTheNewNode) {
    auto container = testing::PlainContainer();
    const auto line = testing::StraightRoute(*container, 2);
    auto* source = container->CreateNode({0.5F, 1, 0}).get();
    RoutingSection* old = container->Sections().front().get();
    RoutingGroup* group = old->Group();

    // The target is (0.5, 1, 0) + (0, -1, 0) = (0.5, 0, 0), the middle of the section from 0 to 1.
    // The five operations are the new node, the deleted section, its two halves and the section
    // from the source.
    const auto changes = container->ExtrudeNode(source, {0, -1, 0});
    ASSERT_EQ(changes.Operations().size(), 5U);
    const auto& ops = changes.Operations();
    EXPECT_EQ(ops[0].Type, RoutingOperationType::New);
    EXPECT_EQ(ops[0].Element->ElementKind(), IRoutingElement::Kind::Node);
    EXPECT_EQ(ops[1].Type, RoutingOperationType::Deleted);
    EXPECT_EQ(ops[1].Element.get(), old);
    const auto sections = changes.NewSections();
    ASSERT_EQ(sections.size(), 3U);
    // The halves come first and inherit the old group; the connecting section comes last and
    // belongs to another one.
    EXPECT_EQ(sections[0]->Group(), group);
    EXPECT_EQ(sections[1]->Group(), group);
    EXPECT_EQ(sections[2]->FromNode(), source);
    EXPECT_NE(sections[2]->Group(), group);
    // Two halves and the connecting section meet at the new node, while the end of the line has
    // merely exchanged its old section for a half.
    EXPECT_EQ(container->LinkedCount(changes.NewNodes()[0].get()), 3U);
    EXPECT_EQ(container->GetLinked(line[0]).size(), 1U);
}

TEST(RoutingExtrudeTest, ExtrudingBackAlongItsOwnSectionIsRefusedAndStraightOnContinuesTheRun) {
    auto container = testing::PlainContainer();
    const auto line = testing::StraightRoute(*container, 2);
    RoutingSection* section = container->Sections().front().get();
    // The node lies at x = 1, so the target x = 0.5 falls on the section that already ends there,
    // and that section is reported as the obstacle.
    const auto back = container->Validator().EvaluateExtrudeNode(line[1], {-0.5F, 0, 0});
    EXPECT_FALSE(back.IsValid());
    EXPECT_EQ(back.ErrorElements, (std::vector<const IRoutingElement*>{section}));

    const auto on = container->ExtrudeNode(line[1], {2, 0, 0});
    ASSERT_EQ(on.NewSections().size(), 1U);
    EXPECT_EQ(on.NewSections()[0]->Group(), section->Group()) << "the run that ends at the node goes on";
    EXPECT_EQ(on.NewNodes()[0]->Position().x, 3.0F);
}

TEST(RoutingExtrudeTest, ExtrudingOntoANodeMergesOrIsRefusedAtTheDisciplinesLimit) {
    auto container = std::make_unique<RoutingContainer>(std::make_unique<RoutingContainerStrategy>());
    const auto line = testing::StraightRoute(*container, 2);
    auto* other = container->CreateNode({1, 2, 0}).get();
    // The target (1, 2, 0) + (0, -2, 0) is the position of line[1], so the extrusion ends in that
    // node: it is recorded as changed, gains a second section, and the container still has three
    // nodes.
    const auto merged = container->ExtrudeNode(other, {0, -2, 0});
    EXPECT_TRUE(merged.Has(RoutingOperationType::Changed, line[1]));
    EXPECT_EQ(container->LinkedCount(line[1]), 2U);
    EXPECT_EQ(container->Nodes().size(), 3U);

    // A zero offset leads nowhere, and the refusal shows as a record that is not valid.
    EXPECT_FALSE(container->ExtrudeNode(line[0], {0, 0, 0}).IsValid());
}

}  // namespace
}  // namespace qzr::sketches::routing

namespace qzr::sketches::routing {
namespace {

TEST(RoutingGroupDeletionTest, ARunGoesWithItsSectionsAndItsNodesThatNoOtherRunUses) {
    auto container = testing::PlainContainer();
    auto* a = container->CreateNode({0, 0, 0}).get();
    auto* b = container->CreateNode({1, 0, 0}).get();
    auto* c = container->CreateNode({2, 0, 0}).get();
    auto* d = container->CreateNode({1, 1, 0}).get();
    auto run = container->CreateGroup("Run");
    auto branch = container->CreateGroup("Branch");
    auto* ab = container->CreateSection(a, b, std::nullopt, run).get();
    container->CreateSection(b, c, std::nullopt, run);
    auto* bd = container->CreateSection(b, d, std::nullopt, branch).get();
    // Node b is put into the run although the branch also starts there; that makes it the shared
    // node whose group has to be corrected by the deletion.
    for (RoutingNode* node : {a, b, c}) {
        container->Shared(node)->SetGroup(run);
    }
    container->Shared(d)->SetGroup(branch);

    const auto changes = container->DeleteGroupRecursively(run.get());
    EXPECT_FALSE(container->Contains(a));
    EXPECT_FALSE(container->Contains(c));
    EXPECT_FALSE(container->Contains(ab));
    EXPECT_TRUE(container->Contains(b)) << "the branch still starts there";
    // The surviving node passes to the group of the section it still has, so it does not go on
    // pointing at the deleted run.
    EXPECT_EQ(b->Group(), branch.get());
    EXPECT_TRUE(container->Contains(bd));
    EXPECT_TRUE(changes.Has(RoutingOperationType::Deleted, run.get()));
    EXPECT_EQ(container->Groups().size(), 1U);
    // The local shared pointer keeps the group object alive, so its address can be passed once
    // more after the container has dropped it.
    EXPECT_FALSE(container->DeleteGroupRecursively(run.get()).IsValid()) << "a group gone has nothing left";
}

}  // namespace
}  // namespace qzr::sketches::routing
