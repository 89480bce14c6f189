// The routing system of a sketch view: routes become items that follow every edit, pipes join runs and
// leave surfaces along their dominant axis, previews ghost what they touch, snapshots rebuild routes,
// valves take their pipe's place, and the create cursor and the node handles follow the route.

#include "sketches/sketchrouting/SketchRoutingSystemTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using namespace routing_system_test;

// Each case replays its steps on a view of its own and then compares the route with expected
// counts. Steps find their node by position, so a step's point must be where earlier steps left a
// node. In "three bends" the node at (0, 1, 0) extruded by (2, 0, 0) gives (2, 1, 0), the point
// the next step names.
TEST(SketchRoutingSystemTest, RoutesBecomeItemsThatFollowEveryEdit) {
    // Nodes and Sections are totals for the whole route after the last step, and Types splits the
    // same nodes by kind, so its counts have to add up to Nodes.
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
        // A fatal assertion inside Apply returns from Apply alone: the remaining steps and the
        // counts below still run, so the first failure reported under a case name is the one to
        // read.
        for (const Step& step : c.Steps) {
            Apply(view, step);
        }
        EXPECT_EQ(view.Routes().Nodes().size(), c.Nodes);
        EXPECT_EQ(view.Routes().Sections().size(), c.Sections);
        // Indexing the map creates an entry for a kind when it is first met. The comparison with
        // the expected map therefore also fails when the route holds a node of a kind the case
        // does not list.
        std::map<PipingNodeType, int> types;
        for (const auto& node : view.Routes().Nodes()) {
            ++types[view.Piping().GetNodeProperties(node.get())->Type()];
        }
        EXPECT_EQ(types, c.Types);
        // Counts alone could match on a broken route, so the route's own integrity is checked
        // first and then the view items are compared with it node by node and section by section.
        EXPECT_TRUE(view.Piping().PipingValidator().CheckIntegrity(true).IsValid());
        ExpectItemsFollowTheRoute(view);
    }
}

// A pipe dropped onto another run joins that run in the routing model and its item follows into the run's
// container; what is no pipe or fitting of the run's system is passed over.
TEST(SketchRoutingSystemTest, APipeAddedToAnotherRunJoinsItAndItsItemFollows) {
    RoutingView view;
    // The two vertical pipes stand 10 m apart and share no node, which is what gives two groups.
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::NewPipe, {10, 0, 0}, kUp});
    auto& routes = view.Routes();
    ASSERT_EQ(routes.Groups().size(), 2U);
    // The shared pointer is a copy, so the group stays alive while the runs are changed and its
    // address can still be compared afterwards.
    const std::shared_ptr<routing::RoutingGroup> kept = routes.Groups().front();
    auto* run = ItemOf<SketchPipingGroup>(kept.get());
    ASSERT_NE(run, nullptr);
    // The pipe to move is found by its group rather than by its place in the item list. With one
    // pipe in each run, exactly one item is outside the kept group.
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
    // Both pipes must now name the kept group: the one that was there and the one that moved. The
    // check after the loop also wants as many run items as the model has groups, so no run item
    // may outlive its group.
    for (const auto& section : routes.Sections()) {
        EXPECT_EQ(section->Group(), kept.get());
    }
    ExpectItemsFollowTheRoute(view);
}

// First the axis choice is checked on its own, then through the node factory, where the same rule
// decides which way a new pipe points.
TEST(SketchRoutingSystemTest, ANewPipeLeavesTheSurfaceAlongItsDominantAxis) {
    struct Case {
        Vector3 Normal;
        Vector3 Axis;
    };
    // The axis takes the sign of the component that chose it: -0.9 along x gives (-1, 0, 0). In
    // the second case x and y tie at 0.7, and the expected axis is z although z is the smallest,
    // so a tie is not settled in favour of either larger component.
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
    // The y component 0.9 dominates, so the pipe points straight up and the small x and z parts of
    // the normal are dropped. Its Direction carries the length as well, which is why
    // InitialPipeLength is expected in y and not 1 as for a unit vector.
    auto* item =
        dynamic_cast<SketchPipingSection*>(view.NodeFactory().CreateNewPipe({3, 0, 0}, {0.2F, 0.9F, 0.1F}));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(routing::ApproximatelyEqual(item->Data()->Direction(), {0, InitialPipeLength, 0}, 1e-6F));
    // The drawn colour is the model's: the file keeps it.
    auto* pipe = item->Section();
    ASSERT_TRUE(pipe->Color.has_value());
    EXPECT_EQ(*pipe->Color, item->GetColor());
}

