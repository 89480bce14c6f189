/*
 * Lays out duct and tray runs in a test view and compares what the sketch then holds with the
 * expected sizes, shapes, handles, property texts and snapshots. Route does the layout: a node
 * factory makes the first run, the system's container extrudes it delta by delta, and the node at
 * the first run's far end comes back as the one to examine. From that node a test reaches its
 * sketch item, and ShapeOf reads the shape definition of the item's render objects. Cases that lay
 * out a route each get their own view, so nodes of one case cannot be found by the next. The
 * expected numbers rest on the default profiles, because no test sets one.
 */
#include "sketches/sketchrouting/SketchDuctSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using items::SketchItemType;
using math::types::Vector3;
using testing::RoutingView;

// In scene axes y is up, so a run along this axis is a vertical one.
constexpr Vector3 kUp{0, 1, 0};

// A run started at the origin along the axis, then extruded from its far end by each delta in turn; the
// node at the first run's far end.
routing::RoutingNode* Route(RoutingView& view, SketchItemType nodeType, SketchDuctSystem& system,
                            const std::vector<Vector3>& deltas, const Vector3& axis = kUp) {
    // The registry hands out the factory by its base type and the cast is unchecked, so nodeType
    // must be HvacNode or CablewaysNode and must match the discipline of the system passed in.
    auto& factory = static_cast<DuctItemFactory&>(view.registry.GetFactory(nodeType));
    // A new run is 1 m long, which is why the axis must be a unit vector along a scene axis: only
    // then does the far end lie at the axis itself, the position the code below starts from. The
    // check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_NE(factory.CreateNewRun(nodeType, Vector3(), axis), nullptr);
    Vector3 end = axis;
    for (const Vector3& delta : deltas) {
        routing::RoutingNode* node = view.NodeAt(end);
        // Runs of different systems may share a position, as the tray and duct runs of the last
        // test do at the origin, so a match in this system's own container replaces whatever the
        // view found.
        for (const auto& candidate : system.Container().Nodes()) {
            if (routing::ApproximatelyEqual(candidate->Position(), end, 0.001F)) {
                node = candidate.get();
            }
        }
        // ExtrudeNode hands back a change set, which goes to the system before the next delta
        // looks for the node it starts from.
        const auto changes = system.Container().ExtrudeNode(node, delta);
        EXPECT_TRUE(changes.IsValid());
        system.ApplyChanges(changes, false);
        // With the up axis and a delta of (2, 0, 0) the end goes from (0, 1, 0) to (2, 1, 0).
        end = end + delta;
    }
    // Looks for the first run's end and not the last one: without deltas it is a free end, with
    // one delta it is the joint of two sections, so the same lookup serves both kinds of case.
    for (const auto& candidate : system.Container().Nodes()) {
        if (routing::ApproximatelyEqual(candidate->Position(), axis, 0.001F)) {
            return candidate.get();
        }
    }
    return nullptr;
}

// Gives null for a null render object as well as for a shape of another type, so one null check in
// the caller covers both. The pointer is borrowed from the render object.
template <typename Shape>
const Shape* ShapeOf(const items::RenderInformation* info) {
    return info != nullptr ? dynamic_cast<const Shape*>(info->shapeDefinition().get()) : nullptr;
}

