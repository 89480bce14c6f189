#include "sketches/sketchrouting/PipingItemProperties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sketches/piping/PipingElements.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using math::types::Vector3;
using testing::RoutingView;

// Counts the undo steps the properties ask for.
class Context final : public properties::ISketchPropertiesContext {
public:
    int Recorded = 0;
    void RecordChange(items::SketchItem&) override { ++Recorded; }
    void RequestResponsiveUpdate() override {}
    void RepositionHandles(items::SketchItem&) override {}
    bool HasLaserscanAspect() const override { return false; }
};

// A pipe up from the origin, bent by a square elbow at (0, 1, 0) towards +x.
struct BentPipe {
    RoutingView view;
    std::shared_ptr<Context> context = std::make_shared<Context>();
    BentPipe() {
        view.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0});
        auto changes = view.Routes().ExtrudeNode(view.NodeAt({0, 1, 0}), {1, 0, 0});
        view.Piping().ApplyChanges(changes);
    }
    template <typename Set>
    Set& PropertiesOf(items::SketchItem& item) {
        auto* set = item.GetComponent<Set>();
        EXPECT_NE(set, nullptr);
        set->setContext(context);
        return *set;
    }
    std::string Value(properties::SketchProperties& set, const std::string& key) {
        auto* attribute = set.Attributes().Find(key);
        return attribute != nullptr ? attribute->Value().value_or("") : "(none)";
    }
};

TEST(PipingItemPropertiesTest, NodesShowTheirFittingTheirSizeAndTheirBend) {
    BentPipe pipe;
    struct Case {
        Vector3 At;
        const char* Type;
        bool AngleShown;
    };
    const Case cases[] = {
        {{0, 0, 0}, "EndNode", false}, {{0, 1, 0}, "Elbow", true}, {{1, 1, 0}, "EndNode", false}};
    for (const Case& c : cases) {
        auto& set =
            pipe.PropertiesOf<PipingNodeSketchProperties>(*ItemOf<SketchPipingNode>(pipe.view.NodeAt(c.At)));
        EXPECT_EQ(pipe.Value(set, "Node type"), c.Type);
        EXPECT_EQ(pipe.Value(set, "Diameter"), "DN100");
        EXPECT_EQ(!set.Attributes().Find("Angle")->Hidden(), c.AngleShown) << c.Type;
        if (c.AngleShown) {
            EXPECT_EQ(pipe.Value(set, "Angle"), "90.0");
        }
        EXPECT_TRUE(set.Attributes().Find("Position X")->Definition().ReadOnly);
    }
}

TEST(PipingItemPropertiesTest, ADiameterChosenAtANodeGoesAlongThePipeAsOneUndoStep) {
    BentPipe pipe;
    auto& set =
        pipe.PropertiesOf<PipingNodeSketchProperties>(*ItemOf<SketchPipingNode>(pipe.view.NodeAt({0, 1, 0})));
    struct Case {
        const char* Choice;
        float Diameter;
        int Steps;
    };
    // The size the node has, and a name the size table does not have, change nothing.
    const Case cases[] = {{"DN100", piping::testing::kLarge, 0},
                          {"DN999", piping::testing::kLarge, 0},
                          {"DN50", piping::testing::kSmall, 1}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Diameter")->SetValue(std::string(c.Choice));
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Choice;
        for (const auto& section : pipe.view.Routes().Sections()) {
            EXPECT_NEAR(static_cast<piping::PipingSection&>(*section).Diameter, c.Diameter, 1e-6F)
                << c.Choice;
            EXPECT_NEAR(ItemOf<SketchPipingSection>(section.get())->Solid()->transform().localScale().y,
                        c.Diameter, 1e-5F)
                << "the pipe is drawn anew";
        }
    }
    EXPECT_NEAR(pipe.view.Piping().CurrentDiameter(), piping::testing::kSmall, 1e-6F) << "new pipes take it";
}