// The route is an upright pipe from (0, 0, 0) to (0, 1, 0) and a level one on to (1, 1, 0). Two
// previews are shown one after the other and dropped with a single reset, which has to undo the
// colours of both.
TEST(SketchRoutingSystemTest, APreviewGhostsWhatItTouchesAndEveryColourComesBack) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto& system = view.Piping();
    auto* end = view.NodeAt({1, 1, 0});
    // An end node has a single section, so the first linked one is the level pipe.
    auto* pipe = ItemOf<SketchPipingSection>(view.Routes().GetLinked(end).front());
    // Colour and item count are read before the edit begins, as the preview changes both and the
    // end of the test compares against them.
    const auto colourBefore = pipe->GetColor();
    const std::size_t before = view.controller->Items().size();

    // Moving the end node: its pipe is ghosted, the preview pipe shows at full opacity.
    system.BeginEdit();
    system.PreviewMoveNode(system.Validator().EvaluateMoveNode(end, {0, 0, 1}));
    EXPECT_NEAR(pipe->GetColor().a, SketchRoutingSystem::kTouchedOpacity, 1e-4F);
    auto previews = view.ItemsOf<SketchPipingSection>();
    // The preview pipe is of the same item type as the real ones, so it can be told apart just by
    // its preview flag.
    const auto preview =
        std::find_if(previews.begin(), previews.end(), [](auto* i) { return i->IsPreviewItem(); });
    ASSERT_NE(preview, previews.end());
    EXPECT_NEAR((*preview)->GetColor().a, SketchRoutingSystem::kPreviewOpacity, 1e-4F);

    // Extruding back into the pipe it came from is blocked: that pipe turns red.
    auto* elbow = view.NodeAt({0, 1, 0});
    auto* down = ItemOf<SketchPipingSection>(
        view.Routes().Find(view.NodeAt({0, 0, 0}), elbow, routing::SectionCompareMode::IgnoreDirection));
    // From (0, 1, 0) this reaches (0, 0.5, 0), halfway down the existing upright pipe. The
    // evaluation carries errors and is still handed to the preview, since showing the blocking
    // pipe depends on it.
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
    // Equal colours could hide an item still registered as highlighted, so the system's own
    // bookkeeping has to be empty too.
    EXPECT_EQ(system.HighlightedCount(), 0U);
    EXPECT_FALSE(system.Preview().IsActive());
}

TEST(SketchRoutingSystemTest, ASnapshotRebuildsTheWholeRouteAndClearEmptiesIt) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1.5F, 0, 0}});
    Apply(view, {Step::Extrude, {1.5F, 1, 0}, {0, 0, -2}});
    auto& system = view.Piping();
    // The snapshot is taken before Clear and is the sole source of the route afterwards. The HVAC
    // and tray systems are empty here, so the facade returns one snapshot and not three.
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
    // The call above returned null and yet loaded the route: a null result for a system record is
    // no sign of failure. Four nodes are the start and the three points reached by the new pipe
    // and the two extrusions.
    EXPECT_EQ(view.Routes().Nodes().size(), 4U);
    for (const Vector3& at :
         {Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{1.5F, 1, 0}, Vector3{1.5F, 1, -2}}) {
        EXPECT_NE(view.NodeAt(at), nullptr);
    }
    ExpectItemsFollowTheRoute(view);
    // Writing the rebuilt route again must give the same data as before, so anything lost or
    // reordered by loading shows up here even if the nodes are in the right places.
    EXPECT_EQ(system.GetSnapshot()->RoutingData, snapshot->RoutingData);
}

