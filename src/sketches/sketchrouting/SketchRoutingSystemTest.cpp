#include "sketches/sketchrouting/SketchRoutingSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Transform.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"
#include "sketches/items/SketchUtils.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using math::types::Vector3;
using piping::PipingNodeType;
using testing::RoutingView;

constexpr Vector3 kUp{0, 1, 0};

// One user step on a route: a new pipe at a point, an extrusion or a move of the node at a point, the
// deletion of the node at a point (or its refusal), a fitting placed on the pipe under a point.
struct Step {
    enum Kind { NewPipe, Extrude, Move, Delete, Refused, Valve } What;
    Vector3 At;
    Vector3 Delta{};
};

void Apply(RoutingView& view, const Step& step) {
    auto& system = view.Piping();
    routing::RoutingNode* node = view.NodeAt(step.At);
    switch (step.What) {
        case Step::NewPipe:
            ASSERT_NE(view.NodeFactory().CreateNewPipe(step.At, step.Delta), nullptr);
            return;
        case Step::Extrude:
        case Step::Move: {
            ASSERT_NE(node, nullptr) << "no node at the step's point";
            auto changes = step.What == Step::Extrude ? view.Routes().ExtrudeNode(node, step.Delta)
                                                      : view.Routes().MoveNode(node, step.Delta);
            ASSERT_TRUE(changes.IsValid());
            const auto info = system.ApplyChanges(changes);
            EXPECT_TRUE(system.CheckSystem(info.get()));
            return;
        }
        case Step::Delete:
        case Step::Refused:
            ASSERT_NE(node, nullptr);
            {
                testing::DeleteContext context;
                auto* item = ItemOf<SketchPipingNode>(node);
                const std::size_t steps = view.recorded.size();
                const auto removed = deleters::DeleterOf(*item)->DeleteInternalWithSnapshot(context, *item);
                if (step.What == Step::Delete) {
                    ASSERT_EQ(removed, deleters::RemovedSet{system.Id()});
                    EXPECT_EQ(view.recorded.size(), steps + 1) << "one undo step";
                } else {
                    EXPECT_TRUE(removed.empty());
                    EXPECT_EQ(view.recorded.size(), steps) << "no undo step for a refused deletion";
                }
            }
            return;
        case Step::Valve: {
            SketchPipingSection* pipe = nullptr;
            for (auto* item : view.ItemsOf<SketchPipingSection>()) {
                const auto* section = item->Data();
                if (routing::ApproximatelyEqual(
                        routing::ProjectOnSegment(step.At, section->FromNode()->Position(),
                                                  section->ToNode()->Position()),
                        step.At, 0.001F)) {
                    pipe = item;
                }
            }
            ASSERT_NE(pipe, nullptr) << "no pipe under the step's point";
            ASSERT_NE(view.NodeFactory().CreateNodeOnSection(items::SketchItemType::Valve, step.At, *pipe),
                      nullptr);
            return;
        }
    }
}

// The items say what the route is: one node item per node at its place, one section item per section
// round its centre and as long as the pipe between its fittings, one run item per run.
void ExpectItemsFollowTheRoute(RoutingView& view) {
    auto& routes = view.Routes();
    EXPECT_EQ(view.ItemsOf<SketchPipingNode>().size(), routes.Nodes().size());
    EXPECT_EQ(view.ItemsOf<SketchPipingSection>().size(), routes.Sections().size());
    EXPECT_EQ(view.ItemsOf<SketchPipingGroup>().size(), routes.Groups().size());
    for (const auto& node : routes.Nodes()) {
        auto* item = ItemOf<SketchPipingNode>(node.get());
        ASSERT_NE(item, nullptr) << node->ToString();
        EXPECT_TRUE(routing::ApproximatelyEqual(item->transform().position(), node->Position(), 1e-4F));
        ASSERT_NE(item->Container(), nullptr) << "every item is in a run or the system container";
    }
    for (const auto& section : routes.Sections()) {
        auto* item = ItemOf<SketchPipingSection>(section.get());
        ASSERT_NE(item, nullptr);
        const Vector3 centre = section->FromNode()->Position() + section->Direction() * 0.5F;
        EXPECT_TRUE(routing::ApproximatelyEqual(item->transform().position(), centre, 1e-4F));
        ASSERT_NE(item->Solid(), nullptr);
        EXPECT_NEAR(item->Solid()->transform().localScale().x,
                    std::max(view.Piping().GetRealSectionLength(section.get()), 0.0001F), 1e-4F);
        EXPECT_NEAR(item->Solid()->transform().localScale().y, item->GetDiameter(), 1e-4F);
    }
}

TEST(SketchRoutingSystemTest, RoutesBecomeItemsThatFollowEveryEdit) {
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        std::size_t Nodes;
        std::size_t Sections;
        std::map<PipingNodeType, int> Types;
    };
    const Vector3 o{0, 0, 0};
    const Vector3 top{0, 1, 0};
    const Case cases[] = {
        {"a click starts a pipe of 1 m up from a floor",
         {{Step::NewPipe, o, kUp}},
         2,
         1,
         {{PipingNodeType::EndNode, 2}}},
        {"a click on a wall starts it along the wall's normal",
         {{Step::NewPipe, o, {0.2F, 0.1F, -0.9F}}},
         2,
         1,
         {{PipingNodeType::EndNode, 2}}},
        {"an extrusion across the pipe makes an elbow",
         {{Step::NewPipe, o, kUp}, {Step::Extrude, top, {1, 0, 0}}},
         3,
         2,
         {{PipingNodeType::EndNode, 2}, {PipingNodeType::Elbow, 1}}},
        {"an extrusion along the pipe makes a straight node",
         {{Step::NewPipe, o, kUp}, {Step::Extrude, top, {0, 1, 0}}},
         3,
         2,
         {{PipingNodeType::EndNode, 2}, {PipingNodeType::Transit, 1}}},
        {"three bends",
         {{Step::NewPipe, o, kUp},
          {Step::Extrude, top, {2, 0, 0}},
          {Step::Extrude, {2, 1, 0}, {0, 0, 2}},
          {Step::Extrude, {2, 1, 2}, {0, 1.5F, 0}},
          {Step::Extrude, {2, 2.5F, 2}, {-1, 0, 0}}},
         6,
         5,
         {{PipingNodeType::EndNode, 2}, {PipingNodeType::Elbow, 4}}},
        {"a branch from a straight node makes a tee",
         {{Step::NewPipe, o, kUp}, {Step::Extrude, top, {0, 1, 0}}, {Step::Extrude, top, {0, 0, 1}}},
         4,
         3,
         {{PipingNodeType::EndNode, 3}, {PipingNodeType::TNode, 1}}},
        {"moving an end sideways bends the pipe at its other end",
         {{Step::NewPipe, o, kUp}, {Step::Extrude, top, {1, 0, 0}}, {Step::Move, {1, 1, 0}, {0, 0, 0.5F}}},
         3,
         2,
         {{PipingNodeType::EndNode, 2}, {PipingNodeType::Elbow, 1}}},
        {"deleting the node between two pipes joins them",
         {{Step::NewPipe, o, kUp}, {Step::Extrude, top, {0, 1, 0}}, {Step::Delete, top}},
         2,
         1,
         {{PipingNodeType::EndNode, 2}}},
        {"an end node stays: the validator lets only its pipe go",
         {{Step::NewPipe, o, kUp}, {Step::Extrude, top, {1, 0, 0}}, {Step::Refused, {1, 1, 0}}},
         3,
         2,
         {{PipingNodeType::EndNode, 2}, {PipingNodeType::Elbow, 1}}},
        {"a valve on a pipe splits it",
         {{Step::NewPipe, o, {1, 0, 0}}, {Step::Extrude, {1, 0, 0}, {2, 0, 0}}, {Step::Valve, {2, 0, 0}}},
         4,
         3,
         {{PipingNodeType::EndNode, 2}, {PipingNodeType::Transit, 1}, {PipingNodeType::Valve, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RoutingView view;
        for (const Step& step : c.Steps) {
            Apply(view, step);
        }
        EXPECT_EQ(view.Routes().Nodes().size(), c.Nodes);
        EXPECT_EQ(view.Routes().Sections().size(), c.Sections);
        std::map<PipingNodeType, int> types;
        for (const auto& node : view.Routes().Nodes()) {
            ++types[view.Piping().GetNodeProperties(node.get())->Type()];
        }
        EXPECT_EQ(types, c.Types);
        EXPECT_TRUE(view.Piping().PipingValidator().CheckIntegrity(true).IsValid());
        ExpectItemsFollowTheRoute(view);
    }
}

// A pipe dropped onto another run joins that run in the routing model and its item follows into the run's
// container; what is no pipe or fitting of the run's system is passed over.
TEST(SketchRoutingSystemTest, APipeAddedToAnotherRunJoinsItAndItsItemFollows) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::NewPipe, {10, 0, 0}, kUp});
    auto& routes = view.Routes();
    ASSERT_EQ(routes.Groups().size(), 2U);
    const std::shared_ptr<routing::RoutingGroup> kept = routes.Groups().front();
    auto* run = ItemOf<SketchPipingGroup>(kept.get());
    ASSERT_NE(run, nullptr);
    SketchPipingSection* moved = nullptr;
    for (auto* pipe : view.ItemsOf<SketchPipingSection>()) {
        if (pipe->Data()->Group() != kept.get()) {
            moved = pipe;
        }
    }
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(run->AddItems({run})) << "a run is no pipe";
    EXPECT_FALSE(run->AddItems({})) << "nothing to move";
    ASSERT_TRUE(run->AddItems({moved}));
    EXPECT_EQ(moved->Data()->Group(), kept.get());
    EXPECT_EQ(moved->Container(), run) << "the item follows its pipe";
    for (const auto& section : routes.Sections()) {
        EXPECT_EQ(section->Group(), kept.get());
    }
    ExpectItemsFollowTheRoute(view);
}

