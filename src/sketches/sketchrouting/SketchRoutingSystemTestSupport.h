#pragma once

// A route built and edited as a user builds it, for the routing system's tests: the user's steps (a new
// pipe, an extrusion, a move), the check that the items follow the route, screens that look straight down
// with Ctrl held or not, and the pipe between two points.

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
#include "sketches/modifiers/StillModifierEnvironmentTestSupport.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting::routing_system_test {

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

inline void Apply(RoutingView& view, const Step& step) {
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
inline void ExpectItemsFollowTheRoute(RoutingView& view) {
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

// A screen that shows a metre as 200 pixels; the pointer looks straight down on the point (x, z) it names.
class StillScreen final : public modifiers::StillModifierEnvironment {
public:
    int Recorded = 0;
    // With `TopDown`, the screen shows what the pointer looks at: a metre as one pixel, (x, z).
    bool TopDown = false;
    std::optional<math::types::Ray> PointerRay(const math::types::Vector2& p) const override {
        return math::types::Ray({p.x, 10.0F, p.y}, Vector3::down);
    }
    Vector3 WorldToScreenPoint(const Vector3& p) const override {
        return TopDown ? Vector3{p.x, p.z, 0.0F} : Vector3{p.x, p.y, 0.0F} * 200.0F;
    }
    void RecordChange(items::SketchItem&) override { ++Recorded; }
    // What the handles were made again for, and what the selection holds.
    std::vector<items::SketchItem*> Restored;
    items::SketchItem* Selected = nullptr;
    void RestoreHandles(items::SketchItem& item) override { Restored.push_back(&item); }
    items::SketchItem* FirstSelectedItem() const override { return Selected; }
    int Reselected = 0;
    void HandleSketchSelection() override { ++Reselected; }
};

// A screen like StillScreen with Ctrl that the test holds.
class StillScreenWithControl final : public modifiers::StillModifierEnvironment {
public:
    int Recorded = 0;
    bool Control = false;
    Vector3 Snap;
    Vector3 Normal{0, 1, 0};
    std::optional<math::types::Ray> PointerRay(const math::types::Vector2& p) const override {
        return math::types::Ray({p.x, 10.0F, p.y}, Vector3::down);
    }
    Vector3 WorldToScreenPoint(const Vector3& p) const override { return Vector3{p.x, p.y, 0.0F} * 200.0F; }
    bool CursorVisible() const override { return true; }
    Vector3 SnapPosition() const override { return Snap; }
    Vector3 SnapNormal() const override { return Normal; }
    bool ControlHeld() const override { return Control; }
    void RecordChange(items::SketchItem&) override { ++Recorded; }
};

inline SketchPipingSection* PipeBetween(RoutingView& view, const Vector3& a, const Vector3& b) {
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

}  // namespace qzr::sketches::sketchrouting::routing_system_test