TEST(SketchRoutingSystemTest, AValveOnAPipeTakesItsPlaceDiameterAndColour) {
    RoutingView view;
    auto* pipe = dynamic_cast<SketchPipingSection*>(view.NodeFactory().CreateNewPipe({0, 0, 0}, {1, 0, 0}));
    ASSERT_NE(pipe, nullptr);
    // The colour is copied before the valve is placed, because splitting the pipe may leave the
    // pipe item and its section no longer usable.
    const auto colour = *pipe->Section()->Color;
    auto* item = dynamic_cast<SketchPipingNode*>(
        view.NodeFactory().CreateNodeOnSection(items::SketchItemType::BallValve, {0.3F, 0.2F, 0}, *pipe));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Type, items::SketchItemType::Valve) << "a ball valve is a valve item";
    auto* valve = item->Node();
    // The click at (0.3, 0.2, 0) is off the pipe. The valve lands on the axis at (0.3, 0, 0), so
    // the y offset is dropped and x is kept.
    EXPECT_TRUE(routing::ApproximatelyEqual(valve->Position(), {0.3F, 0, 0}, 1e-5F));
    EXPECT_NEAR(valve->Diameter(), piping::testing::kLarge, 1e-6F);
    EXPECT_EQ(valve->Color, colour);
    // The cast to a reference throws std::bad_cast if the node's properties are of another kind,
    // which fails the test without a null check.
    EXPECT_EQ(dynamic_cast<piping::ValveNodeProperties&>(valve->Properties()).ValveType,
              piping::EValveType::Ball);
    const auto sections = view.Routes().GetLinked(valve);
    ASSERT_EQ(sections.size(), 2U);
    std::vector<float> lengths{sections[0]->Direction().magnitude(), sections[1]->Direction().magnitude()};
    // Sorting makes the check independent of the order in which the linked sections come. The 1 m
    // pipe cut at 0.3 leaves 0.3 m and 0.7 m.
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths[0], 0.3F, 1e-5F);
    EXPECT_NEAR(lengths[1], 0.7F, 1e-5F);

    // On an end of the pipe there is no room: nothing is made, nothing stays.
    const std::size_t nodes = view.Routes().Nodes().size();
    const std::size_t items = view.controller->Items().size();
    // The point x = -1 lies beyond the lower end of both halves, so it does not matter which of
    // them sections[0] is. Model nodes and view items are counted separately, as a refused fitting
    // could leave something behind in either.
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
    // A plain node can start a pipe, so it needs nothing under the cursor, while a valve needs a
    // pipe to split. Over an existing node neither a plain node nor a flange can be made.
    const Case cases[] = {
        {T::PipingNode, nullptr, true}, {T::PipingNode, pipe, true}, {T::PipingNode, end, false},
        {T::Valve, nullptr, false},     {T::Valve, pipe, true},      {T::Flange, end, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.NodeFactory().CanCreate(c.Type, c.Hovered), c.Can) << items::ToString(c.Type);
    }
    // A create click of a plain node over empty space starts a pipe, over a pipe splits it.
    view.hovered = nullptr;
    // Counting starts from the one pipe made above: the plain node adds a second, and the flange
    // at x = 0.5 cuts the hovered one, giving three.
    ASSERT_NE(view.registry.CreateSketchItemFromMenu(T::PipingNode, {0, 2, 0}), nullptr);
    EXPECT_EQ(view.Routes().Sections().size(), 2U);
    view.hovered = pipe;
    ASSERT_NE(view.registry.CreateSketchItemFromMenu(T::Flange, {0.5F, 0, 0}), nullptr);
    EXPECT_EQ(view.Routes().Sections().size(), 3U);
    // Three creations have happened but two are recorded: the pipe made directly through the node
    // factory adds no undo step, the two made from the menu do.
    EXPECT_EQ(view.recorded.size(), 2U) << "each creation is one undo step of the system";
    EXPECT_THROW(view.registry.CreateSketchItemFromMenu(T::PipingSection, {0, 0, 0}),
                 base::NotImplementedError);
}