TEST(SketchRoutingSystemTest, ANewPipeLeavesTheSurfaceAlongItsDominantAxis) {
    struct Case {
        Vector3 Normal;
        Vector3 Axis;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0, 1, 0}},
        {{0.7F, 0.7F, 0.1F}, {0, 0, 1}},
        {{-0.9F, 0.3F, 0.2F}, {-1, 0, 0}},
        {{0.1F, -0.8F, 0.3F}, {0, -1, 0}},
        {{0.2F, 0.3F, -0.9F}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(routing::ApproximatelyEqual(CorrectNormalToAxe(c.Normal), c.Axis, 1e-6F))
            << c.Normal.x << " " << c.Normal.y << " " << c.Normal.z;
    }
    RoutingView view;
    auto* item =
        dynamic_cast<SketchPipingSection*>(view.NodeFactory().CreateNewPipe({3, 0, 0}, {0.2F, 0.9F, 0.1F}));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(routing::ApproximatelyEqual(item->Data()->Direction(), {0, InitialPipeLength, 0}, 1e-6F));
    // The drawn colour is the model's: the file keeps it.
    auto* pipe = item->Section();
    ASSERT_TRUE(pipe->Color.has_value());
    EXPECT_EQ(*pipe->Color, item->GetColor());
}

TEST(SketchRoutingSystemTest, APreviewGhostsWhatItTouchesAndEveryColourComesBack) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto& system = view.Piping();
    auto* end = view.NodeAt({1, 1, 0});
    auto* pipe = ItemOf<SketchPipingSection>(view.Routes().GetLinked(end).front());
    const auto colourBefore = pipe->GetColor();
    const std::size_t before = view.controller->Items().size();

    // Moving the end node: its pipe is ghosted, the preview pipe shows at full opacity.
    system.BeginEdit();
    system.PreviewMoveNode(system.Validator().EvaluateMoveNode(end, {0, 0, 1}));
    EXPECT_NEAR(pipe->GetColor().a, SketchRoutingSystem::kTouchedOpacity, 1e-4F);
    auto previews = view.ItemsOf<SketchPipingSection>();
    const auto preview =
        std::find_if(previews.begin(), previews.end(), [](auto* i) { return i->IsPreviewItem(); });
    ASSERT_NE(preview, previews.end());
    EXPECT_NEAR((*preview)->GetColor().a, SketchRoutingSystem::kPreviewOpacity, 1e-4F);

    // Extruding back into the pipe it came from is blocked: that pipe turns red.
    auto* elbow = view.NodeAt({0, 1, 0});
    auto* down = ItemOf<SketchPipingSection>(
        view.Routes().Find(view.NodeAt({0, 0, 0}), elbow, routing::SectionCompareMode::IgnoreDirection));
    const auto extrusion = system.Validator().EvaluateExtrudeNode(elbow, {0, -0.5F, 0});
    ASSERT_TRUE(extrusion.HasErrors());
    system.PreviewExtrude(extrusion);
    EXPECT_EQ(down->GetColor(), SketchRoutingSystem::kErrorColor);

    // Cancelled: no preview item stays and every item has its colour back.
    system.ResetPreview();
    system.Refresh();
    EXPECT_EQ(view.controller->Items().size(), before);
    EXPECT_EQ(pipe->GetColor(), colourBefore);
    EXPECT_NE(down->GetColor(), SketchRoutingSystem::kErrorColor);
    EXPECT_EQ(system.HighlightedCount(), 0U);
    EXPECT_FALSE(system.Preview().IsActive());
}

TEST(SketchRoutingSystemTest, ASnapshotRebuildsTheWholeRouteAndClearEmptiesIt) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1.5F, 0, 0}});
    Apply(view, {Step::Extrude, {1.5F, 1, 0}, {0, 0, -2}});
    auto& system = view.Piping();
    const auto snapshot = system.GetSnapshot();
    EXPECT_EQ(snapshot->Type, items::SketchItemType::PipingSystem);
    EXPECT_EQ(snapshot->ObjectId, system.Uid());
    EXPECT_EQ(view.facade.GetSnapshots().size(), 1U);

    system.Clear();
    EXPECT_TRUE(view.facade.IsEmpty());
    EXPECT_TRUE(view.facade.GetSnapshots().empty());
    EXPECT_TRUE(view.ItemsOf<SketchPipingNode>().empty());
    EXPECT_TRUE(view.ItemsOf<SketchPipingSection>().empty());

    // A record builds no item of its own: the system's items come from its load.
    EXPECT_EQ(view.registry.CreateSketchItem(*snapshot), nullptr);
    EXPECT_EQ(view.Routes().Nodes().size(), 4U);
    for (const Vector3& at :
         {Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{1.5F, 1, 0}, Vector3{1.5F, 1, -2}}) {
        EXPECT_NE(view.NodeAt(at), nullptr);
    }
    ExpectItemsFollowTheRoute(view);
    EXPECT_EQ(system.GetSnapshot()->RoutingData, snapshot->RoutingData);
}

TEST(SketchRoutingSystemTest, AValveOnAPipeTakesItsPlaceDiameterAndColour) {
    RoutingView view;
    auto* pipe = dynamic_cast<SketchPipingSection*>(view.NodeFactory().CreateNewPipe({0, 0, 0}, {1, 0, 0}));
    ASSERT_NE(pipe, nullptr);
    const auto colour = *pipe->Section()->Color;
    auto* item = dynamic_cast<SketchPipingNode*>(
        view.NodeFactory().CreateNodeOnSection(items::SketchItemType::BallValve, {0.3F, 0.2F, 0}, *pipe));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Type, items::SketchItemType::Valve) << "a ball valve is a valve item";
    auto* valve = item->Node();
    EXPECT_TRUE(routing::ApproximatelyEqual(valve->Position(), {0.3F, 0, 0}, 1e-5F));
    EXPECT_NEAR(valve->Diameter(), piping::testing::kLarge, 1e-6F);
    EXPECT_EQ(valve->Color, colour);
    EXPECT_EQ(dynamic_cast<piping::ValveNodeProperties&>(valve->Properties()).ValveType,
              piping::EValveType::Ball);
    const auto sections = view.Routes().GetLinked(valve);
    ASSERT_EQ(sections.size(), 2U);
    std::vector<float> lengths{sections[0]->Direction().magnitude(), sections[1]->Direction().magnitude()};
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths[0], 0.3F, 1e-5F);
    EXPECT_NEAR(lengths[1], 0.7F, 1e-5F);

    // On an end of the pipe there is no room: nothing is made, nothing stays.
    const std::size_t nodes = view.Routes().Nodes().size();
    const std::size_t items = view.controller->Items().size();
    EXPECT_EQ(view.NodeFactory().CreateNodeOnSection(items::SketchItemType::Valve, {-1, 0, 0},
                                                     *ItemOf<SketchPipingSection>(sections[0])),
              nullptr);
    EXPECT_EQ(view.Routes().Nodes().size(), nodes);
    EXPECT_EQ(view.controller->Items().size(), items);
}

TEST(SketchRoutingSystemTest, TheCreateCursorAndTheCreateClickFollowWhatIsHovered) {
    RoutingView view;
    auto* pipe = view.NodeFactory().CreateNewPipe({0, 0, 0}, {1, 0, 0});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 0, 0}));
    using T = items::SketchItemType;
    struct Case {
        T Type;
        items::SketchItem* Hovered;
        bool Can;
    };
    const Case cases[] = {
        {T::PipingNode, nullptr, true}, {T::PipingNode, pipe, true}, {T::PipingNode, end, false},
        {T::Valve, nullptr, false},     {T::Valve, pipe, true},      {T::Flange, end, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.NodeFactory().CanCreate(c.Type, c.Hovered), c.Can) << items::ToString(c.Type);
    }
    // A create click of a plain node over empty space starts a pipe, over a pipe splits it.
    view.hovered = nullptr;
    ASSERT_NE(view.registry.CreateSketchItemFromMenu(T::PipingNode, {0, 2, 0}), nullptr);
    EXPECT_EQ(view.Routes().Sections().size(), 2U);
    view.hovered = pipe;
    ASSERT_NE(view.registry.CreateSketchItemFromMenu(T::Flange, {0.5F, 0, 0}), nullptr);
    EXPECT_EQ(view.Routes().Sections().size(), 3U);
    EXPECT_EQ(view.recorded.size(), 2U) << "each creation is one undo step of the system";
    EXPECT_THROW(view.registry.CreateSketchItemFromMenu(T::PipingSection, {0, 0, 0}),
                 base::NotImplementedError);
}

TEST(SketchRoutingSystemTest, NodeHandlesGoWhereTheValidatorLetsTheNodeGo) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({1, 1, 0}));
    auto* elbow = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto& system = view.Piping();
    const auto extrudeDirections = [&](const SketchPipingNode& item) {
        int count = 0;
        for (const auto& direction : items::SketchUtils::DefaultDirections()) {
            const bool wanted = item.HandleBehaviour()->WantsHandle(items::SketchEditMode::Scale, direction);
            EXPECT_EQ(wanted,
                      !system.Preview().IsActive() &&
                          system.Validator().EvaluateMoveNodeDirection(item.Data(), direction).CanExtrude);
            count += wanted ? 1 : 0;
        }
        return count;
    };
    // An end grows across its pipe, the four ways; an elbow only in line with one of its pipes (a tee).
    EXPECT_EQ(extrudeDirections(*end), 4);
    EXPECT_EQ(extrudeDirections(*elbow), 2);
    // While a preview shows, no handle.
    view.Piping().PreviewMoveNode(view.Piping().Validator().EvaluateMoveNode(end->Data(), {0, 0, 1}));
    EXPECT_EQ(extrudeDirections(*end), 0);
    view.Piping().ResetPreview();
}

