#include "sketches/routing/RoutingPreviewContainer.h"

#include <gtest/gtest.h>

#include <functional>

#include "sketches/routing/RoutingNamedRoute.h"
#include "sketches/routing/RoutingSystem.h"
#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::routing {
namespace {

using Vector3 = math::types::Vector3;

bool Near(const Vector3& a, const Vector3& b) {
    return ApproximatelyEqual(a, b, 1e-4F);
}

// Strips the ownership so that a list can be compared by identity, and in order, with the real
// nodes of a route. The pointers are valid only while the list's owners live.
template <typename T>
std::vector<const RoutingNode*> Raw(const std::vector<std::shared_ptr<T>>& list) {
    std::vector<const RoutingNode*> raw;
    for (const auto& each : list) {
        raw.push_back(each.get());
    }
    return raw;
}

const RoutingPreviewNode* AsPreview(const std::shared_ptr<RoutingNode>& node) {
    return dynamic_cast<const RoutingPreviewNode*>(node.get());
}

// A - B - C along x, and D above C: C - D up. One run, in an HVAC system.
struct Bend {
    // The numbers used below put A at (0, 0, 0), B at (1, 0, 0), C at (2, 0, 0) and D at (2, 1,
    // 0), so a move by one unit can land on a neighbour.
    Bend() : route(system.Container()) { testing::Bend(route); }
    RoutingValidator& Validator() { return system.Container().Validator(); }
    RoutingPreviewContainer& Preview() { return system.Preview(); }

    // Must stay declared before the route, whose constructor takes this system's container:
    // members are built in declaration order.
    HvacSystem system;
    testing::NamedRoute route;
};

// What a preview must leave as it was: the saved record, the revision and every node's sections.
struct Snapshot {
    // Sections are kept as raw pointers, so equality also demands the very same section objects in
    // the same order at each node. A snapshot must not outlive the system it was taken from.
    explicit Snapshot(const BaseRoutingSystem& system)
        : text(system.Serialize()), revision(system.Container().Revision()) {
        for (const auto& node : system.Container().Nodes()) {
            linked.push_back(system.Container().GetLinked(node.get()));
            positions.push_back(node->Position());
        }
    }
    bool operator==(const Snapshot& other) const {
        return text == other.text && revision == other.revision && linked == other.linked &&
               positions == other.positions;
    }
    std::string text;
    std::uint64_t revision;
    std::vector<std::vector<RoutingSection*>> linked;
    std::vector<Vector3> positions;
};

// One row of the table: the name ends the generated test's name, and the function previews its
// edit at the given step.
struct PreviewCase {
    const char* name;
    // Two drag steps of one edit.
    std::function<void(Bend&, float step)> drag;
};

class PreviewNeverChangesTheRouteTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewNeverChangesTheRouteTest, ThePreviewOfEveryDragStepLeavesTheRoutingAsItWas) {
    // Created before the route, so that warnings raised while building it would count as well as
    // those of the preview.
    testing::ScopedKeptLog log;
    Bend bend;
    const Snapshot before(bend.system);
    GetParam().drag(bend, 0.5F);
    EXPECT_TRUE(bend.Preview().IsActive());
    GetParam().drag(bend, 1.0F);
    EXPECT_TRUE(bend.Preview().IsActive());
    // Compared while the preview is still active, to catch a change made by the drag itself; the
    // second comparison, after the reset, catches one made by ending it.
    EXPECT_TRUE(Snapshot(bend.system) == before);
    bend.Preview().Reset();
    EXPECT_FALSE(bend.Preview().IsActive());
    EXPECT_TRUE(Snapshot(bend.system) == before);
    EXPECT_TRUE(log->Warnings.empty());
}