// A fitting over a plant model pipe: the create cursor shows when the converter takes the object under the
// cursor, and the click converts it first and puts the fitting into the new pipe; a plain node over it
// starts a new pipe and converts nothing.
TEST(SketchRoutingSystemTest, AFittingOverAModelPipeThatTheConverterTakesConvertsItFirst) {
    RoutingView view;
    using T = items::SketchItemType;
    const ElementIdentifier modelPipe(7, model::elements::ElementSource::ThreeD);
    const ElementIdentifier modelTank(8, model::elements::ElementSource::ThreeD);
    ElementIdentifier underCursor = modelPipe;
    std::vector<ElementIdentifier> converted;
    // The three callbacks tell what is under the cursor, whether it can be converted, and convert
    // it. They capture by reference, so assigning underCursor later changes what the factories see
    // without registering again.
    RegisterRoutingFactories(
        view.registry, view.facade,
        ModelPipeConversion{[&] { return underCursor; },
                            [&](const ElementIdentifier& object) { return object == modelPipe; },
                            [&](const ElementIdentifier& object) -> items::SketchItem* {
                                // The log is what shows how often, and for which object, a
                                // conversion really ran.
                                converted.push_back(object);
                                // The model pipe as a sketch pipe from (0, 0, 0) along x.
                                return view.NodeFactory().CreateNewPipe({0, 0, 0}, {1, 0, 0});
                            }});
    struct Case {
        T Type;
        ElementIdentifier UnderCursor;
        bool Can;
    };
    // A valve is refused both over an object the converter does not take and over an empty
    // identifier. A plain node is allowed over the tank because it needs no pipe to sit on.
    for (const Case& c :
         {Case{T::Valve, modelPipe, true}, Case{T::Flange, modelPipe, true}, Case{T::Valve, modelTank, false},
          Case{T::Valve, ElementIdentifier(), false}, Case{T::PipingNode, modelTank, true}}) {
        underCursor = c.UnderCursor;
        EXPECT_EQ(view.NodeFactory().CanCreate(c.Type, nullptr), c.Can) << items::ToString(c.Type);
    }
    EXPECT_TRUE(converted.empty()) << "asking converts nothing";

    underCursor = modelTank;
    EXPECT_EQ(view.registry.CreateSketchItemFromMenu(T::Valve, {0.5F, 0, 0}), nullptr);
    EXPECT_TRUE(converted.empty());
    underCursor = modelPipe;
    // The click is 0.05 off the axis of the pipe that the conversion makes, so the valve is
    // expected at (0.3, 0, 0), between two sections.
    items::SketchItem* valve = view.registry.CreateSketchItemFromMenu(T::Valve, {0.3F, 0.05F, 0});
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->Type, T::Valve);
    EXPECT_EQ(converted, std::vector<ElementIdentifier>{modelPipe});
    ASSERT_EQ(view.Routes().Sections().size(), 2U) << "the converted pipe is split at the valve";
    EXPECT_NE(view.NodeAt({0.3F, 0, 0}), nullptr) << "where the click was, on the pipe's axis";
    // A plain node over the model pipe starts a pipe of its own.
    ASSERT_NE(view.registry.CreateSketchItemFromMenu(T::PipingNode, {0, 3, 0}), nullptr);
    EXPECT_EQ(converted.size(), 1U);
    EXPECT_EQ(view.Routes().Sections().size(), 3U);
}

TEST(SketchRoutingSystemTest, NodeHandlesGoWhereTheValidatorLetsTheNodeGo) {
    RoutingView view;
    Apply(view, {Step::NewPipe, {0, 0, 0}, kUp});
    Apply(view, {Step::Extrude, {0, 1, 0}, {1, 0, 0}});
    auto* end = ItemOf<SketchPipingNode>(view.NodeAt({1, 1, 0}));
    auto* elbow = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    auto& system = view.Piping();
    // The lambda compares the handle with the validator's answer for each default direction and
    // returns how many handles are wanted. It reads the preview state on each call, so the same
    // lambda serves before and during a preview. It has to use EXPECT, since a fatal assertion
    // cannot return from a function that returns a value.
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
    // The elbow's pipes leave downwards and along +x, so the directions that continue them in line
    // are +y and -x.
    EXPECT_EQ(extrudeDirections(*elbow), 2);
    // While a preview shows, no handle.
    view.Piping().PreviewMoveNode(view.Piping().Validator().EvaluateMoveNode(end->Data(), {0, 0, 1}));
    // The node itself has not moved, so it is the active preview alone that takes the four handles
    // away.
    EXPECT_EQ(extrudeDirections(*end), 0);
    view.Piping().ResetPreview();
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