// A screen that shows a metre as 200 pixels; the pointer looks straight down on the point (x, z) it names.
class StillScreen final : public modifiers::IModifierEnvironment {
public:
    modifiers::ModifierOperations Queue;
    int Recorded = 0;
    // With `TopDown`, the screen shows what the pointer looks at: a metre as one pixel, (x, z).
    bool TopDown = false;
    std::optional<math::types::Ray> PointerRay(const math::types::Vector2& p) const override {
        return math::types::Ray({p.x, 10.0F, p.y}, Vector3::down);
    }
    Vector3 WorldToScreenPoint(const Vector3& p) const override {
        return TopDown ? Vector3{p.x, p.z, 0.0F} : Vector3{p.x, p.y, 0.0F} * 200.0F;
    }
    float IgnoreSnappingDistancePixels() const override { return 0.5F; }
    bool CursorVisible() const override { return false; }
    Vector3 SnapPosition() const override { return {}; }
    void SetCurrentPositioner(modifiers::SketchItemModifier*) override {}
    modifiers::ModifierOperations& Operations() override { return Queue; }
    bool EscapeHeld() const override { return false; }
    bool HasRenderInformation(const items::SketchItem&) const override { return true; }
    void SetHandlesVisible(bool) override {}
    void RepositionHandles(items::SketchItem&) override {}
    void HideMinimap() override {}
    void RestoreMinimap() override {}
    void RecordChange(items::SketchItem&) override { ++Recorded; }
    void RequestResponsiveUpdate() override {}
    // What the handles were made again for, and what the selection holds.
    std::vector<items::SketchItem*> Restored;
    items::SketchItem* Selected = nullptr;
    void RestoreHandles(items::SketchItem& item) override { Restored.push_back(&item); }
    items::SketchItem* FirstSelectedItem() const override { return Selected; }
    int Reselected = 0;
    void HandleSketchSelection() override { ++Reselected; }
};

// An elbow's fitting lies to one side of its node: its handles still leave from the node, along their
// direction, and stand clear of the fitting.
TEST(SketchRoutingSystemTest, AnElbowsHandlesLeaveFromItsNodeAndClearItsFitting) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* elbow = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    ASSERT_NE(elbow, nullptr);
    const math::types::Bounds bounds = elbow->ItemBounds();
    const Vector3 node{0, 1, 0};
    ASSERT_GT((bounds.center - node).magnitude(), 0.01F) << "the bend is drawn beside the node";
    StillScreen screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    drawer.CreateHandles(*elbow, items::SketchEditMode::Scale,
                       std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(elbow->Target));
    // In scale mode the elbow grows away from its pipes and, along them, where it cannot grow, moves.
    ASSERT_EQ(drawer.Handles().size(), 4U);
    std::vector<std::pair<Vector3, bool>> kinds;
    for (auto* handle : drawer.Handles()) {
        kinds.emplace_back(handle->Direction(), dynamic_cast<modifiers::SketchRoutingNodeExtruder*>(handle) != nullptr);
    }
    const std::vector<std::pair<Vector3, bool>> wanted{
        {{0, 1, 0}, true}, {{-1, 0, 0}, true}, {{0, -1, 0}, false}, {{1, 0, 0}, false}};
    ASSERT_EQ(kinds.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_TRUE(routing::ApproximatelyEqual(kinds[i].first, wanted[i].first, 1e-5F)) << i;
        EXPECT_EQ(kinds[i].second, wanted[i].second) << i;
    }
    for (auto* handle : drawer.Handles()) {
        const Vector3 d = handle->Direction().normalized();
        const Vector3 at = handle->transform().position();
        const Vector3 away = at - node;
        EXPECT_LT((away - d * Vector3::Dot(away, d)).magnitude(), 1e-4F) << "on the line through the node";
        // The handle's near face lies on or beyond the fitting's face that way.
        const float face = std::max(Vector3::Dot(bounds.min(), d), Vector3::Dot(bounds.max(), d));
        EXPECT_GE(Vector3::Dot(at, d) - drawer.MaxExtent(*handle), face - 1e-4F);
        EXPECT_LT(Vector3::Dot(at, d) - drawer.MaxExtent(*handle), face + 1e-3F) << "and no further";
    }
}

// A valve in a standing pipe gets one rotate handle; dragging it a quarter round the pipe rolls the valve a
// quarter turn about the pipe as one undo step, and Escape puts a second drag back.
TEST(SketchRoutingSystemTest, AValvesRotateHandleRollsItAboutItsPipe) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    auto* pipe = ItemOf<SketchPipingSection>(view.Routes().Sections().front().get());
    auto* valve = dynamic_cast<SketchPipingNode*>(
        view.NodeFactory().CreateNodeOnSection(items::SketchItemType::Valve, {0, 0.5F, 0}, *pipe));
    ASSERT_NE(valve, nullptr);
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    EXPECT_TRUE(valve->HandleBehaviour()->Rotatable());
    EXPECT_FALSE(end->HandleBehaviour()->Rotatable()) << "an end node has no roll";
    StillScreen screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    drawer.CreateHandles(*valve, items::SketchEditMode::Rotate,
                       std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(valve->Target));
    ASSERT_EQ(drawer.Handles().size(), 1U);
    modifiers::SketchItemModifier& handle = *drawer.Handles().front();
    ASSERT_NE(dynamic_cast<modifiers::SketchItemRotator*>(&handle), nullptr);
    const Vector3 axis = valve->transform().rotation() * Vector3::right;
    ASSERT_LT(Vector3::Angle(axis, kUp), 0.01F);
    const float start = RollAngle(valve->transform().rotation());
    using modifiers::PointerButton;
    handle.OnBeginDrag({{2, 0}, PointerButton::Left});
    handle.OnDrag({{1.4F, 1.4F}, PointerButton::Left});
    handle.OnDrag({{0, 2}, PointerButton::Left});
    handle.OnEndDrag({{0, 2}, PointerButton::Left});
    const float turned = std::fmod(RollAngle(valve->transform().rotation()) - start + 360.0F, 360.0F);
    EXPECT_NEAR(std::min(turned, 360.0F - turned), 90.0F, 0.1F) << turned;
    EXPECT_LT(Vector3::Angle(valve->transform().rotation() * Vector3::right, axis), 0.01F)
        << "still on the pipe";
    EXPECT_LT(math::types::Quaternion::Angle(valve->Data()->Orientation(), valve->transform().rotation()),
              0.01F)
        << "the route keeps the roll";
    EXPECT_EQ(screen.Recorded, 1);

    drawer.CreateHandles(*valve, items::SketchEditMode::Rotate,
                       std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(valve->Target));
    const math::types::Quaternion kept = valve->transform().rotation();
    modifiers::SketchItemModifier& again = *drawer.Handles().front();
    again.OnBeginDrag({{2, 0}, PointerButton::Left});
    again.OnDrag({{0, 2}, PointerButton::Left});
    again.CancelDragging();  // as Escape during the drag
    EXPECT_LT(math::types::Quaternion::Angle(valve->transform().rotation(), kept), 0.01F)
        << "Escape puts it back";
}

TEST(SketchRoutingSystemTest, ADragIsPreviewedThenAppliedAndAFaultyDropGoesBack) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto target = std::dynamic_pointer_cast<RoutingNodeModificationBehaviour>(end->Target);
    ASSERT_NE(target, nullptr);
    modifiers::ScaleInformation info(*end, {1, 0, 0});
    target->StartTransformation();
    for (float x : {0.3F, 0.8F, 1.2F}) {
        info.Delta = {x, 0, 0};
        target->Scale(info);
        EXPECT_EQ(view.Routes().Nodes().size(), 2U) << "the drag only previews";
    }
    target->FinishScale(info);
    EXPECT_TRUE(target->SuccessTransformation);
    EXPECT_NE(view.NodeAt({1.2F, 1, 0}), nullptr);
    EXPECT_FALSE(view.Piping().Preview().IsActive());
    ExpectItemsFollowTheRoute(view);

    // A cancelled drag leaves the route as it was.
    modifiers::ScaleInformation back(*end, {0, 0, 1});
    target->StartTransformation();
    back.Delta = {0, 0, 1};
    target->Scale(back);
    target->CancelDragging(back);
    EXPECT_EQ(view.Routes().Nodes().size(), 3U);
    ExpectItemsFollowTheRoute(view);
}

TEST(SketchRoutingSystemTest, ADragWithSnappingOverAnotherPipesEndJoinsIt) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::NewPipe, {2, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto target = std::dynamic_pointer_cast<RoutingNodeModificationBehaviour>(end->Target);
    ASSERT_NE(target, nullptr);
    modifiers::ScaleInformation info(*end, {1, 0, 0});
    target->StartTransformation();
    info.Delta = {1.3F, 0, 0};
    info.Snap = true;
    // Over the other pipe's end the drag ends on it.
    view.hovered = ItemOf<SketchPipingNode>(view.NodeAt({2, 1, 0}));
    target->Scale(info);
    EXPECT_TRUE(routing::ApproximatelyEqual(info.Delta, {2, 0, 0}, 1e-5F));
    target->FinishScale(info);
    ASSERT_TRUE(target->SuccessTransformation);
    EXPECT_EQ(view.Routes().Nodes().size(), 4U) << "the two ends are one elbow each, joined";
    EXPECT_EQ(view.Routes().Sections().size(), 3U);
    EXPECT_EQ(view.Piping().GetNodeProperties(view.NodeAt({2, 1, 0}))->Type(), PipingNodeType::Elbow);
    ExpectItemsFollowTheRoute(view);
}