// GoogleTest needs the names to be unique and made of letters, digits or underscores, hence the
// run-together words.
INSTANTIATE_TEST_SUITE_P(
    Table, PreviewNeverChangesTheRouteTest,
    ::testing::Values(PreviewCase{"AnEndMovedAlong",
                                  [](Bend& bend, float step) {
                                      bend.Preview().UpdateMoveNode(bend.Validator().EvaluateMoveNode(
                                          bend.route.N("A"), {-step, 0, 0}));
                                  }},
                      PreviewCase{"ANodeMovedOntoAnother",
                                  [](Bend& bend, float step) {
                                      // D starts one unit above C: the step of 0.5 leaves it
                                      // between the two and the step of 1.0 puts it on C, so the
                                      // case passes from a free move to a merge.
                                      bend.Preview().UpdateMoveNode(bend.Validator().EvaluateMoveNode(
                                          bend.route.N("D"), {0, -step, 0}));
                                  }},
                      PreviewCase{"AnExtrusionIntoFreeSpace",
                                  [](Bend& bend, float step) {
                                      bend.Preview().UpdateExtrudeNode(bend.Validator().EvaluateExtrudeNode(
                                          bend.route.N("A"), {0, 0, step}));
                                  }},
                      PreviewCase{"AnExtrusionOntoANode",
                                  [](Bend& bend, float step) {
                                      // From D at (2, 1, 0) the first step ends at (1.5, 0, 0),
                                      // halfway along B - C, and the second at (1, 0, 0), on B.
                                      bend.Preview().UpdateExtrudeNode(bend.Validator().EvaluateExtrudeNode(
                                          bend.route.N("D"), {-step, -1, 0}));
                                  }},
                      PreviewCase{"ASectionMovedAcross",
                                  [](Bend& bend, float step) {
                                      // C goes from x = 2 to 2.5 and then to 3, so B - C has to
                                      // stretch while C - D keeps its length.
                                      bend.Preview().UpdateMoveSection(bend.Validator().EvaluateMoveSection(
                                          bend.route.S("CD"), {step, 0, 0}));
                                  }}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

TEST(RoutingPreviewContainerTest, SuccessiveStepsOfOneMoveReuseTheirPreviewElements) {
    Bend bend;
    RoutingNode* a = bend.route.N("A");
    bend.Preview().UpdateMoveNode(bend.Validator().EvaluateMoveNode(a, {-0.5F, 0, 0}));
    // Copies, not references: the container's lists change with the next step, and a reference
    // would only compare a list with itself. The copies also keep the first step's elements alive.
    const auto nodes = bend.Preview().Nodes();
    const auto sections = bend.Preview().Sections();
    ASSERT_EQ(nodes.size(), 2U);
    ASSERT_EQ(sections.size(), 1U);

    // The offset counts from the real A, which never moved, and not from the step before: the
    // result is x = -2, not -2.5.
    bend.Preview().UpdateMoveNode(bend.Validator().EvaluateMoveNode(a, {-2, 0, 0}));
    EXPECT_EQ(bend.Preview().Nodes(), nodes);
    EXPECT_EQ(bend.Preview().Sections(), sections);
    EXPECT_TRUE(bend.Preview().OldNodes().empty());
    EXPECT_TRUE(bend.Preview().OldSections().empty());
    const RoutingPreviewNode* moved = AsPreview(nodes.front());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->RefNode(), a);
    EXPECT_TRUE(Near(moved->Delta(), {-2, 0, 0}));
    EXPECT_TRUE(Near(moved->Position(), {-2, 0, 0}));
    EXPECT_EQ(moved->DebugId(), -a->DebugId());
    EXPECT_TRUE(moved->Id().IsEmpty());
    EXPECT_EQ(sections.front()->RefSection(), bend.route.S("AB"));
    EXPECT_TRUE(sections.front()->PossibleMoveDirections().empty());
}

TEST(RoutingPreviewContainerTest, AMoveEndingInAMergeJoinsTheFarEndsToTheTargetAndDropsThePreviewNode) {
    Bend bend;
    RoutingNode* d = bend.route.N("D");
    bend.Preview().UpdateMoveNode(bend.Validator().EvaluateMoveNode(d, {0, -0.5F, 0}));
    const std::shared_ptr<RoutingNode> previewNode = bend.Preview().Nodes().front();
    ASSERT_NE(AsPreview(previewNode), nullptr);

    // D lands on C: its only section CD runs to the target and is not previewed.
    const MoveNodeInfo merge = bend.Validator().EvaluateMoveNode(d, {0, -1, 0});
    ASSERT_TRUE(merge.MergedNode);
    bend.Preview().UpdateMoveNode(merge);
    EXPECT_EQ(Raw(bend.Preview().Nodes()), (std::vector<const RoutingNode*>{bend.route.N("C")}));
    EXPECT_TRUE(bend.Preview().Sections().empty());
    // The dropped node is the same object the first step showed, so whatever displays it can find
    // its item and remove it.
    EXPECT_EQ(bend.Preview().OldNodes(), std::vector<std::shared_ptr<RoutingNode>>{previewNode});
    EXPECT_EQ(bend.Preview().OldSections().size(), 1U);
}

TEST(RoutingPreviewContainerTest, AMoveEndingInAMergeDrawsTheOtherSectionsToTheTarget) {
    // B moved onto C: A - B runs to C in the preview; B - C joins B to the target itself and is left out.
    Bend bend;
    // B at x = 1 moved by 1 meets C at x = 2.
    const MoveNodeInfo merge = bend.Validator().EvaluateMoveNode(bend.route.N("B"), {1, 0, 0});
    ASSERT_TRUE(merge.MergedNode);
    bend.Preview().UpdateMoveNode(merge);
    ASSERT_EQ(bend.Preview().Sections().size(), 1U);
    const RoutingPreviewSection& section = *bend.Preview().Sections().front();
    EXPECT_EQ(section.FromNode(), bend.route.N("A"));
    EXPECT_EQ(section.ToNode(), bend.route.N("C"));
    EXPECT_EQ(section.RefSection(), bend.route.S("AB"));
}

TEST(RoutingPreviewContainerTest, AnExtrusionShowsANewNodeOrTheSectionToTheNodeItEndsOn) {
    Bend bend;
    RoutingNode* a = bend.route.N("A");
    bend.Preview().UpdateExtrudeNode(bend.Validator().EvaluateExtrudeNode(a, {0, 0, 1}));
    ASSERT_EQ(bend.Preview().Nodes().size(), 2U);
    // The new end is listed before the real node it was extruded from, so the indexes here depend
    // on that order.
    const RoutingPreviewNode* end = AsPreview(bend.Preview().Nodes()[0]);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->NewNode);
    EXPECT_EQ(end->RefNode(), a);
    EXPECT_TRUE(Near(end->Delta(), {0, 0, 1}));
    EXPECT_EQ(bend.Preview().Nodes()[1].get(), a);
    ASSERT_EQ(bend.Preview().Sections().size(), 1U);
    EXPECT_EQ(bend.Preview().Sections()[0]->FromNode(), a);
    EXPECT_EQ(bend.Preview().Sections()[0]->ToNode(), end);
    // An extruded section has no real counterpart yet, so its reference is null and its debug
    // number is the fixed -999.
    EXPECT_EQ(bend.Preview().Sections()[0]->RefSection(), nullptr);
    EXPECT_EQ(bend.Preview().Sections()[0]->DebugId(), -999);

    // Extruding D straight down onto B: a section from D to B and no preview node.
    Bend other;
    // D at (2, 1, 0) plus (-1, -1, 0) is (1, 0, 0), where B stands. The second route starts with
    // an empty preview, so nothing from the extrusion above can be reused.
    RoutingNode* d = other.route.N("D");
    const ExtrudeNodeInfo onto = other.Validator().EvaluateExtrudeNode(d, {-1, -1, 0});
    ASSERT_EQ(onto.MergedNodes.size(), 1U) << onto.ToString();
    other.Preview().UpdateExtrudeNode(onto);
    EXPECT_EQ(Raw(other.Preview().Nodes()), (std::vector<const RoutingNode*>{d, other.route.N("B")}));
    ASSERT_EQ(other.Preview().Sections().size(), 1U);
    EXPECT_EQ(other.Preview().Sections()[0]->ToNode(), other.route.N("B"));
}