TEST(SketchHvacSystemTest, DuctNodesAreBoxesThatCloseTheirCorners) {
    struct Case {
        std::string Name;
        std::vector<Vector3> Deltas;
        Vector3 TopNodeBox;
    };
    // The profile is 0.3 (Size1) by 0.2 (Size2); the box is length, Size2, Size1.
    const std::vector<Case> cases = {
        {"a duct end is a thin plate", {}, {0.001F, 0.2F, 0.3F}},
        {"a straight joint is as long as the larger size", {kUp}, {0.3F, 0.2F, 0.3F}},
        {"a corner where the first duct runs along the other's up axis", {{1, 0, 0}}, {0.2F, 0.2F, 0.3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RoutingView view;
        SketchHvacSystem& hvac = view.facade.Hvac();
        routing::RoutingNode* top = Route(view, SketchItemType::HvacNode, hvac, c.Deltas);
        ASSERT_NE(top, nullptr);
        auto* item = ItemOf<SketchHvacNode>(top);
        ASSERT_NE(item, nullptr);
        math::types::Quaternion rotation;
        // The box is checked twice, as CalculateNode computes it and then as the length of the
        // solid the item really draws, so a refresh that fails to pass the size on is noticed too.
        const Vector3 size = hvac.CalculateNode(top, rotation);
        EXPECT_NEAR(size.x, c.TopNodeBox.x, 1e-5);
        EXPECT_NEAR(size.y, c.TopNodeBox.y, 1e-5);
        EXPECT_NEAR(size.z, c.TopNodeBox.z, 1e-5);
        const auto* box = ShapeOf<math::BoxShapeDefinition>(item->Solid());
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->Length1, c.TopNodeBox.x, 1e-5);
        EXPECT_EQ(item->sceneObject().name(), "HvacNode (" + std::to_string(top->DebugId()) + ")");
    }
    RoutingView view;
    math::types::Quaternion rotation;
    // A null node is accepted and gives a box of the larger profile size: y is 0.3 here, where the
    // boxes of real nodes above have 0.2.
    const Vector3 cube = view.facade.Hvac().CalculateNode(nullptr, rotation);
    EXPECT_NEAR(cube.x, 0.3F, 1e-6);
    EXPECT_NEAR(cube.y, 0.3F, 1e-6);
}

TEST(SketchHvacSystemTest, ADuctIsABoxOfTheProfileAlongItsSectionAndItsSnapshotRebuildsIt) {
    RoutingView view;
    SketchHvacSystem& hvac = view.facade.Hvac();
    // Goes from the origin to (0, 1, 0) and on to (2, 1, 0), which makes ducts of 1 m and 2 m and
    // three nodes, the counts expected again after the reload.
    Route(view, SketchItemType::HvacNode, hvac, {{2, 0, 0}});
    std::vector<SketchHvacSection*> ducts = view.ItemsOf<SketchHvacSection>();
    ASSERT_EQ(ducts.size(), 2U);
    for (SketchHvacSection* duct : ducts) {
        const auto* box = ShapeOf<math::BoxShapeDefinition>(duct->Solid());
        ASSERT_NE(box, nullptr);
        // Each box is measured against its own section, so the order in which the view lists the
        // ducts does not matter.
        EXPECT_NEAR(box->Length1, duct->Data()->Direction().magnitude(), 1e-5);
        EXPECT_NEAR(box->Length2, 0.2, 1e-6);
        EXPECT_NEAR(box->Length3, 0.3, 1e-6);
    }
    // The properties view reads the duct's length and the system's cross-section, none of them editable.
    const auto value = [](properties::SketchProperties& set, const char* key) {
        // An absent attribute passes the read-only check and reads as "(none)", so it is the
        // comparison of the text that fails.
        auto* attribute = set.Attributes().Find(key);
        EXPECT_TRUE(attribute == nullptr || attribute->Definition().ReadOnly) << key;
        return attribute != nullptr ? attribute->Value().value_or("") : "(none)";
    };
    auto* set = ducts.front()->GetComponent<SketchHvacSectionProprties>();
    ASSERT_NE(set, nullptr);
    // The properties give the profile as Size1, then Size2 (0.30, 0.20), the reverse of the order
    // in which the box takes them (0.2, 0.3).
    EXPECT_EQ(value(*set, "Cross Section Type"), "Rectangle");
    EXPECT_EQ(value(*set, "Cross Section X"), "0.30");
    EXPECT_EQ(value(*set, "Cross Section Y"), "0.20");
    EXPECT_EQ(value(*set, "Length"),
              properties::SketchPropertyUtils::Format(ducts.front()->Data()->Direction().magnitude()));
    // Only the duct system has been routed, and a system without a route adds no snapshot, hence
    // one entry.
    const auto snapshots = view.facade.GetSnapshots();
    ASSERT_EQ(snapshots.size(), 1U);
    EXPECT_EQ(snapshots[0]->Type, SketchItemType::HvacSystem);
    // The snapshot has to be taken before this call; clearing first proves that the ducts counted
    // below come from the snapshot and not from the earlier layout.
    hvac.Clear();
    EXPECT_TRUE(view.ItemsOf<SketchHvacSection>().empty());
    EXPECT_EQ(view.facade.LoadSnapshot(*snapshots[0]), std::nullopt);
    EXPECT_EQ(view.ItemsOf<SketchHvacSection>().size(), 2U);
    EXPECT_EQ(view.ItemsOf<SketchHvacNode>().size(), 3U);
}

TEST(SketchCablewaysSystemTest, TrayNodesAreEndPlatesOrBendsOfTheirDirection) {
    struct Case {
        std::string Name;
        std::vector<Vector3> Deltas;
        bool Bend;
        // The radii of the floor and of the first wall.
        double FloorRadius = 0.0;
        double WallRadius = 0.0;
        // Where the floor starts along the tray: a right or vertical bend one radius back, a left one at
        // the node.
        double FloorX = 0.0;
    };
    // These repeat the default tray's width, depth and wall thickness and must change together
    // with that default.
    const double w = 0.3;
    const double d = 0.07;
    const double t = 0.005;
    // A turn to the side scales with the width, 1.5 * 0.3 = 0.45, and keeps the floor on that
    // radius. The first wall lies inside it by half the distance between the walls' middles: 0.45
    // - 0.295 / 2 = 0.3025.
    const double horizontal = 1.5 * w;
    // A turn up or down scales with the depth, 1.5 * 0.07 = 0.105, and here the walls keep that
    // radius while the floor is shifted by (d - t) / 2 = 0.0325. Turning up puts the floor on the
    // outside of the curve, at 0.1375; turning down puts it on the inside, at 0.0725.
    const double vertical = 1.5 * d;
    // A run along x, turned at its end.
    const std::vector<Case> cases = {
        {"a run's end", {}, false},
        {"two trays in line make a right bend",
         {{1, 0, 0}},
         true,
         horizontal,
         horizontal - (w - t) / 2,
         -horizontal},
        {"a right turn", {{0, 0, 1}}, true, horizontal, horizontal - (w - t) / 2, -horizontal},
        {"a left turn", {{0, 0, -1}}, true, horizontal, horizontal - (w - t) / 2, 0.0},
        {"up", {{0, 1, 0}}, true, vertical + (d - t) / 2, vertical, -vertical},
        {"down", {{0, -1, 0}}, true, vertical - (d - t) / 2, vertical, -vertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RoutingView view;
        SketchCablewaysSystem& trays = view.facade.Cableways();
        routing::RoutingNode* top =
            Route(view, SketchItemType::CablewaysNode, trays, c.Deltas, Vector3(1, 0, 0));
        ASSERT_NE(top, nullptr);
        auto* item = ItemOf<SketchCablewaysNode>(top);
        ASSERT_NE(item, nullptr);
        // End plate and bend exclude each other: exactly one of them is active on a node.
        EXPECT_EQ(item->EndPlate()->sceneObject().activeSelf(), !c.Bend);
        EXPECT_EQ(item->Floor()->sceneObject().activeSelf(), c.Bend);
        // The plate has its shape even while a bend hides it, so it is checked in every case,
        // whereas the torus shapes are checked only where the bend is shown.
        const auto* plate = ShapeOf<math::ExtrudedSolidShapeDefinition>(item->EndPlate());
        ASSERT_NE(plate, nullptr);
        EXPECT_NEAR(plate->Length, t, 1e-6);
        if (c.Bend) {
            const auto* floor = ShapeOf<math::RectangularTorusShapeDefinition>(item->Floor());
            ASSERT_NE(floor, nullptr);
            EXPECT_NEAR(floor->Radius, c.FloorRadius, 1e-5);
            EXPECT_NEAR(floor->Translation().X, c.FloorX, 1e-5);
            const auto* wall = ShapeOf<math::RectangularTorusShapeDefinition>(item->Wall1());
            ASSERT_NE(wall, nullptr);
            EXPECT_NEAR(wall->Radius, c.WallRadius, 1e-5);
        }
    }
}

// A tray's handles as the route allows them, "direction item @centre": a free end moves along its tray and
// grows every way but back into it; a tray moves across itself at its middle and, in scale mode, shows its
// free end's handles (lengthening it, growing across it) for that node; the bend's handles are its own.
TEST(SketchCablewaysSystemTest, TrayHandlesAreTheEditsTheRouteAllows) {
    RoutingView view;
    SketchCablewaysSystem& trays = view.facade.Cableways();
    // An L in the floor plane: from the origin to (1, 0, 0), where it bends, and on to the free
    // end at (1, 0, 1).
    ASSERT_NE(Route(view, SketchItemType::CablewaysNode, trays, {{0, 0, 1}}, Vector3(1, 0, 0)), nullptr);
    const auto nodeItem = [&](const Vector3& at) -> items::SketchItem* {
        for (const auto& node : trays.Container().Nodes()) {
            if (routing::ApproximatelyEqual(node->Position(), at, 0.001F)) {
                return ItemOf<SketchRoutingElementBase>(node.get());
            }
        }
        return nullptr;
    };
    items::SketchItem* end = nodeItem({1, 0, 1});
    items::SketchItem* bend = nodeItem({1, 0, 0});
    items::SketchItem* tray = nullptr;
    // Either end of the section may be the free one, so both are compared; only the second tray
    // touches (1, 0, 1).
    for (const auto& section : trays.Container().Sections()) {
        if (routing::ApproximatelyEqual(section->ToNode()->Position(), {1, 0, 1}, 0.001F) ||
            routing::ApproximatelyEqual(section->FromNode()->Position(), {1, 0, 1}, 0.001F)) {
            tray = ItemOf<SketchRoutingElementBase>(section.get());
        }
    }
    ASSERT_NE(end, nullptr);
    ASSERT_NE(tray, nullptr);
    using M = items::SketchEditMode;
    // Writes the handlers in the order the behaviour returns them, so the expected texts fix the
    // order as well as the content. It also demands that each handler has the mode asked for,
    // which rules it out for the tray's scale mode.
    const auto listed = [&](const items::SketchItem& item, M mode) {
        const auto* behaviour = dynamic_cast<const items::SketchRoutingHandleBehaviour*>(item.HandleBehaviour());
        std::string text;
        for (const auto& handler : behaviour->GetHandlers(mode)) {
            // A handler without an item of its own acts on the item that lists it.
            const items::SketchItem* handled = handler->Item != nullptr ? handler->Item : &item;
            EXPECT_EQ(handler->Mode, mode);
            EXPECT_EQ(handler->Target, handled->Target);
            text += handler->Direction.ToString("F0") + (handled == end ? " end" : (handled == tray ? " tray" : " ?")) +
                    " @" + handler->CenterPosition.ToString("F1") + "; ";
        }
        return text;
    };
    const std::string atEnd = " end @(1.0, 0.0, 1.0); ";
    // Halfway between the bend at (1, 0, 0) and the free end at (1, 0, 1).
    const std::string atTray = " tray @(1.0, 0.0, 0.5); ";
    struct Case {
        const items::SketchItem* Item;
        M Mode;
        std::string Handlers;
    };
    // The tray runs along z. The end therefore moves along z and scales in five directions,
    // without (0, 0, -1), which points back into the tray; the tray itself moves along x and y
    // only.
    const Case cases[] = {
        {end, M::Move, "(0, 0, 1)" + atEnd + "(0, 0, -1)" + atEnd},
        {end, M::Scale, "(1, 0, 0)" + atEnd + "(0, 1, 0)" + atEnd + "(0, 0, 1)" + atEnd + "(-1, 0, 0)" + atEnd +
                            "(0, -1, 0)" + atEnd},
        {end, M::Rotate, ""},
        {tray, M::Move, "(1, 0, 0)" + atTray + "(0, 1, 0)" + atTray + "(-1, 0, 0)" + atTray + "(0, -1, 0)" + atTray},
        {tray, M::Rotate, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(*c.Item, c.Mode), c.Handlers) << static_cast<int>(c.Mode);
    }
    // In scale mode the tray's end lengthens it (a move out of its end) or grows across it.
    const auto* behaviour = dynamic_cast<const items::SketchRoutingHandleBehaviour*>(tray->HandleBehaviour());
    // Read without the helper because the modes are mixed: the handle that lengthens the tray is
    // listed under Scale but carries Move, and the handlers belong to the end node's item, not to
    // the tray.
    std::string scale;
    for (const auto& handler : behaviour->GetHandlers(M::Scale)) {
        EXPECT_EQ(handler->Item, end);
        scale += handler->Direction.ToString("F0") + (handler->Mode == M::Move ? " move; " : " grow; ");
    }
    EXPECT_EQ(scale, "(0, 0, 1) move; (1, 0, 0) grow; (0, 1, 0) grow; (-1, 0, 0) grow; (0, -1, 0) grow; ");
    EXPECT_FALSE(bend->HandleBehaviour()->Rotatable()) << "trays never turn";
    EXPECT_EQ(end->HandleBehaviour()->PreferredEditMode(), M::Scale);
}

TEST(SketchCablewaysSystemTest, TheBendFollowsTheSideOfTheSecondTrayAndTheFirstTraysEnd) {
    struct Case {
        Vector3 Direction;
        bool ToNode;
        ElbowDirection Expected;
    };
    // ToNode mirrors the sideways turns, so (0, 0, 1) is right with true and left with false, but
    // not the vertical ones: (0, -1, 0) is down even with false. A direction straight ahead or
    // halfway between two axes falls back to right.
    const std::vector<Case> cases = {
        {{0, 0, 1}, true, ElbowDirection::right}, {{0, 0, 1}, false, ElbowDirection::left},
        {{0, 0, -1}, true, ElbowDirection::left}, {{0, 0, -1}, false, ElbowDirection::right},
        {{0, 1, 0}, true, ElbowDirection::up},    {{0, -1, 0}, false, ElbowDirection::down},
        {{1, 0, 0}, true, ElbowDirection::right}, {{0.7F, 0.7F, 0}, false, ElbowDirection::right},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SketchCablewaysNode::GetDirection(c.Direction, c.ToNode), c.Expected);
    }
}

TEST(SketchCablewaysSystemTest, ASnapshotKeepsTheTraysAndTheFacadeListsHvacPipingAndTraysInThatOrder) {
    RoutingView view;
    // The systems are filled in the order trays, ducts, pipes, which differs from the order
    // expected below, so the list cannot simply follow creation.
    Route(view, SketchItemType::CablewaysNode, view.facade.Cableways(), {{1, 0, 0}});
    Route(view, SketchItemType::HvacNode, view.facade.Hvac(), {});
    ASSERT_NE(view.NodeFactory().CreateNewPipe({5, 0, 0}, kUp), nullptr);
    const auto snapshots = view.facade.GetSnapshots();
    std::vector<SketchItemType> types;
    for (const auto& snapshot : snapshots) {
        types.push_back(snapshot->Type);
    }
    EXPECT_EQ(types, (std::vector<SketchItemType>{SketchItemType::HvacSystem, SketchItemType::PipingSystem,
                                                  SketchItemType::CablewaysSystem}));
    view.facade.Cableways().Clear();
    EXPECT_TRUE(view.ItemsOf<SketchCablewaysSection>().empty());
    // Index 2 is the tray snapshot by the order just checked.
    ASSERT_EQ(view.facade.LoadSnapshot(*snapshots[2]), std::nullopt);
    EXPECT_EQ(view.ItemsOf<SketchCablewaysSection>().size(), 2U);
    // Compares addresses: a reloaded section must resolve to the very tray system the facade hands
    // out.
    EXPECT_EQ(view.facade.SystemOf(*view.ItemsOf<SketchCablewaysSection>().front()),
              &view.facade.Cableways());
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