TEST(PipingItemPropertiesTest, APipeWithAFreeEndTakesATypedLength) {
    BentPipe pipe;
    auto* leg =
        ItemOf<SketchPipingSection>(pipe.view.Routes().GetLinked(pipe.view.NodeAt({1, 1, 0})).front());
    auto& set = pipe.PropertiesOf<PipingSectionSketchProperties>(*leg);
    EXPECT_FALSE(set.Attributes().Find("Length")->Definition().ReadOnly) << "one end is free";
    struct Case {
        const char* Typed;
        float Length;
        int Steps;
    };
    const float start = leg->GetLength();
    const Case cases[] = {{"2.5", 2.5F, 1}, {"0.0005", 2.5F, 0}, {"long", 2.5F, 0}, {"1.25", 1.25F, 1}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Length")->SetValue(std::string(c.Typed));
        EXPECT_NEAR(leg->GetLength(), c.Length, 1e-4F) << c.Typed << " from " << start;
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Typed;
        EXPECT_EQ(pipe.Value(set, "Length"), properties::SketchPropertyUtils::Format(c.Length));
    }
    // Between two fittings the length is read only.
    pipe.view.Piping().ApplyChanges(pipe.view.Routes().ExtrudeNode(pipe.view.NodeAt({0, 0, 0}), {0, 0, 1}));
    auto* middle = ItemOf<SketchPipingSection>(
        pipe.view.Routes().Find(pipe.view.NodeAt({0, 0, 0}), pipe.view.NodeAt({0, 1, 0}),
                                routing::SectionCompareMode::IgnoreDirection));
    auto& between = pipe.PropertiesOf<PipingSectionSketchProperties>(*middle);
    between.Refresh();
    EXPECT_TRUE(between.Attributes().Find("Length")->Definition().ReadOnly);
}

TEST(PipingItemPropertiesTest, RunsAndTheSystemCountTheirElementsAndKeepANameThatIsNotBlank) {
    BentPipe pipe;
    auto& routes = pipe.view.Routes();
    ASSERT_EQ(routes.Groups().size(), 1U);
    auto* run = ItemOf<SketchPipingGroup>(routes.Groups().front().get());
    ASSERT_NE(run, nullptr);
    auto& set = pipe.PropertiesOf<SketchPipingGroupProperties>(*run);
    set.Refresh();
    EXPECT_EQ(pipe.Value(set, "Nodes"), "3");
    EXPECT_EQ(pipe.Value(set, "Sections "), "2");
    // The visible pipes and the elbow's arc: 90 degrees of its port offset.
    auto* elbow = pipe.view.NodeAt({0, 1, 0});
    float expected = pipe.view.Piping().GetNodeProperties(elbow)->PortOffset() * 90.0F * 0.017453292F;
    for (const auto& section : routes.Sections()) {
        expected += pipe.view.Piping().GetRealSectionLength(section.get());
    }
    EXPECT_EQ(pipe.Value(set, "EstimatedLength"), properties::SketchPropertyUtils::Format(expected));

    auto* container = pipe.view.facade.GetPipingSystemContainer();
    auto& system = pipe.PropertiesOf<SketchPipingSystemProperties>(*container);
    system.Refresh();
    EXPECT_EQ(pipe.Value(system, "Groups"), "1");
    EXPECT_EQ(pipe.Value(system, "Nodes"), "3");

    struct Case {
        const char* Typed;
        const char* Kept;
        int Steps;
    };
    const Case cases[] = {{"Cooling water", "Cooling water", 1}, {"   ", "Cooling water", 0}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Name")->SetValue(std::string(c.Typed));
        EXPECT_EQ(routes.Groups().front()->Name(), c.Kept);
        EXPECT_EQ(run->Name(), c.Kept);
        EXPECT_EQ(pipe.Value(set, "Name"), c.Kept);
        EXPECT_EQ(pipe.context->Recorded, c.Steps);
        system.Attributes().Find("Name")->SetValue(std::string(c.Typed));
        EXPECT_EQ(pipe.view.Piping().Name(), std::string(c.Steps ? c.Kept : "Cooling water"));
    }
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