TEST(RoutingPreviewContainerTest, ASectionMoveKeepsTheAnchorsRealAndPreviewsEveryMovingAndScalingSection) {
    Bend bend;
    // C - D is the moving section; B - C scales, because its end C moves while its other end B is
    // the anchor and stays.
    const MoveSectionInfo move = bend.Validator().EvaluateMoveSection(bend.route.S("CD"), {0.5F, 0, 0});
    bend.Preview().UpdateMoveSection(move);
    const auto& nodes = bend.Preview().Nodes();
    ASSERT_EQ(nodes.size(), 3U);
    EXPECT_EQ(AsPreview(nodes[0])->RefNode(), bend.route.N("C"));
    EXPECT_EQ(AsPreview(nodes[1])->RefNode(), bend.route.N("D"));
    EXPECT_EQ(nodes[2].get(), bend.route.N("B"));
    ASSERT_EQ(bend.Preview().Sections().size(), 2U);
    // The scaling section is listed before the moving one.
    EXPECT_EQ(bend.Preview().Sections()[0]->RefSection(), bend.route.S("BC"));
    EXPECT_EQ(bend.Preview().Sections()[0]->FromNode(), bend.route.N("B"));
    EXPECT_EQ(bend.Preview().Sections()[0]->ToNode(), nodes[0].get());
    EXPECT_EQ(bend.Preview().Sections()[1]->RefSection(), bend.route.S("CD"));
    // C at x = 2 plus the offset of 0.5.
    EXPECT_TRUE(Near(nodes[0]->Position(), {2.5F, 0, 0}));
}