// A screen like StillScreen with Ctrl that the test holds.
class StillScreenWithControl final : public modifiers::IModifierEnvironment {
public:
    modifiers::ModifierOperations Queue;
    int Recorded = 0;
    bool Control = false;
    Vector3 Snap;
    Vector3 Normal{0, 1, 0};
    std::optional<math::types::Ray> PointerRay(const math::types::Vector2& p) const override {
        return math::types::Ray({p.x, 10.0F, p.y}, Vector3::down);
    }
    Vector3 WorldToScreenPoint(const Vector3& p) const override { return Vector3{p.x, p.y, 0.0F} * 200.0F; }
    float IgnoreSnappingDistancePixels() const override { return 0.5F; }
    bool CursorVisible() const override { return true; }
    Vector3 SnapPosition() const override { return Snap; }
    Vector3 SnapNormal() const override { return Normal; }
    void SetCurrentPositioner(modifiers::SketchItemModifier*) override {}
    modifiers::ModifierOperations& Operations() override { return Queue; }
    bool EscapeHeld() const override { return false; }
    bool ControlHeld() const override { return Control; }
    bool HasRenderInformation(const items::SketchItem&) const override { return true; }
    void SetHandlesVisible(bool) override {}
    void RepositionHandles(items::SketchItem&) override {}
    void HideMinimap() override {}
    void RestoreMinimap() override {}
    void RecordChange(items::SketchItem&) override { ++Recorded; }
    void RequestResponsiveUpdate() override {}
};

SketchPipingSection* PipeBetween(RoutingView& view, const Vector3& a, const Vector3& b) {
    for (auto* item : view.ItemsOf<SketchPipingSection>()) {
        const auto* section = item->Data();
        const Vector3 from = section->FromNode()->Position();
        const Vector3 to = section->ToNode()->Position();
        if ((routing::ApproximatelyEqual(from, a, 1e-3F) && routing::ApproximatelyEqual(to, b, 1e-3F)) ||
            (routing::ApproximatelyEqual(from, b, 1e-3F) && routing::ApproximatelyEqual(to, a, 1e-3F))) {
            return item;
        }
    }
    return nullptr;
}

const char* ModeName(items::SketchEditMode mode) {
    switch (mode) {
        case items::SketchEditMode::Move:
            return "move";
        case items::SketchEditMode::Scale:
            return "extrude";
        case items::SketchEditMode::Rotate:
            return "rotate";
        default:
            return "other";
    }
}

// The handlers each routing element lists per edit mode, as "direction mode item @centre" with the item
// the handle modifies: a node's along its six axes (in scale mode growing where it can, else moving), a
// pipe's across it at the middle of the pipe as drawn between its fittings, and in scale mode a pipe's free
// end's handles for that node (growing across the pipe, lengthening it out of its end, never into it).
// While the system shows a preview, no element lists any; the drawer makes a pipe's end handles for the
// node, driving the node's target.
TEST(SketchRoutingSystemTest, EachRoutingElementListsTheHandlesItsRouteAllows) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({1, 1, 0}));
    auto* foot = ItemOf<SketchPipingNode>(view.NodeAt({0, 0, 0}));
    auto* arm = PipeBetween(view, {0, 1, 0}, {1, 1, 0});
    ASSERT_NE(end, nullptr);
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(arm, nullptr);
    using M = items::SketchEditMode;
    const auto listed = [&](const items::SketchItem& item, M mode) {
        const auto* behaviour = dynamic_cast<const items::SketchRoutingHandleBehaviour*>(item.HandleBehaviour());
        if (behaviour == nullptr) {
            return std::string("no routing behaviour");
        }
        std::string text;
        for (const auto& handler : behaviour->GetHandlers(mode)) {
            const items::SketchItem* handled = handler->Item != nullptr ? handler->Item : &item;
            EXPECT_EQ(handler->Target, handled->Target) << "each handle drives its own item's target";
            const char* who = handled == end ? "end" : (handled == foot ? "foot" : (handled == arm ? "arm" : "?"));
            text += handler->Direction.ToString("F0") + " " + ModeName(handler->Mode) + " " + who + " @" +
                    handler->CenterPosition.ToString("F1") + "; ";
        }
        return text;
    };
    struct Case {
        const items::SketchItem* Item;
        M Mode;
        std::string Handlers;
    };
    const std::string at1 = " @(1.0, 1.0, 0.0); ";
    const std::string atArm = " arm @(0.6, 1.0, 0.0); ";
    const std::string at0 = " @(0.0, 0.0, 0.0); ";
    const Case cases[] = {
        {end, M::Move,
         "(1, 0, 0) move end" + at1 + "(0, 1, 0) move end" + at1 + "(0, 0, 1) move end" + at1 +
             "(-1, 0, 0) move end" + at1 + "(0, -1, 0) move end" + at1 + "(0, 0, -1) move end" + at1},
        {end, M::Scale,
         "(1, 0, 0) move end" + at1 + "(0, 1, 0) extrude end" + at1 + "(0, 0, 1) extrude end" + at1 +
             "(-1, 0, 0) move end" + at1 + "(0, -1, 0) extrude end" + at1 + "(0, 0, -1) extrude end" + at1},
        {end, M::Rotate, ""},
        {end, M::Select, ""},
        {end, M::None, ""},
        {arm, M::Move, "(0, 1, 0) move" + atArm + "(0, 0, 1) move" + atArm + "(0, -1, 0) move" + atArm +
                           "(0, 0, -1) move" + atArm},
        {arm, M::Scale,
         "(1, 0, 0) move end" + at1 + "(0, 1, 0) extrude end" + at1 + "(0, 0, 1) extrude end" + at1 +
             "(0, -1, 0) extrude end" + at1 + "(0, 0, -1) extrude end" + at1},
        {arm, M::Select, ""},
        {foot, M::Scale,
         "(0, 1, 0) move foot" + at0 + "(0, 0, -1) extrude foot" + at0 + "(-1, 0, 0) extrude foot" + at0 +
             "(0, -1, 0) move foot" + at0 + "(0, 0, 1) extrude foot" + at0 + "(1, 0, 0) extrude foot" + at0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(*c.Item, c.Mode), c.Handlers) << ModeName(c.Mode);
    }
    EXPECT_TRUE(arm->HandleBehaviour()->Scalable()) << "its free end's handles";
    EXPECT_EQ(arm->HandleBehaviour()->PreferredEditMode(), M::Scale) << "a new routing item grows first";

    // The drawer makes the pipe's scale handles for its free end.
    StillScreen screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    drawer.CreateHandles(*arm, M::Scale, std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(arm->Target));
    ASSERT_EQ(drawer.Handles().size(), 5U);
    int extruders = 0;
    for (auto* handle : drawer.Handles()) {
        EXPECT_EQ(handle->Item(), end);
        extruders += dynamic_cast<modifiers::SketchRoutingNodeExtruder*>(handle) != nullptr ? 1 : 0;
        EXPECT_EQ(handle->Mode, dynamic_cast<modifiers::SketchRoutingNodeExtruder*>(handle) != nullptr ? M::Scale
                                                                                                        : M::Move);
    }
    EXPECT_EQ(extruders, 4);

    view.Piping().PreviewMoveNode(view.Piping().Validator().EvaluateMoveNode(end->Data(), {0, 0, 1}));
    for (const Case& c : cases) {
        EXPECT_EQ(listed(*c.Item, c.Mode), "") << "while a preview shows; " << ModeName(c.Mode);
    }
    EXPECT_FALSE(end->HandleBehaviour()->Movable());
    view.Piping().ResetPreview();
}

// The node's scale-mode handle along the direction, drawn by the drawer; none without one.
modifiers::SketchItemModifier* ScaleHandleAlong(modifiers::SketchItemHandleDrawer& drawer, SketchPipingNode& node,
                                                const Vector3& direction) {
    drawer.CreateHandles(node, items::SketchEditMode::Scale,
                       std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(node.Target));
    for (auto* candidate : drawer.Handles()) {
        if (routing::ApproximatelyEqual(candidate->Direction(), direction, 1e-5F)) {
            return candidate;
        }
    }
    return nullptr;
}

