// Drags on a route as a user makes them: a pipe turned about its elbow with Ctrl hiding the guides, end
// nodes following the pointer, nodes, fittings and pipes snapping onto surfaces, a dragged elbow's
// preview in the properties, refused moves recording no undo step, and move handles' snapping.

#include "sketches/sketchrouting/SketchRoutingSystemTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using namespace routing_system_test;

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
        const auto* behaviour =
            dynamic_cast<const items::SketchRoutingHandleBehaviour*>(section.HandleBehaviour());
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
    EXPECT_EQ(boxColour(*drawer.Handles()[1]),
              modifiers::SketchItemHandleDrawer::LookColour(*drawer.Handles()[1]));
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
