/*
 * Builds small routes in the xy plane and checks which diameter, colour, position and links the
 * nodes and pipes have after creating, merging, extruding, splitting and deleting. Most tests
 * start from a Pipes fixture, whose system owns the elements while the tests hold raw pointers to
 * them. The last test goes through the preview instead and compares the saved text before and
 * after, because a preview must leave the route as it was.
 */
#include "sketches/piping/PipingSystem.h"

#include <gtest/gtest.h>

#include "core/services/InstanceLocator.h"
#include "sketches/SketchesInstaller.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingTestSupport.h"
#include "sketches/routing/RoutingSystemManager.h"
#include "sketches/routing/RoutingTestSupport.h"

namespace qzr::sketches::piping {
namespace {

using math::types::Color;
using math::types::Vector3;
using routing::RoutingNode;
using routing::RoutingOperationType;
using routing::RoutingSection;

// Declaration order matters: container is bound to the system made just before it. Nodes and pipes
// stay owned by the container, so the pointers that Node and Pipe return are valid while it or a
// change record holds the element.
struct Pipes {
    std::unique_ptr<PipingSystem> system = testing::LargePipes();
    PipingContainer& container = system->Pipes();

    PipingNode* Node(float x, float y = 0) {
        return dynamic_cast<PipingNode*>(container.CreateNode(Vector3(x, y, 0)).get());
    }
    PipingSection* Pipe(RoutingNode* from, RoutingNode* to) {
        return dynamic_cast<PipingSection*>(container.CreateSection(from, to).get());
    }
};

TEST(PipingSystemTest, ANewSystemSnapsToTheNearestSizeAndKeepsTheEarlierOfTwoAsNear) {
    EXPECT_FLOAT_EQ(PipingSystem(testing::TwoSizes(), 0.1F).CurrentDiameter(), testing::kLarge);
    auto even = std::make_shared<PipingSpecification>();
    even->NPDs.resize(2);
    even->NPDs[0].Diameter = 0.25F;
    even->NPDs[1].Diameter = 0.75F;
    // 0.25, 0.5 and 0.75 are exact in binary, so both distances are exactly 0.25 and rounding
    // cannot decide the tie; the entry listed first wins.
    EXPECT_FLOAT_EQ(PipingSystem(even, 0.5F).CurrentDiameter(), 0.25F);
    EXPECT_EQ(PipingSystem(testing::TwoSizes(), 0.1F).Name(), "Piping");
    EXPECT_THROW(PipingSystem(std::make_shared<PipingSpecification>(), 0.1F), std::invalid_argument);
}

TEST(PipingSystemTest, TheManagerMakesAPipingSystemOnTheSpecificationInForce) {
    routing::testing::KeptLog log;
    SketchesInstallation installation = InstallSketches(log, nullptr);
    auto& manager = *installation.RoutingSystems;
    const auto system = std::dynamic_pointer_cast<PipingSystem>(manager.CreateSystem(0));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Specification(), installation.PipingSpecifications->Specification());
    EXPECT_NE(std::dynamic_pointer_cast<PipingSystem>(
                  manager.CreateSystem(routing::RoutingSystemManager::RoutingSystem::Piping)),
              nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<PipingSystem>(manager.CreateSystem(std::type_index(typeid(PipingSystem)))),
        nullptr);
    EXPECT_EQ(manager.PipingSystems().size(), 3U);
    EXPECT_TRUE(manager.DeleteSystem(system.get()));
    EXPECT_EQ(manager.PipingSystems().size(), 2U);
    // The local shared pointer keeps the deleted system alive, so it can still be asked after the
    // manager let go of it.
    EXPECT_EQ(system->Validator().MaxSectionsPerNode(), 3);
    installation.Uninstall();
}

TEST(PipingSystemTest, ANewPipeTakesThePortDiameterItLeavesOrTheCurrentOne) {
    Pipes pipes;
    // Plain end nodes of no diameter: the current diameter.
    auto* a = pipes.Node(0);
    auto* b = pipes.Node(1);
    // A new node takes the current diameter, so zero must be set by hand at both ends; otherwise a
    // port would supply the size before the fallback is reached.
    a->SetDiameter(0);
    b->SetDiameter(0);
    EXPECT_FLOAT_EQ(pipes.Pipe(a, b)->Diameter, testing::kLarge);

    // A reducer's +x port is small: a pipe leaving that way is small, one leaving the other way large.
    auto* reducer = pipes.Node(5);
    reducer->SetNodeType(PipingNodeType::Reducer);
    dynamic_cast<ReducerNodeProperties&>(reducer->Properties()).SetDiameter2(testing::kSmall);
    auto* small = pipes.Node(6);
    small->SetDiameter(testing::kSmall);
    EXPECT_FLOAT_EQ(pipes.Pipe(reducer, small)->Diameter, testing::kSmall);
    // Here the reducer is the to-node and the pipe arrives at its other side, which keeps the
    // first diameter, the large one.
    EXPECT_FLOAT_EQ(pipes.Pipe(pipes.Node(4), reducer)->Diameter, testing::kLarge);
}

TEST(PipingSystemTest, DeletingTheNodeBetweenTwoPipesJoinsThem) {
    Pipes pipes;
    auto* a = pipes.Node(0);
    auto* middle = pipes.Node(1);
    auto* c = pipes.Node(2);
    auto* first = pipes.Pipe(a, middle);
    auto* second = pipes.Pipe(middle, c);
    const auto changes = pipes.container.DeleteNode(middle);
    // The order is part of the check: the node goes first, then the second pipe, and last the
    // first pipe is reported as changed, since it now reaches from a to c.
    ASSERT_EQ(changes.Operations().size(), 3U);
    EXPECT_EQ(changes.Operations()[0].Type, RoutingOperationType::Deleted);
    EXPECT_EQ(changes.Operations()[0].Element.get(), middle);
    EXPECT_EQ(changes.Operations()[1].Type, RoutingOperationType::Deleted);
    EXPECT_EQ(changes.Operations()[1].Element.get(), second);
    EXPECT_EQ(changes.Operations()[2].Type, RoutingOperationType::Changed);
    EXPECT_EQ(changes.Operations()[2].Element.get(), first);
    ASSERT_EQ(pipes.container.Sections().size(), 1U);
    EXPECT_EQ(first->FromNode(), a);
    EXPECT_EQ(first->ToNode(), c);
    EXPECT_EQ(pipes.container.GetLinked(c), (std::vector<RoutingSection*>{first}));
    // A node the container does not hold changes nothing.
    EXPECT_FALSE(pipes.container.DeleteNode(middle).IsValid());
}

// Which way a valve and an end node merge.
struct MergeCase {
    const char* name;
    // The moving node is the first argument of MergeNodes. True merges the valve onto the end
    // node, so it finishes at x = 0; false merges the end node onto the valve, which stays at x =
    // 3.
    bool valveMoves;
};
constexpr MergeCase kMergeCases[] = {{"valve onto end node", true}, {"end node onto valve", false}};

TEST(PipingSystemTest, AMergeKeepsTheFittingTheUserPlaced) {
    for (const MergeCase& c : kMergeCases) {
        Pipes pipes;
        auto* end = pipes.Node(0);
        pipes.Pipe(pipes.Node(-1), end);
        auto* valve = pipes.Node(3);
        valve->SetNodeType(PipingNodeType::Valve);
        pipes.Pipe(valve, pipes.Node(4));
        if (c.valveMoves) {
            pipes.container.MergeNodes(valve, end);
        } else {
            pipes.container.MergeNodes(end, valve);
        }
        EXPECT_TRUE(pipes.container.Contains(valve)) << c.name;
        EXPECT_FALSE(pipes.container.Contains(end)) << c.name;
        EXPECT_EQ(valve->Position(), c.valveMoves ? Vector3(0, 0, 0) : Vector3(3, 0, 0)) << c.name;
        EXPECT_EQ(valve->NodeType(), PipingNodeType::Valve) << c.name;
        // One pipe comes from each side: the valve's own and the one relinked from the end node.
        EXPECT_EQ(pipes.container.LinkedCount(valve), 2U) << c.name;
    }
}

TEST(PipingSystemTest, AnExtrusionTakesTheSourceNodesColourOrNone) {
    // The second pass has a source without a colour, which must stay absent on the new node and
    // pipe and not turn into a default.
    for (const std::optional<Color> colour : {std::optional<Color>(Color::red), std::optional<Color>()}) {
        Pipes pipes;
        auto* source = pipes.Node(0);
        source->Color = colour;
        const auto changes = pipes.container.ExtrudeNode(source, {1, 0, 0});
        ASSERT_EQ(changes.NewNodes().size(), 1U);
        ASSERT_EQ(changes.NewSections().size(), 1U);
        const auto* node = dynamic_cast<const PipingNode*>(changes.NewNodes()[0].get());
        const auto* pipe = dynamic_cast<const PipingSection*>(changes.NewSections()[0].get());
        EXPECT_EQ(node->Color.has_value(), colour.has_value());
        EXPECT_EQ(pipe->Color.has_value(), colour.has_value());
        if (colour) {
            EXPECT_EQ(node->Color->r, 1.0F);
            EXPECT_EQ(pipe->Color->g, 0.0F);
        }
        EXPECT_FLOAT_EQ(node->Diameter(), testing::kLarge);
        EXPECT_FLOAT_EQ(pipe->Diameter, testing::kLarge);
    }
}

TEST(PipingSystemTest, ASplitNodeTakesThePipesColourAndTheHalvesItsDiameter) {
    Pipes pipes;
    auto* pipe = pipes.Pipe(pipes.Node(0), pipes.Node(2));
    // No node here has a colour of its own, so a coloured half can have got it from the split pipe
    // alone, directly or by way of the splitting node.
    pipe->Color = Color::blue;
    auto* node = pipes.Node(1);
    const auto changes = pipes.container.SplitSection(pipe, node);
    ASSERT_EQ(changes.NewSections().size(), 2U);
    for (const auto& half : changes.NewSections()) {
        EXPECT_FLOAT_EQ(dynamic_cast<PipingSection&>(*half).Diameter, testing::kLarge);
        EXPECT_TRUE(dynamic_cast<PipingSection&>(*half).Color.has_value());
    }
    ASSERT_TRUE(node->Color.has_value());
    EXPECT_EQ(node->Color->b, 1.0F);
}

TEST(PipingSystemTest, ARunWithoutANameIsNumberedAndTakesItsPipesNodes) {
    Pipes pipes;
    auto group = pipes.container.CreateGroup("  ");
    EXPECT_EQ(group->Name(), "PipingGroup (" + std::to_string(group->DebugId()) + ")");
    EXPECT_EQ(pipes.container.CreateGroup("Cooling water")->Name(), "Cooling water");
    auto* a = pipes.Node(0);
    auto* b = pipes.Node(1);
    pipes.container.CreateSection(a, b, std::nullopt, group);
    EXPECT_EQ(a->Group(), group.get());
    EXPECT_EQ(b->Group(), group.get());
    // The group lists the to-node before the from-node, and comparing vectors makes that order
    // part of the check.
    EXPECT_EQ(group->Nodes(), (std::vector<RoutingNode*>{b, a}));
}

TEST(PipingSystemTest, FlangedFittingsThatOverlapShareTheirFlanges) {
    Pipes pipes;
    auto* a = pipes.Node(0);
    auto* b = pipes.Node(0.33F);
    auto* pipe = pipes.Pipe(a, b);
    a->SetNodeType(PipingNodeType::Valve);
    b->SetNodeType(PipingNodeType::Valve);
    float from = 0;
    float to = 0;
    // 0.33 less two port offsets of 0.172 is -0.014; two shared flanges of 0.02 make it 0.026.
    EXPECT_NEAR(pipes.system->GetRealSectionLength(pipe, from, to), 0.026F, 1e-5F);
    // Each valve gives up one flange: 0.172 - 0.02 = 0.152, and 0.33 - 2 x 0.152 = 0.026, the
    // returned length.
    EXPECT_NEAR(from, 0.152F, 1e-5F);
    EXPECT_NEAR(to, 0.152F, 1e-5F);
    // Without a section the length is 0 and the offset is cleared too, so the 0.152 from the call
    // before does not linger.
    EXPECT_FLOAT_EQ(pipes.system->GetRealSectionLength(nullptr, from, to), 0.0F);
    EXPECT_EQ(from, 0.0F);
    // Between two end nodes the pipe reaches just past both centres.
    auto* plain = pipes.Pipe(pipes.Node(5), pipes.Node(6));
    // The nodes are 1 apart, so the two port offsets add up to -0.001 and lengthen the pipe.
    EXPECT_NEAR(pipes.system->GetRealSectionLength(plain), 1.001F, 1e-5F);
}

TEST(PipingSystemTest, TheRunBetweenReducersStopsAtThem) {
    Pipes pipes;
    auto* left = pipes.Node(0);
    auto* r1 = pipes.Node(1);
    auto* r2 = pipes.Node(2);
    auto* right = pipes.Node(3);
    pipes.Pipe(left, r1);
    auto* between = pipes.Pipe(r1, r2);
    auto* outer = pipes.Pipe(r2, right);
    auto* branch = pipes.Pipe(right, pipes.Node(3, 1));
    r1->SetNodeType(PipingNodeType::Reducer);
    r2->SetNodeType(PipingNodeType::Reducer);
    EXPECT_EQ(PipingIteratorExtension::GetLinkedRecursivelyToReducer(pipes.container, between),
              (std::vector<RoutingSection*>{between}));
    EXPECT_TRUE(PipingIteratorExtension::GetLinkedRecursivelyToReducer(pipes.container, r1).empty());
    // The from-node r2 stops the walk at once; the to-node right is plain and leads on to branch.
    // The start pipe comes first, and between lies beyond r2.
    EXPECT_EQ(PipingIteratorExtension::GetLinkedRecursivelyToReducer(pipes.container, outer),
              (std::vector<RoutingSection*>{outer, branch}));
}

TEST(PipingSystemTest, AFittingMadeOnAPipeLiesAlongItWithItsDiameter) {
    Pipes pipes;
    auto* pipe = pipes.Pipe(pipes.Node(0), pipes.Node(0, 2));
    auto* node = pipes.Node(5);
    node->InstantiateSketchType(601, math::types::Quaternion::identity, 0.5F, pipe);
    EXPECT_EQ(node->NodeType(), PipingNodeType::Valve);
    EXPECT_FLOAT_EQ(node->Diameter(), testing::kLarge);
    // The identity rotation passed in would leave the axis on x; the pipe runs along y from (0, 0)
    // to (0, 2), so an axis along y shows that the pipe sets the direction.
    const Vector3 axis = node->Orientation() * Vector3(1, 0, 0);
    EXPECT_NEAR(axis.y, 1.0F, 1e-5F);
    EXPECT_EQ(PipingNode::SketchTypeToPipingType(700), PipingNodeType::Reducer);
    EXPECT_EQ(PipingNode::SketchTypeToPipingType(800), PipingNodeType::Flange);
    EXPECT_EQ(PipingNode::SketchTypeToPipingType(420), PipingNodeType::ParametricSymbol);
    // 601 gives a valve above and 602 a filter here, so the full number counts and not just its
    // hundreds.
    EXPECT_EQ(PipingNode::SketchTypeToPipingType(602), PipingNodeType::Filter);
    EXPECT_EQ(PipingNode::SketchTypeToPipingType(100), PipingNodeType::EndNode);
}

TEST(PipingPreviewTest, AMergeIsPreviewedWithTheFittingThatSurvivesAndTheRouteStaysAsItWas) {
    for (const MergeCase& c : kMergeCases) {
        Pipes pipes;
        auto* end = pipes.Node(0);
        auto* far = pipes.Node(-1);
        auto* endPipe = pipes.Pipe(far, end);
        auto* valve = pipes.Node(3);
        valve->SetNodeType(PipingNodeType::Valve);
        auto* other = pipes.Node(4);
        auto* valvePipe = pipes.Pipe(valve, other);
        const std::string before = pipes.system->Serialize();

        RoutingNode* moving = c.valveMoves ? static_cast<RoutingNode*>(valve) : end;
        RoutingNode* target = c.valveMoves ? static_cast<RoutingNode*>(end) : valve;
        // The shift brings the moving node exactly onto the target: from x = 3 to 0 is -3 for the
        // valve, and +3 the other way.
        routing::MoveNodeInfo info(target->Position() - moving->Position(), moving);
        // Lists the moving node's own pipe. The target's pipe is not in it, yet the preview must
        // show that one too, because the merge relinks it.
        info.DeformedSections = pipes.container.GetLinked(moving);
        info.MergedNode = routing::MoveOperationHit<RoutingNode>{moving, target, std::nullopt};
        info.CanMove = true;
        pipes.system->Preview().UpdateMoveNode(info);

        // The valve survives either way, shown where the target is.
        routing::RoutingPreviewNode* shown = pipes.system->GetPreviewNode(valve);
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_EQ(pipes.system->GetPreviewNode(end), nullptr) << c.name;
        EXPECT_EQ(shown->Position(), target->Position()) << c.name;
        // Both pipes end at it: the far one and the valve's other one.
        ASSERT_NE(pipes.system->GetPreviewSection(endPipe), nullptr) << c.name;
        ASSERT_NE(pipes.system->GetPreviewSection(valvePipe), nullptr) << c.name;
        EXPECT_TRUE(pipes.system->GetPreviewSection(endPipe)->Contains(shown)) << c.name;
        EXPECT_TRUE(pipes.system->GetPreviewSection(valvePipe)->Contains(shown)) << c.name;
        EXPECT_EQ(PipingNodeHelper::GetCurrentNodeType(shown), PipingNodeType::Valve) << c.name;
        EXPECT_FLOAT_EQ(PipingNodeHelper::GetNodeDiameter(shown, 0), testing::kLarge) << c.name;

        // The preview node's properties are its own; the valve keeps its own.
        const INodeProperties* previewed = pipes.system->GetNodeProperties(shown);
        ASSERT_NE(previewed, nullptr) << c.name;
        EXPECT_NE(previewed, &valve->Properties()) << c.name;
        EXPECT_EQ(previewed->Type(), PipingNodeType::Valve) << c.name;
        // The valve has one pipe in the route; the preview's properties count two because the end
        // node's pipe joins it there.
        EXPECT_EQ(previewed->Sections().size(), 2U) << c.name;
        // Compared last, so that asking for the preview's properties is covered too and not just
        // the move itself.
        EXPECT_EQ(pipes.system->Serialize(), before) << c.name;
    }
}

}  // namespace
}  // namespace qzr::sketches::piping