// An end's extrude handle pulled with the pointer: each step only previews, and the drop grows a pipe from
// the node to the pointer's point on the handle's axis (not by the handle's own travel), selects the new
// pipe and is one undo step.
TEST(SketchRoutingSystemTest, APipeGrownByItsExtrudeHandleEndsAtThePointer) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    ASSERT_NE(end, nullptr);
    StillScreen screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    modifiers::SketchItemModifier* handle = ScaleHandleAlong(drawer, *end, {1, 0, 0});
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(dynamic_cast<modifiers::SketchPipingNodeExtruder*>(handle), nullptr);
    EXPECT_NE(dynamic_cast<modifiers::SketchItemExtruder*>(handle), nullptr) << "an extruder of its own";
    const Vector3 start = handle->transform().position();
    ASSERT_GT(start.x, 0.01F) << "the handle stands clear of the node";
    using modifiers::PointerButton;
    // Dropped on the node itself: the route refuses a pipe of no length, and no undo step is recorded.
    handle->OnBeginDrag({{start.x, start.z}, PointerButton::Left});
    handle->OnDrag({{0, 0}, PointerButton::Left});
    screen.Queue.Run();
    handle->OnEndDrag({{0, 0}, PointerButton::Left});
    screen.Queue.Run();
    EXPECT_EQ(view.Routes().Nodes().size(), 2U);
    EXPECT_FALSE(view.Piping().Preview().IsActive());
    EXPECT_EQ(screen.Recorded, 0) << "a refused extrusion is no undo step";
    EXPECT_EQ(screen.Reselected, 1) << "the handles are made again for the selection";
    handle->OnBeginDrag({{start.x, start.z}, PointerButton::Left});
    for (const float x : {0.8F, 1.5F}) {
        handle->OnDrag({{x, 0}, PointerButton::Left});
        screen.Queue.Run();
        EXPECT_TRUE(view.Piping().Preview().IsActive()) << x;
        EXPECT_EQ(view.Routes().Nodes().size(), 2U) << "the drag only previews";
    }
    handle->OnEndDrag({{1.5F, 0}, PointerButton::Left});
    screen.Queue.Run();
    EXPECT_FALSE(view.Piping().Preview().IsActive());
    ASSERT_NE(view.NodeAt({1.5F, 1, 0}), nullptr) << "the new pipe ends at the pointer";
    EXPECT_EQ(view.selected, PipeBetween(view, {0, 1, 0}, {1.5F, 1, 0})) << "and is the selection";
    EXPECT_EQ(screen.Recorded, 1) << "one undo step";
    EXPECT_EQ(screen.Reselected, 2) << "and the new pipe's handles are made";
    EXPECT_TRUE(screen.Restored.empty());
    ExpectItemsFollowTheRoute(view);
}

// Every handle's box is centred on the handle's point. A node's move and extrude handles point along their
// direction and show its axis in the node's own frame (x red, y green, z blue);
// a pipe's move handles keep the plain handle look. Each keeps doing so when the drawer places it again.
TEST(SketchRoutingSystemTest, ANodesHandlesPointAlongTheirDirectionAndShowItsAxis) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto* pipe = PipeBetween(view, {0, 0, 0}, {0, 1, 0});
    ASSERT_NE(end, nullptr);
    ASSERT_NE(pipe, nullptr);
    StillScreen screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    const auto expectPointing = [&](items::SketchItem& item, items::SketchEditMode mode) -> int {
        drawer.CreateHandles(item, mode, std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(item.Target));
        drawer.RepositionHandles(item);
        int pointing = 0;
        for (auto* handle : drawer.Handles()) {
            // Sized to the screen and turned, the handle's box stays centred on the handle's point, where
            // a click picks it.
            for (auto* collider : handle->GetComponentsInChildren<engine::BoxCollider>(true)) {
                EXPECT_TRUE(routing::ApproximatelyEqual(collider->bounds().center, handle->transform().position(),
                                                        1e-4F));
            }
            const bool ofTheNode = dynamic_cast<modifiers::SketchRoutingNodePositioner*>(handle) != nullptr ||
                                   dynamic_cast<modifiers::SketchPipingNodeExtruder*>(handle) != nullptr;
            SCOPED_TRACE(handle->sceneObject().name());
            if (!ofTheNode) {
                EXPECT_FALSE(handle->LookDirection().has_value());
                continue;
            }
            ++pointing;
            // The look is the direction in the node's own frame (a fitting is turned along its pipe).
            const Vector3 own = math::types::Quaternion::Inverse(item.transform().rotation()) * handle->Direction();
            EXPECT_TRUE(routing::ApproximatelyEqual(handle->LookDirection().value_or(Vector3::zero), own, 1e-4F));
            EXPECT_TRUE(routing::ApproximatelyEqual(handle->transform().rotation() * Vector3::forward,
                                                    handle->Direction().normalized(), 1e-4F));
            EXPECT_NE(modifiers::SketchItemHandleDrawer::LookColour(*handle),
                      modifiers::SketchItemHandleDrawer::kHandleColour);
        }
        return pointing;
    };
    EXPECT_GT(expectPointing(*end, items::SketchEditMode::Move), 0) << "the end's move handles";
    EXPECT_GT(expectPointing(*end, items::SketchEditMode::Scale), 0) << "the end's extrude handles";
    EXPECT_EQ(expectPointing(*pipe, items::SketchEditMode::Move), 0) << "the pipe's own move handles";
}