TEST(RoutingPreviewContainerTest, TheSectionsAtANodeDuringAPreviewAreThoseTheUserSees) {
    Bend bend;
    RoutingNode* b = bend.route.N("B");
    RoutingNode* c = bend.route.N("C");
    EXPECT_EQ(bend.system.GetLinkedSectionsWithPreview(b),
              (std::vector<RoutingSection*>{bend.route.S("AB"), bend.route.S("BC")}));

    // Moving A: B's section A - B is shown by its preview section, after B's other section.
    bend.Preview().UpdateMoveNode(bend.Validator().EvaluateMoveNode(bend.route.N("A"), {-1, 0, 0}));
    // Taken before the reset, while the preview still holds the section; the two comparisons that
    // follow are by identity.
    RoutingPreviewSection* previewAb = bend.Preview().Sections().front().get();
    EXPECT_EQ(bend.system.GetLinkedSectionsWithPreview(b),
              (std::vector<RoutingSection*>{bend.route.S("BC"), previewAb}));
    // The preview node has only its preview section; C is untouched.
    EXPECT_EQ(bend.system.GetLinkedSectionsWithPreview(bend.Preview().Nodes().front().get()),
              std::vector<RoutingSection*>{previewAb});
    EXPECT_EQ(bend.system.GetLinkedSectionsWithPreview(c),
              (std::vector<RoutingSection*>{bend.route.S("BC"), bend.route.S("CD")}));

    bend.Preview().Reset();
    EXPECT_EQ(bend.system.GetLinkedSectionsWithPreview(b),
              (std::vector<RoutingSection*>{bend.route.S("AB"), bend.route.S("BC")}));
}

// A preview's own group holds nothing: adding and removing the route's elements leave it empty and leave
// the elements in the run they belong to.
TEST(RoutingPreviewContainerTest, APreviewGroupHoldsNothingAndTakesNoElementOutOfItsRun) {
    Bend bend;
    RoutingSection* ab = bend.route.S("AB");
    RoutingGroup* run = ab->Group();
    ASSERT_NE(run, nullptr);
    PreviewRoutingGroup preview;
    // Called through the base type, as code that knows only groups would do, so the test depends
    // on the overrides being virtual.
    RoutingGroup& group = preview;
    group.Add(ab);
    group.Add(ab->FromNode());
    group.Remove(ab);
    EXPECT_TRUE(preview.Sections().empty());
    EXPECT_TRUE(preview.Nodes().empty());
    // Adding the section to the preview group must not redirect the section's own link to its run.
    EXPECT_EQ(ab->Group(), run);
}

}  // namespace
}  // namespace qzr::sketches::routing
