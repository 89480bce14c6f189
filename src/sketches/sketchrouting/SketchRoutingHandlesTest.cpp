// The handles of a route's elements: elbows' and valves' handles, drags previewed and applied, drags
// that join another pipe's end, the handles each element lists per edit mode, extrude handles that grow a
// pipe to the pointer, and the handles' directions, axes, snapping and angles.

#include "sketches/sketchrouting/SketchRoutingSystemTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using namespace routing_system_test;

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
        kinds.emplace_back(handle->Direction(),
                           dynamic_cast<modifiers::SketchRoutingNodeExtruder*>(handle) != nullptr);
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
        const auto* behaviour =
            dynamic_cast<const items::SketchRoutingHandleBehaviour*>(item.HandleBehaviour());
        if (behaviour == nullptr) {
            return std::string("no routing behaviour");
        }
        std::string text;
        for (const auto& handler : behaviour->GetHandlers(mode)) {
            const items::SketchItem* handled = handler->Item != nullptr ? handler->Item : &item;
            EXPECT_EQ(handler->Target, handled->Target) << "each handle drives its own item's target";
            const char* who =
                handled == end ? "end" : (handled == foot ? "foot" : (handled == arm ? "arm" : "?"));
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
        {arm, M::Move,
         "(0, 1, 0) move" + atArm + "(0, 0, 1) move" + atArm + "(0, -1, 0) move" + atArm + "(0, 0, -1) move" +
             atArm},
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
    drawer.CreateHandles(*arm, M::Scale,
                         std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(arm->Target));
    ASSERT_EQ(drawer.Handles().size(), 5U);
    int extruders = 0;
    for (auto* handle : drawer.Handles()) {
        EXPECT_EQ(handle->Item(), end);
        extruders += dynamic_cast<modifiers::SketchRoutingNodeExtruder*>(handle) != nullptr ? 1 : 0;
        EXPECT_EQ(handle->Mode, dynamic_cast<modifiers::SketchRoutingNodeExtruder*>(handle) != nullptr
                                    ? M::Scale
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
modifiers::SketchItemModifier* ScaleHandleAlong(modifiers::SketchItemHandleDrawer& drawer,
                                                SketchPipingNode& node, const Vector3& direction) {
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
        drawer.CreateHandles(item, mode,
                             std::dynamic_pointer_cast<modifiers::SketchModifierTarget>(item.Target));
        drawer.RepositionHandles(item);
        int pointing = 0;
        for (auto* handle : drawer.Handles()) {
            // Sized to the screen and turned, the handle's box stays centred on the handle's point, where
            // a click picks it.
            for (auto* collider : handle->GetComponentsInChildren<engine::BoxCollider>(true)) {
                EXPECT_TRUE(routing::ApproximatelyEqual(collider->bounds().center,
                                                        handle->transform().position(), 1e-4F));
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
            const Vector3 own =
                math::types::Quaternion::Inverse(item.transform().rotation()) * handle->Direction();
            EXPECT_TRUE(
                routing::ApproximatelyEqual(handle->LookDirection().value_or(Vector3::zero), own, 1e-4F));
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
        {"nothing", nullptr, false},           {"the end itself", end, false},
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

}  // namespace
}  // namespace qzr::sketches::sketchrouting