// While an end's extrude handle is dragged, the snap cursor never shows over the end itself or over its
// preview; over another pipe's node or the pipe itself it always shows, even with the pointer on the
// handle; over empty space only once the pointer has left the handle's point.
TEST(SketchRoutingSystemTest, AnExtrusionSnapsOntoOtherPipesButNeverOntoItsOwnPreview) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::NewPipe, {3, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto* other = ItemOf<SketchPipingNode>(view.NodeAt({3, 1, 0}));
    auto* otherPipe = PipeBetween(view, {3, 0, 0}, {3, 1, 0});
    ASSERT_NE(end, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(otherPipe, nullptr);
    StillScreen screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    modifiers::SketchItemModifier* handle = ScaleHandleAlong(drawer, *end, {1, 0, 0});
    ASSERT_NE(handle, nullptr);
    const Vector3 start = handle->transform().position();
    screen.TopDown = true;
    using modifiers::PointerButton;
    handle->OnBeginDrag({{start.x, start.z}, PointerButton::Left});
    handle->OnDrag({{start.x, start.z}, PointerButton::Left});
    screen.Queue.Run();
    ASSERT_TRUE(view.Piping().Preview().IsActive());
    routing::RoutingNode* shown = view.Piping().GetPreviewNode(end->Data());
    auto* preview = shown != nullptr ? dynamic_cast<items::SketchItem*>(shown->Listener()) : nullptr;
    ASSERT_NE(preview, nullptr) << "the extrusion's preview has an item of its own";
    struct Case {
        const char* Name;
        const items::SketchItem* Hovered;
        bool Snaps;
    };
    const Case onTheHandle[] = {
        {"nothing", nullptr, false},        {"the end itself", end, false},
        {"the end's preview", preview, false}, {"another pipe's node", other, true},
        {"another pipe", otherPipe, true},
    };
    for (const Case& c : onTheHandle) {
        EXPECT_EQ(handle->CanSnapping(c.Hovered), c.Snaps) << "on the handle, over " << c.Name;
    }
    // A metre beside the handle's axis: the handle stays on the axis, the pointer leaves it.
    handle->OnDrag({{1.5F, 1.0F}, PointerButton::Left});
    screen.Queue.Run();
    const Case away[] = {{"nothing", nullptr, true},
                         {"the end itself", end, false},
                         {"the end's preview", preview, false},
                         {"another pipe", otherPipe, true}};
    for (const Case& c : away) {
        EXPECT_EQ(handle->CanSnapping(c.Hovered), c.Snaps) << "away from the handle, over " << c.Name;
    }
    handle->CancelDragging();
    view.Piping().ResetPreview();
}

TEST(SketchRoutingSystemTest, ATurnedPipeShowsItsAcuteAngleToTheReferenceLine) {
    struct Case {
        float Drag;
        float Start;
        float Shown;
    };
    const Case cases[] = {{0, 0, 0},    {120, 0, 60}, {200, 0, 20},  {300, 0, 60},
                          {-30, 0, 30}, {45, 30, 75}, {90, -90, 0},  {-45, -90, 45},
                          {360, 0, 0},  {180, 0, 0},  {-200, 0, 20}, {90, 0, 90}};
    for (const Case& c : cases) {
        EXPECT_NEAR(modifiers::ShownSectionAngle(c.Drag, c.Start), c.Shown, 1e-3F)
            << c.Drag << " from " << c.Start;
    }
}

// A pipe leaving an elbow with a free end turns about the elbow: its rotate handles stand there (about the
// standing pipe and across both pipes); dragging a quarter round about the standing pipe previews, then
// moves the free end round as one undo step, with the guide plane and the read-only "Angle" only while it
// turns; with Ctrl the pipe points at the node under the cursor and keeps its length; a turn about a point
// that is no end of the pipe changes nothing.
TEST(SketchRoutingSystemTest, APipeWithAFreeEndTurnsAboutItsElbow) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* arm = PipeBetween(view, {0, 1, 0}, {1, 1, 0});
    ASSERT_NE(arm, nullptr);
    auto* standing = PipeBetween(view, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(arm->HandleBehaviour()->Rotatable());
    ASSERT_TRUE(standing->HandleBehaviour()->Rotatable()) << "its foot is free too";
    const auto rotateHandlers = [](const items::SketchItem& section) {
        std::vector<items::RotateHandlerInfo> pivots;
        const auto* behaviour = dynamic_cast<const items::SketchRoutingHandleBehaviour*>(section.HandleBehaviour());
        for (const auto& handler : behaviour->GetHandlers(items::SketchEditMode::Rotate)) {
            const auto* pivot = dynamic_cast<const items::RotateHandlerInfo*>(handler.get());
            EXPECT_NE(pivot, nullptr) << "a pipe turns about its ends only";
            if (pivot != nullptr) {
                EXPECT_EQ(pivot->Mode, items::SketchEditMode::Rotate);
                EXPECT_EQ(pivot->Target, section.Target) << "the pipe's own target turns it";
                pivots.push_back(*pivot);
            }
        }
        return pivots;
    };
    for (const auto& h : rotateHandlers(*standing)) {
        EXPECT_TRUE(routing::ApproximatelyEqual(h.CenterPosition, {0, 1, 0}, 1e-5F))
            << "about the elbow only";
    }

    const auto handlers = rotateHandlers(*arm);
    ASSERT_EQ(handlers.size(), 2U) << "only about the elbow: the free end is no pivot";
    for (const auto& h : handlers) {
        EXPECT_TRUE(routing::ApproximatelyEqual(h.CenterPosition, {0, 1, 0}, 1e-5F));
        EXPECT_TRUE(routing::ApproximatelyEqual(h.HandlerOffset, {1, 0, 0}, 1e-5F));
    }
    EXPECT_TRUE(routing::ApproximatelyEqual(handlers[0].Direction, {0, -1, 0}, 1e-5F))
        << "along the standing pipe";
    EXPECT_TRUE(routing::ApproximatelyEqual(handlers[1].Direction, {0, 0, 1}, 1e-5F)) << "across both pipes";
    EXPECT_TRUE(routing::ApproximatelyEqual(handlers[0].ReferenceDirection, {0, 0, 1}, 1e-5F))
        << "collinear with the neighbour: a line across the handle, forward for a vertical one";

    StillScreenWithControl screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    drawer.CreateHandles(*arm, items::SketchEditMode::Rotate,
                       std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(arm->Target));
    ASSERT_EQ(drawer.Handles().size(), 2U);
    auto* handle = dynamic_cast<modifiers::SketchPipingNodeRotator*>(drawer.Handles().front());
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->GuidePlane(), nullptr);
    EXPECT_FALSE(handle->GuidePlane()->activeSelf()) << "the plane shows only while dragged";
    // The elbow offers two turns, and their handles look different: about the standing pipe's axis the
    // x axis look, in the plane of both pipes the y axis look, each box coloured so.
    const auto boxColour = [](const modifiers::SketchItemModifier& h) {
        for (auto* box : h.GetComponentsInChildren<items::BoxRenderInformation>(true)) {
            if (box->sceneObject().name() == "solid") {
                return box->materialBehaviour()->CurrentColor();
            }
        }
        return math::types::Color();
    };
    EXPECT_EQ(handle->LookDirection(), std::optional<Vector3>(Vector3(1, 0, 0)));
    EXPECT_EQ(drawer.Handles()[1]->LookDirection(), std::optional<Vector3>(Vector3(0, 1, 0)));
    EXPECT_EQ(boxColour(*handle), modifiers::SketchItemHandleDrawer::LookColour(*handle));
    EXPECT_EQ(boxColour(*drawer.Handles()[1]), modifiers::SketchItemHandleDrawer::LookColour(*drawer.Handles()[1]));
    EXPECT_NE(boxColour(*handle), boxColour(*drawer.Handles()[1]));
    EXPECT_NE(boxColour(*handle), modifiers::SketchItemHandleDrawer::kHandleColour);
    auto* properties = arm->GetComponent<PipingSectionSketchProperties>();
    ASSERT_NE(properties, nullptr);
    const auto angle = [&]() -> std::optional<std::string> {
        const auto* attribute = properties->Attributes().Find("Angle");
        if (attribute == nullptr || attribute->Hidden()) {
            return std::nullopt;
        }
        return attribute->Value();
    };

    using modifiers::PointerButton;
    handle->OnBeginDrag({{1, 0}, PointerButton::Left});
    EXPECT_TRUE(handle->GuidePlane()->activeSelf());
    ASSERT_TRUE(properties->Attributes().Find("Angle") != nullptr);
    EXPECT_TRUE(properties->Attributes().Find("Angle")->Definition().ReadOnly);
    handle->OnDrag({{0.7071F, 0.7071F}, PointerButton::Left});
    EXPECT_EQ(angle(), std::optional<std::string>("45.0"));
    EXPECT_EQ(view.Routes().Nodes().size(), 3U);
    // The frame after the step draws the projection line from the pivot to the preview's moving end.
    EXPECT_EQ(handle->PipeSection(), arm);
    ASSERT_NE(handle->PreviewSection(), nullptr);
    view.scene.RunUpdate();
    EXPECT_TRUE(routing::ApproximatelyEqual(handle->ProjectionLine[0], {0, 1, 0}, 1e-4F));
    EXPECT_NEAR(handle->ProjectionLine[2].x, 0.7071F, 1e-3F);
    EXPECT_NEAR(std::fabs(handle->ProjectionLine[2].z), 0.7071F, 1e-3F);
    EXPECT_NEAR(handle->ProjectionLine[2].y, 1.0F, 1e-4F);
    EXPECT_TRUE(routing::ApproximatelyEqual(handle->ProjectionLine[1], handle->ProjectionLine[2], 1e-4F))
        << "the moving end turns in the plane";
    EXPECT_NE(view.NodeAt({1, 1, 0}), nullptr) << "the drag only previews";
    handle->OnDrag({{0, 1}, PointerButton::Left});
    EXPECT_EQ(angle(), std::optional<std::string>("0.0")) << "along the reference line";
    handle->OnEndDrag({{0, 1}, PointerButton::Left});
    EXPECT_EQ(properties->Attributes().Find("Angle"), nullptr) << "gone with the turn";
    EXPECT_FALSE(handle->GuidePlane()->activeSelf());
    EXPECT_EQ(view.NodeAt({1, 1, 0}), nullptr);
    EXPECT_NE(view.NodeAt({0, 1, 1}), nullptr) << "the free end went a quarter round the standing pipe";
    EXPECT_EQ(screen.Recorded, 1);
    ExpectItemsFollowTheRoute(view);

    // With Ctrl the plane and the angle hide, and the pipe points at the node under the cursor.
    Apply(view, {Step::NewPipe, {3, 0, 0}, kUp});
    arm = PipeBetween(view, {0, 1, 0}, {0, 1, 1});
    ASSERT_NE(arm, nullptr);
    auto target = std::dynamic_pointer_cast<PipingSectionModificationBehaviour>(arm->Target);
    ASSERT_NE(target, nullptr);
    view.hovered = ItemOf<SketchPipingNode>(view.NodeAt({3, 1, 0}));
    modifiers::RotationInformation snap(*arm, {0, -1, 0});
    snap.RotationCenter = {0, 1, 0};
    snap.Snap = true;
    target->StartTransformation();
    target->Rotate(snap);
    target->FinishRotate(snap);
    EXPECT_TRUE(target->SuccessTransformation);
    EXPECT_NE(view.NodeAt({1, 1, 0}), nullptr) << "towards the hovered node, one metre long";
    view.hovered = nullptr;

    // About a point that is no end of the pipe: nothing moves.
    arm = PipeBetween(view, {0, 1, 0}, {1, 1, 0});
    ASSERT_NE(arm, nullptr);
    target = std::dynamic_pointer_cast<PipingSectionModificationBehaviour>(arm->Target);
    modifiers::RotationInformation astray(*arm, {0, -1, 0});
    astray.RotationCenter = {0.5F, 1, 0};
    astray.FullDelta = {0, 90, 0};
    EXPECT_EQ(target->GetRotatedNode(astray), nullptr);
    target->StartTransformation();
    target->Rotate(astray);
    target->FinishRotate(astray);
    EXPECT_FALSE(target->SuccessTransformation);
    EXPECT_NE(view.NodeAt({1, 1, 0}), nullptr);
    ExpectItemsFollowTheRoute(view);
}

// Ctrl during a pipe's turn hides the guide plane and the angle in the next frame; letting go shows them.
TEST(SketchRoutingSystemTest, CtrlDuringAPipesTurnHidesThePlaneAndTheAngle) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* arm = PipeBetween(view, {0, 1, 0}, {1, 1, 0});
    ASSERT_NE(arm, nullptr);
    StillScreenWithControl screen;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    drawer.CreateHandles(*arm, items::SketchEditMode::Rotate,
                       std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(arm->Target));
    auto* handle = dynamic_cast<modifiers::SketchPipingNodeRotator*>(drawer.Handles().front());
    ASSERT_NE(handle, nullptr);
    auto* properties = arm->GetComponent<PipingSectionSketchProperties>();
    using modifiers::PointerButton;
    handle->OnBeginDrag({{1, 0}, PointerButton::Left});
    handle->OnDrag({{0.7071F, 0.7071F}, PointerButton::Left});
    for (const bool control : {true, false, true}) {
        screen.Control = control;
        view.scene.RunUpdate();
        EXPECT_EQ(handle->GuidePlane()->activeSelf(), !control);
        ASSERT_NE(properties->Attributes().Find("Angle"), nullptr);
        EXPECT_EQ(properties->Attributes().Find("Angle")->Hidden(), control);
        EXPECT_EQ(handle->SnappingMode(), control);
    }
    handle->CancelDragging();
    EXPECT_EQ(properties->Attributes().Find("Angle"), nullptr);
    EXPECT_NE(view.NodeAt({1, 1, 0}), nullptr) << "a cancelled turn leaves the pipe";
    ExpectItemsFollowTheRoute(view);
}

// A drop with the handle's change and the pointer's own: an end of a run follows the pointer's point on the
// axis, a grown pipe the handle's change (and becomes the selection).
TEST(SketchRoutingSystemTest, AnEndNodeFollowsThePointerAndAGrownPipeIsSelected) {
    struct Case {
        const char* Name;
        bool Extrude;
        Vector3 Handle;
        Vector3 Delta;
        Vector3 ItemDelta;
        Vector3 Lands;
    };
    const Case cases[] = {
        {"an end moved", false, {0, 1, 0}, {0, 0.5F, 0}, {0, 0.3F, 0}, {0, 1.3F, 0}},
        {"a pipe grown from the end", true, {1, 0, 0}, {0.5F, 0, 0}, {0.3F, 0, 0}, {0.5F, 1, 0}},
    };
    for (const Case& c : cases) {
        RoutingView view;
        Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
        auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
        auto target = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(end->Target);
        ASSERT_NE(target, nullptr) << c.Name;
        target->StartTransformation();
        if (c.Extrude) {
            modifiers::ScaleInformation info(*end, c.Handle);
            info.Delta = c.Delta;
            target->Scale(info);
            target->FinishScale(info);
        } else {
            modifiers::MovementInformation info(*end, c.Handle);
            info.Delta = c.Delta;
            info.ItemDelta = c.ItemDelta;
            target->Move(info);
            target->FinishMove(info);
        }
        EXPECT_TRUE(target->SuccessTransformation) << c.Name;
        EXPECT_NE(view.NodeAt(c.Lands), nullptr) << c.Name;
        auto* grown = c.Extrude ? PipeBetween(view, {0, 1, 0}, c.Lands) : nullptr;
        EXPECT_EQ(view.selected, grown) << c.Name << ": only a grown pipe is selected";
        ExpectItemsFollowTheRoute(view);
    }
}

// Snapping away from the route's elements: onto the surface under the pointer when the node's axis meets it
// steeply enough and near enough, either way along the axis; else the pointer's point on the drag.
TEST(SketchRoutingSystemTest, ASnappingNodeLandsOnTheSurfaceUnderThePointer) {
    struct Case {
        const char* Name;
        Vector3 Snap;
        Vector3 Normal;
        Vector3 Expected;
    };
    const Case cases[] = {
        {"a ceiling ahead", {0.4F, 2.5F, 0}, {0, -1, 0}, {0, 1.5F, 0}},
        {"a floor behind", {0.4F, -0.5F, 0}, {0, 1, 0}, {0, -1.5F, 0}},
        {"a slope met at 45 degrees", {0, 2, 0}, Vector3(1, 1, 0).normalized(), {0, 1, 0}},
        {"a ceiling 3 m or further: the pointer's point", {0.4F, 4.5F, 0}, {0, -1, 0}, {0, 3.5F, 0}},
        {"a wall along the axis: the pointer's point", {2, 1.7F, 0}, {-1, 0, 0}, {0, 0.7F, 0}},
        {"a wall met at 10 degrees: the pointer's point",
         {2, 1.7F, 0},
         Vector3(-1, std::tan(10.0F * 3.14159265F / 180.0F), 0).normalized(),
         {0, 0.7F, 0}},
    };
    for (const Case& c : cases) {
        RoutingView view;
        StillScreenWithControl screen;
        view.environment = &screen;
        Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
        auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
        auto target = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(end->Target);
        ASSERT_NE(target, nullptr);
        screen.Snap = c.Snap;
        screen.Normal = c.Normal;
        modifiers::MovementInformation info(*end, {0, 1, 0});
        target->StartTransformation();
        info.Delta = {0, 0.2F, 0};
        info.Snap = true;
        EXPECT_TRUE(routing::ApproximatelyEqual(target->ProcessMovementSnapping(info), c.Expected, 1e-4F))
            << c.Name << ": " << info.Delta.x << " " << info.Delta.y << " " << info.Delta.z;
        target->CancelDragging(info);
    }
}

// A fitting snapped onto a surface lands with its own face on it: the offset from its centre to its face
// on the handle's side is found on its own objects (a valve's two cones meet at its waist, the pipe's
// size), not at the far corners of its box.
TEST(SketchRoutingSystemTest, ASnappingFittingLandsWithItsFaceOnTheSurface) {
    struct Case {
        const char* Name;
        Vector3 Handle;
        Vector3 Snap;
        Vector3 Normal;
    };
    const Case cases[] = {
        {"a wall to the right", {1, 0, 0}, {2, 0.9F, 0.3F}, {-1, 0, 0}},
        {"a wall to the left", {-1, 0, 0}, {-1.5F, 0.2F, 0}, {1, 0, 0}},
        {"a wall in front", {0, 0, 1}, {0.3F, 0.4F, 2.5F}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        RoutingView view;
        StillScreenWithControl screen;
        view.environment = &screen;
        Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
        auto* pipe = ItemOf<SketchPipingSection>(view.Routes().Sections().front().get());
        auto* valve = dynamic_cast<SketchPipingNode*>(
            view.NodeFactory().CreateNodeOnSection(items::SketchItemType::Valve, {0, 0.5F, 0}, *pipe));
        ASSERT_NE(valve, nullptr);
        auto target = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(valve->Target);
        ASSERT_NE(target, nullptr);
        const math::types::Bounds bounds = valve->ItemBounds();
        const Vector3 start = valve->transform().position();
        const float face = valve->GetDiameter() / 2.0F;
        const float boxSide = std::max(Vector3::Dot(bounds.min() - start, c.Handle),
                                       Vector3::Dot(bounds.max() - start, c.Handle));
        ASSERT_LT(face + 0.05F, boxSide) << c.Name << ": the box is wider";
        screen.Snap = c.Snap;
        screen.Normal = c.Normal;
        modifiers::MovementInformation info(*valve, c.Handle);
        target->StartTransformation();
        EXPECT_NEAR(Vector3::Dot(target->GetOffsetPosition(info), c.Handle), face, 1e-3F) << c.Name;
        info.Delta = c.Handle * 0.2F;
        info.Snap = true;
        const Vector3 delta = target->ProcessMovementSnapping(info);
        const float wall = Vector3::Dot(c.Snap - start, c.Handle);
        EXPECT_NEAR(Vector3::Dot(delta, c.Handle), wall - face, 1e-3F) << c.Name;
        target->CancelDragging(info);
    }
}

// A pipe grown with snapping: from an end of a run it reaches the surface under the pointer; from a
// fitting its far end reaches the snap point less the fitting's half size along the handle.
TEST(SketchRoutingSystemTest, APipeGrownWithSnappingReachesWhatThePointerShows) {
    struct Case {
        const char* Name;
        Vector3 Node;
        Vector3 Handle;
        Vector3 Snap;
        Vector3 Normal;
        bool LessHalfSize;
    };
    const Case cases[] = {
        {"from the free end onto a ceiling", {1, 1, 0}, {0, 1, 0}, {1.3F, 2.4F, 0.2F}, {0, -1, 0}, false},
        {"from the elbow to the snap point", {0, 1, 0}, {-1, 0, 0}, {-1.2F, 1.3F, 0}, {1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        RoutingView view;
        StillScreenWithControl screen;
        view.environment = &screen;
        Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
        auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
        auto bend = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(end->Target);
        ASSERT_NE(bend, nullptr);
        modifiers::ScaleInformation first(*end, {1, 0, 0});
        bend->StartTransformation();
        first.Delta = {1, 0, 0};
        bend->FinishScale(first);
        auto* node = ItemOf<SketchPipingNode>(view.NodeAt(c.Node));
        ASSERT_NE(node, nullptr) << c.Name;
        auto target = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(node->Target);
        screen.Snap = c.Snap;
        screen.Normal = c.Normal;
        modifiers::ScaleInformation info(*node, c.Handle);
        target->StartTransformation();
        info.Delta = c.Handle * 0.2F;
        info.Snap = true;
        const float along = Vector3::Dot(target->ProcessScaleSnapping(info), c.Handle);
        const float reach = Vector3::Dot(c.Snap - c.Node, c.Handle);
        const float half = c.LessHalfSize
                               ? Vector3::Dot(info.OriginalBounds.extents, Vector3::Scale(c.Handle, c.Handle))
                               : 0.0F;
        ASSERT_GT(Vector3::Dot(info.OriginalBounds.extents, Vector3::Scale(c.Handle, c.Handle)), 0.01F)
            << c.Name << ": the two rules differ";
        EXPECT_NEAR(along, reach - half, 1e-3F) << c.Name;
        EXPECT_LT((info.Delta - c.Handle * along).magnitude(), 1e-4F) << c.Name << ": along the handle only";
        target->CancelDragging(info);
    }
}

// While a fitting is dragged its property list shows its preview's values; a cancel shows its own again.
TEST(SketchRoutingSystemTest, ADraggedElbowShowsItsPreviewsAngle) {
    RoutingView view;
    StillScreenWithControl screen;
    view.environment = &screen;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto grow = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(end->Target);
    ASSERT_NE(grow, nullptr);
    modifiers::ScaleInformation extrusion(*end, {1, 0, 0});
    grow->StartTransformation();
    extrusion.Delta = {1, 0, 0};
    grow->FinishScale(extrusion);
    auto* elbow = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    ASSERT_NE(elbow, nullptr);
    auto& set = *elbow->GetComponent<properties::SketchProperties>();
    auto value = [&set](const char* key) {
        auto* attribute = set.Attributes().Find(key);
        return attribute != nullptr ? attribute->Value().value_or("") : std::string("(none)");
    };
    ASSERT_EQ(value("Angle"), "90.0");
    auto target = std::dynamic_pointer_cast<PipingNodeModificationBehaviour>(elbow->Target);
    ASSERT_NE(target, nullptr);
    modifiers::MovementInformation info(*elbow, {1, 0, 0});
    target->StartTransformation();
    info.Delta = {0.5F, 0, 0};
    info.ItemDelta = info.Delta;
    target->Move(info);
    auto* preview = target->GetPreviewSketchItem(*elbow);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview, elbow);
    auto* shown = preview->GetComponent<properties::SketchProperties>()->Attributes().Find("Angle");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->Value().value_or(""), "90.0") << "the preview bends otherwise";
    EXPECT_EQ(value("Angle"), shown->Value().value_or("")) << "the live value";
    target->CancelDragging(info);
    EXPECT_EQ(value("Angle"), "90.0");
}

// Draws the item's handles of the mode and gives the one along the direction.
modifiers::SketchItemModifier* HandleAlong(modifiers::SketchItemHandleDrawer& drawer, items::SketchItem& item,
                                           items::SketchEditMode mode, const Vector3& direction) {
    drawer.CreateHandles(item, mode, std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(item.Target));
    for (modifiers::SketchItemModifier* handle : drawer.Handles()) {
        if (Vector3::Angle(handle->Direction(), direction) < 0.01F) {
            return handle;
        }
    }
    return nullptr;
}

// A drop of a routing node's or section's move handle is one undo step when the route keeps it and none
// when the route refuses it; either way the item's handles are made again.
TEST(SketchRoutingSystemTest, ARefusedRoutingMoveRecordsNoUndoStepAndTheHandlesAreMadeAgain) {
    struct Case {
        const char* Name;
        bool Pipe;  // the thin pipe's handle, else its free end's at (1, 0.5, 0)
        Vector3 Direction;
        // Metres along the handle: a node lands under the pointer, so from the node; a pipe from the handle.
        float Pull;
        bool Kept;
        Vector3 Lands;  // a node there afterwards
    };
    const Case cases[] = {
        {"an end moved along its pipe", false, {-1, 0, 0}, 0.5F, true, {0.5F, 0.5F, 0}},
        {"an end dropped on the middle of a thicker pipe", false, {-1, 0, 0}, 1.0F, false, {1, 0.5F, 0}},
        {"a pipe moved across", true, {0, 0, 1}, 0.5F, true, {2, 0.5F, 0.5F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RoutingView view;
        Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
        view.Piping().SetCurrentDiameter(view.Piping().CurrentDiameter() * 0.5F);
        Apply(view, {Step::NewPipe, {2, 0.5F, 0}, {-1, 0, 0}});
        items::SketchItem* item =
            c.Pipe ? static_cast<items::SketchItem*>(PipeBetween(view, {2, 0.5F, 0}, {1, 0.5F, 0}))
                   : ItemOf<SketchPipingNode>(view.NodeAt({1, 0.5F, 0}));
        ASSERT_NE(item, nullptr);
        const std::size_t nodes = view.Routes().Nodes().size();
        StillScreen screen;
        modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
        modifiers::SketchItemModifier* handle =
            HandleAlong(drawer, *item, items::SketchEditMode::Move, c.Direction);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->sceneObject().name().rfind(
                      c.Pipe ? "SketchRoutingSectionPositioner" : "SketchRoutingNodePositioner", 0),
                  0U);
        const Vector3 at = handle->transform().position();
        const Vector3 to = (c.Pipe ? at : item->transform().position()) + c.Direction * c.Pull;
        using modifiers::PointerButton;
        handle->OnBeginDrag({{at.x, at.z}, PointerButton::Left});
        handle->OnDrag({{to.x, to.z}, PointerButton::Left});
        screen.Queue.Run();
        handle->OnEndDrag({{to.x, to.z}, PointerButton::Left});
        screen.Queue.Run();
        auto* target = dynamic_cast<RoutingModificationBehaviour*>(item->Target.get());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->SuccessTransformation, c.Kept);
        EXPECT_EQ(screen.Recorded, c.Kept ? 1 : 0) << "an undo step only for a drop the route kept";
        EXPECT_NE(view.NodeAt(c.Lands), nullptr);
        if (!c.Kept) {
            EXPECT_EQ(view.Routes().Nodes().size(), nodes) << "the refused drop changed nothing";
        }
        EXPECT_EQ(screen.Restored, std::vector<items::SketchItem*>{item}) << "the item's handles again";
        ExpectItemsFollowTheRoute(view);
    }
}

// A node's move handle gives the handles back to what was selected when its drag began.
TEST(SketchRoutingSystemTest, AMovedNodeGivesTheHandlesBackToTheSelection) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({1, 1, 0}));
    auto* pipe = PipeBetween(view, {0, 1, 0}, {1, 1, 0});
    ASSERT_NE(end, nullptr);
    StillScreen screen;
    screen.Selected = pipe;
    modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
    modifiers::SketchItemModifier* handle =
        HandleAlong(drawer, *end, items::SketchEditMode::Move, {-1, 0, 0});
    ASSERT_NE(handle, nullptr);
    const Vector3 at = handle->transform().position();
    using modifiers::PointerButton;
    handle->OnBeginDrag({{at.x, at.z}, PointerButton::Left});
    handle->OnDrag({{at.x - 0.3F, at.z}, PointerButton::Left});
    screen.Queue.Run();
    handle->OnEndDrag({{at.x - 0.3F, at.z}, PointerButton::Left});
    screen.Queue.Run();
    EXPECT_EQ(screen.Restored, std::vector<items::SketchItem*>{pipe});
}

// An item of another discipline's route, and an item of no route.
class OtherRoutingItem final : public items::SketchItem {
public:
    bool RoutingElement() const override { return true; }
};
class PlainItem final : public items::SketchItem {};

// While a routing node's or section's move handle is dragged, the snap cursor never shows over the item
// itself or over an element that has a preview; over any other element of a route it shows even near the
// handle; over anything else only away from the handle.
TEST(SketchRoutingSystemTest, RoutingMoveHandlesSnapToOtherRouteElementsEvenNearTheHandle) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    Apply(view, {Step::NewPipe, {3, 0, 0}, kUp});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({1, 1, 0}));
    auto* pipe = PipeBetween(view, {0, 1, 0}, {1, 1, 0});
    auto* other = ItemOf<SketchPipingNode>(view.NodeAt({3, 1, 0}));
    auto* otherPipe = PipeBetween(view, {3, 0, 0}, {3, 1, 0});
    ASSERT_TRUE(end != nullptr && pipe != nullptr && other != nullptr && otherPipe != nullptr);
    auto* foreign = view.view->ownerScene().CreateObject("duct", view.view)->AddComponent<OtherRoutingItem>();
    auto* box = view.view->ownerScene().CreateObject("box", view.view)->AddComponent<PlainItem>();

    enum Hover { Nothing, Itself, OtherNode, OtherPipe, Foreign, Box, Previewed };
    struct Case {
        const char* Name;
        bool Pipe;
        Hover Hovered;
        bool Near;
        bool Snaps;
    };
    const Case cases[] = {
        {"node: nothing, near", false, Nothing, true, false},
        {"node: nothing, away", false, Nothing, false, true},
        {"node: itself, away", false, Itself, false, false},
        {"node: another node, near", false, OtherNode, true, true},
        {"node: another pipe, near", false, OtherPipe, true, true},
        {"node: another discipline's element, near", false, Foreign, true, true},
        {"node: a box, near", false, Box, true, false},
        {"node: a box, away", false, Box, false, true},
        {"node: an element with a preview, away", false, Previewed, false, false},
        {"pipe: another pipe, near", true, OtherPipe, true, true},
        {"pipe: itself, away", true, Itself, false, false},
        {"pipe: an element with a preview, near", true, Previewed, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        items::SketchItem* item = c.Pipe ? static_cast<items::SketchItem*>(pipe) : end;
        StillScreen screen;
        modifiers::SketchItemHandleDrawer drawer(*view.view, view.RenderServices(), screen);
        modifiers::SketchItemModifier* handle = HandleAlong(drawer, *item, items::SketchEditMode::Move,
                                                            c.Pipe ? Vector3(0, 0, 1) : Vector3(-1, 0, 0));
        ASSERT_NE(handle, nullptr);
        // Near: the pointer on the handle's point on the screen; away: far from it.
        const Vector3 onScreen = handle->transform().position() * 200.0F;
        const math::types::Vector2 pointer =
            c.Near ? math::types::Vector2{onScreen.x, onScreen.y} : math::types::Vector2{-500, -500};
        handle->OnBeginDrag({pointer, modifiers::PointerButton::Left});
        ASSERT_TRUE(handle->IsDragging());
        const std::map<Hover, items::SketchItem*> hovered = {
            {Nothing, nullptr}, {Itself, item}, {OtherNode, other}, {OtherPipe, otherPipe},
            {Foreign, foreign}, {Box, box},     {Previewed, other},
        };
        if (c.Hovered == Previewed) {
            view.Piping().PreviewMoveNode(
                view.Piping().Validator().EvaluateMoveNode(other->Data(), {0, 0, 1}));
            ASSERT_TRUE(other->HasPreview());
        }
        EXPECT_EQ(handle->CanSnapping(hovered.at(c.Hovered)), c.Snaps);
        view.Piping().ResetPreview();
        handle->CancelDragging();
    }
}

TEST(SketchRoutingSystemTest, AHandleClearsTheItemsBox) {
    const math::types::Bounds box({0, 0, 0}, {2, 2, 2});
    struct Case {
        const char* Name;
        Vector3 Offset;
        Vector3 Direction;
        bool Reverse;
        float Expected;
    };
    const Case cases[] = {
        {"from inside, the face ahead", {0.25F, 0, 0}, {1, 0, 0}, false, 0.75F},
        {"from outside with the box ahead, the far face", {-3, 0, 0}, {1, 0, 0}, false, 4.0F},
        {"with reverse, the near face", {-3, 0, 0}, {1, 0, 0}, true, 2.0F},
        {"with the box behind, negative", {3, 0, 0}, {1, 0, 0}, false, -2.0F},
        {"beside the box, nothing", {0, 3, 0}, {1, 0, 0}, false, 0.0F},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CalculateHandleOffset(box, c.Reverse, c.Offset, c.Direction), c.Expected, 2e-3F)
            << c.Name;
    }
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
