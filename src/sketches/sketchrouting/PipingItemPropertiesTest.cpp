/*
 * Drives the property sets of piping items through typed texts and checks what they show, what the
 * route holds and how many undo steps were asked for. Each test builds a small route in a
 * RoutingView, fetches an item's set with GetComponent and gives it the counting Context. Edits go
 * in through an attribute's SetValue or a button's OnClick, as text from the properties view
 * would. The case tables run against one route unless the fixture is built inside the loop, so a
 * row may start from the state the previous row left, and the order of rows matters.
 */
#include "sketches/sketchrouting/PipingItemProperties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using math::types::Vector3;
using testing::RoutingView;

// Counts the undo steps the properties ask for.
class Context final : public properties::ISketchPropertiesContext {
public:
    // A running total for every set that shares this context. The tests set it to 0 before each
    // edit, so that a row's expected count is 1 for an accepted edit and 0 for a refused one.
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
        // The pipe's upper end becomes the elbow and a new end node arises one unit along +x, at
        // (1, 1, 0). The route change is handed to ApplyChanges afterwards; the tests look up
        // items and sizes only after that.
        auto changes = view.Routes().ExtrudeNode(view.NodeAt({0, 1, 0}), {1, 0, 0});
        view.Piping().ApplyChanges(changes);
    }
    // Gives the set the fixture's shared context before returning it, so edits through different
    // sets of one route add to the same counter. It does not refresh the set; tests that read
    // values depending on later route changes call Refresh themselves.
    template <typename Set>
    Set& PropertiesOf(items::SketchItem& item) {
        auto* set = item.GetComponent<Set>();
        EXPECT_NE(set, nullptr);
        set->setContext(context);
        return *set;
    }
    // An absent attribute reads "(none)" and one without a value reads as empty text, so a failed
    // comparison tells a missing key from a missing value.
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
    // The origin and (1, 1, 0) each have one pipe, hence no bend; the node at (0, 1, 0) joins an
    // upward pipe and one towards +x, which is 90 degrees.
    const Case cases[] = {
        {{0, 0, 0}, "EndNode", false}, {{0, 1, 0}, "Elbow", true}, {{1, 1, 0}, "EndNode", false}};
    for (const Case& c : cases) {
        auto& set =
            pipe.PropertiesOf<PipingNodeSketchProperties>(*ItemOf<SketchPipingNode>(pipe.view.NodeAt(c.At)));
        EXPECT_EQ(pipe.Value(set, "Node type"), c.Type);
        EXPECT_EQ(pipe.Value(set, "Diameter"), "DN100");
        // The attribute exists on end nodes too and is merely hidden, which is why the result of
        // Find is used directly here.
        EXPECT_EQ(!set.Attributes().Find("Angle")->Hidden(), c.AngleShown) << c.Type;
        if (c.AngleShown) {
            EXPECT_EQ(pipe.Value(set, "Angle"), "90.0");
        }
        EXPECT_TRUE(set.Attributes().Find("Position X")->Definition().ReadOnly);
    }
}

TEST(PipingItemPropertiesTest, ADiameterChosenAtANodeGoesAlongThePipeAsOneUndoStep) {
    BentPipe pipe;
    // The edit is made at the elbow, so the new size has to spread to both legs; the loop below
    // checks each section of the route.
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
    // The two refused choices come first, while the route still has its large size; only the last
    // row changes it. Placed after DN50, the DN100 row would be a real change and count a step.
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Diameter")->SetValue(std::string(c.Choice));
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Choice;
        for (const auto& section : pipe.view.Routes().Sections()) {
            EXPECT_NEAR(static_cast<piping::PipingSection&>(*section).Diameter, c.Diameter, 1e-6F)
                << c.Choice;
            // The solid's local y scale carries the drawn diameter, so this catches a size that
            // reached the route's data but not the visible pipe.
            EXPECT_NEAR(ItemOf<SketchPipingSection>(section.get())->Solid()->transform().localScale().y,
                        c.Diameter, 1e-5F)
                << "the pipe is drawn anew";
        }
    }
    EXPECT_NEAR(pipe.view.Piping().CurrentDiameter(), piping::testing::kSmall, 1e-6F) << "new pipes take it";
}

TEST(PipingItemPropertiesTest, APipeWithAFreeEndTakesATypedLength) {
    BentPipe pipe;
    // The node at (1, 1, 0) is an end with a single linked section, so the first one is the upper
    // leg.
    auto* leg =
        ItemOf<SketchPipingSection>(pipe.view.Routes().GetLinked(pipe.view.NodeAt({1, 1, 0})).front());
    auto& set = pipe.PropertiesOf<PipingSectionSketchProperties>(*leg);
    EXPECT_FALSE(set.Attributes().Find("Length")->Definition().ReadOnly) << "one end is free";
    struct Case {
        const char* Typed;
        float Length;
        int Steps;
    };
    // Read before any edit and used only in the failure message, to tell how long the visible pipe
    // was at the start.
    const float start = leg->GetLength();
    // The refused rows expect 2.5, the length left by the first row: 0.0005 lies below the 0.001 m
    // limit and "long" is no number. The last row then shortens the pipe, so both directions of
    // the move are covered.
    const Case cases[] = {{"2.5", 2.5F, 1}, {"0.0005", 2.5F, 0}, {"long", 2.5F, 0}, {"1.25", 1.25F, 1}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Length")->SetValue(std::string(c.Typed));
        EXPECT_NEAR(leg->GetLength(), c.Length, 1e-4F) << c.Typed << " from " << start;
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Typed;
        // Holds for refused texts as well: after "long" the attribute shows the formatted 2.5
        // again, not what was typed.
        EXPECT_EQ(pipe.Value(set, "Length"), properties::SketchPropertyUtils::Format(c.Length));
    }
    // Between two fittings the length is read only.
    pipe.view.Piping().ApplyChanges(pipe.view.Routes().ExtrudeNode(pipe.view.NodeAt({0, 0, 0}), {0, 0, 1}));
    // The lookup ignores direction, so the test does not depend on which of the two nodes the
    // section starts from. With the extrusion at the origin, both ends of this pipe now have a
    // second pipe and neither is free.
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
    // The run is taken with front() below, so an empty list must end the test here.
    ASSERT_EQ(routes.Groups().size(), 1U);
    auto* run = ItemOf<SketchPipingGroup>(routes.Groups().front().get());
    ASSERT_NE(run, nullptr);
    auto& set = pipe.PropertiesOf<SketchPipingGroupProperties>(*run);
    set.Refresh();
    EXPECT_EQ(pipe.Value(set, "Nodes"), "3");
    EXPECT_EQ(pipe.Value(set, "Sections "), "2");
    // The visible pipes and the elbow's arc: 90 degrees of its port offset.
    auto* elbow = pipe.view.NodeAt({0, 1, 0});
    // The arc length is radius times angle in radians, and 0.017453292 is one degree in radians: a
    // port offset of 0.1 would give 0.1 * 90 * 0.017453292, about 0.157.
    float expected = pipe.view.Piping().GetNodeProperties(elbow)->PortOffset() * 90.0F * 0.017453292F;
    for (const auto& section : routes.Sections()) {
        // Adds the visible length, not the distance between the nodes; the elbow's share is
        // already in the sum as its arc.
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
    // The second row depends on the first: three blanks are refused, and the name that stays is
    // the one just given.
    const Case cases[] = {{"Cooling water", "Cooling water", 1}, {"   ", "Cooling water", 0}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Name")->SetValue(std::string(c.Typed));
        // The name is checked in three places, the routing group, the run's item and the shown
        // attribute, so that a refused blank is seen to leave none of them changed.
        EXPECT_EQ(routes.Groups().front()->Name(), c.Kept);
        EXPECT_EQ(run->Name(), c.Kept);
        EXPECT_EQ(pipe.Value(set, "Name"), c.Kept);
        // Checked before the system's name is edited below, because both sets report to the same
        // context and that edit could change the count.
        EXPECT_EQ(pipe.context->Recorded, c.Steps);
        system.Attributes().Find("Name")->SetValue(std::string(c.Typed));
        EXPECT_EQ(pipe.view.Piping().Name(), std::string(c.Steps ? c.Kept : "Cooling water"));
    }
}

// A pipe of DN100 up from the origin with the fitting half a metre up.
struct PipeWithFitting {
    RoutingView view;
    std::shared_ptr<Context> context = std::make_shared<Context>();
    SketchPipingNode* fitting = nullptr;
    explicit PipeWithFitting(items::SketchItemType type) {
        auto* pipe = view.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0});
        EXPECT_NE(pipe, nullptr);
        // The node goes onto the existing pipe at its middle, which gives it a pipe on each side.
        // The cast yields null if the factory returns no piping node, and the check below reports
        // that.
        fitting = dynamic_cast<SketchPipingNode*>(view.NodeFactory().CreateNodeOnSection(
            type, {0, 0.5F, 0}, static_cast<SketchPipingSection&>(*pipe)));
        EXPECT_NE(fitting, nullptr);
    }
    // Asks for the set by its own class, so it also proves that the fitting kind was given that
    // class. The context is set before the refresh, and the values are current when the set is
    // returned.
    template <typename Set>
    Set& Properties() {
        auto* set = fitting->GetComponent<Set>();
        EXPECT_NE(set, nullptr) << "the fitting's own property set";
        if (set != nullptr) {
            set->setContext(context);
            set->Refresh();
        }
        return *set;
    }
    // Finds the set through the base class, so the same reader serves valves, reducers, filters
    // and symbols alike.
    std::string Value(const std::string& key) {
        auto* attribute = fitting->GetComponent<properties::SketchProperties>()->Attributes().Find(key);
        return attribute != nullptr ? attribute->Value().value_or("") : "(none)";
    }
    // Reaches the fitting's data in the route rather than the shown texts, so tests can compare
    // the two; callers cast the result to the kind they created.
    piping::INodeProperties& Fitting() { return static_cast<piping::PipingNode*>(fitting->Data())->Properties(); }
};

TEST(PipingItemPropertiesTest, EachFittingKindListsItsOwnProperties) {
    using T = items::SketchItemType;
    struct Case {
        T Type;
        const char* NodeType;
        std::vector<std::string> Shown;
        std::vector<std::string> Absent;
    };
    // The absent keys matter as much as the shown ones: a reducer has its two numbered sizes in
    // place of "Diameter" and lists no "Angle", and a filter or a flange has no "Rotation". Both
    // valve types read "Valve" as node type.
    const Case cases[] = {
        {T::Valve, "Valve", {"Rotation", "Diameter", "Angle"}, {"Diameter 1", "End Preparation"}},
        {T::BallValve, "Valve", {"Rotation", "Diameter"}, {"Diameter 2"}},
        {T::PipingParametricSymbol, "ParametricSymbol", {"End Preparation", "Rotation", "Diameter"}, {}},
        {T::PipeReducer, "Reducer", {"Diameter 1", "Diameter 2"}, {"Diameter", "Angle", "Rotation"}},
        {T::Filter, "Filter", {"Diameter"}, {"Rotation"}},
        {T::Flange, "Flange", {"Diameter", "Angle"}, {"Rotation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(items::ToString(c.Type));
        PipeWithFitting pipe(c.Type);
        ASSERT_NE(pipe.fitting, nullptr);
        auto* set = pipe.fitting->GetComponent<properties::SketchProperties>();
        ASSERT_NE(set, nullptr);
        set->Refresh();
        EXPECT_EQ(pipe.Value("Node type"), c.NodeType);
        for (const auto& key : c.Shown) {
            EXPECT_NE(set->Attributes().Find(key), nullptr) << key;
        }
        for (const auto& key : c.Absent) {
            EXPECT_EQ(set->Attributes().Find(key), nullptr) << key;
        }
        // The direction is a button in PropertyList, not an attribute, so it is looked up there
        // and expected for the filter alone.
        EXPECT_EQ(set->PropertyList.ContainsKey("Direction"), c.Type == T::Filter);
    }
}

TEST(PipingItemPropertiesTest, AValvesTypedRollTurnsItAboutThePipe) {
    PipeWithFitting pipe(items::SketchItemType::Valve);
    auto& set = pipe.Properties<ValveSketchProperties>();
    EXPECT_EQ(pipe.Value("Rotation"), properties::SketchPropertyUtils::Format(0.0));
    // Local x is the fitting's axis along the pipe. It is taken before the first edit, so each
    // later roll is compared with the original direction and small drifts would add up visibly.
    const Vector3 axis = pipe.fitting->transform().rotation() * Vector3(1, 0, 0);
    struct Case {
        const char* Typed;
        float Roll;
        int Steps;
    };
    // A typed roll is absolute, not added to the last one: 270.5 after 90 gives 270.5. "turn" is
    // no number and leaves 90, and -45 is brought into [0, 360) as 360 - 45 = 315.
    const Case cases[] = {{"90", 90.0F, 1}, {"turn", 90.0F, 0}, {"270.5", 270.5F, 1}, {"-45", 315.0F, 1}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Rotation")->SetValue(std::string(c.Typed));
        EXPECT_NEAR(RollAngle(pipe.fitting->transform().rotation()), c.Roll, 0.01F) << c.Typed;
        EXPECT_EQ(pipe.Value("Rotation"), properties::SketchPropertyUtils::Format(c.Roll)) << c.Typed;
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Typed;
        const Vector3 now = pipe.fitting->transform().rotation() * Vector3(1, 0, 0);
        EXPECT_NEAR(Vector3::Angle(now, axis), 0.0F, 0.05F) << "it stays on the pipe";
        // Compares local y, since a roll about x leaves x where it was and would not show whether
        // the route's orientation followed the item's.
        EXPECT_NEAR(Vector3::Angle(pipe.fitting->Data()->Orientation() * Vector3(0, 1, 0),
                                   pipe.fitting->transform().rotation() * Vector3(0, 1, 0)),
                    0.0F, 0.05F)
            << "the route keeps the turn, so that the file does";
    }
}

TEST(PipingItemPropertiesTest, AReducersTwoSidesTakeTheirOwnSizes) {
    PipeWithFitting pipe(items::SketchItemType::PipeReducer);
    auto& set = pipe.Properties<PipeReducerSketchProperties>();
    EXPECT_EQ(pipe.Value("Diameter 1"), "DN100");
    EXPECT_EQ(pipe.Value("Diameter 2"), "DN100");
    auto& reducer = static_cast<piping::ReducerNodeProperties&>(pipe.Fitting());
    struct Case {
        const char* Key;
        const char* Choice;
        const char* Side1;
        const char* Side2;
        int Steps;
    };
    // The rows build on each other. After the third the sides are DN100 and DN50; the fourth makes
    // both DN50, and the fifth sets side 1 back to DN100 while side 2 keeps DN50, which shows that
    // an edit stops at the reducer.
    const Case cases[] = {
        {"Diameter 2", "DN100", "DN100", "DN100", 0},  // the size it has
        {"Diameter 2", "DN999", "DN100", "DN100", 0},  // not in the size table
        {"Diameter 2", "DN50", "DN100", "DN50", 1},
        {"Diameter 1", "DN50", "DN50", "DN50", 1},
        {"Diameter 1", "DN100", "DN100", "DN50", 1},
    };
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find(c.Key)->SetValue(std::string(c.Choice));
        EXPECT_EQ(pipe.Value("Diameter 1"), c.Side1) << c.Key << " " << c.Choice;
        EXPECT_EQ(pipe.Value("Diameter 2"), c.Side2) << c.Key << " " << c.Choice;
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Key << " " << c.Choice;
        // The pipe on each side has the side's size.
        for (int side = 1; side <= 2; ++side) {
            auto* section = static_cast<piping::PipingSection*>(side == 1 ? reducer.Section1() : reducer.Section2());
            ASSERT_NE(section, nullptr);
            const float expected = std::string(side == 1 ? c.Side1 : c.Side2) == "DN50" ? piping::testing::kSmall
                                                                                        : piping::testing::kLarge;
            EXPECT_NEAR(section->Diameter, expected, 1e-6F) << side;
        }
    }
}

TEST(PipingItemPropertiesTest, TheFiltersDirectionButtonTurnsItsFlow) {
    PipeWithFitting pipe(items::SketchItemType::Filter);
    auto& set = pipe.Properties<PipeFilterSketchProperties>();
    auto& filter = static_cast<piping::FilterNodeProperties&>(pipe.Fitting());
    EXPECT_EQ(set.PropertyList.Get("Direction"), "True");
    // The filter starts with "True", so the first click gives false and the second true again;
    // each click counts as one undo step.
    const bool expected[] = {false, true};
    for (bool direction : expected) {
        pipe.context->Recorded = 0;
        set.DirectionButton().OnClick("");
        EXPECT_EQ(filter.PositiveDirection, direction);
        EXPECT_EQ(set.PropertyList.Get("Direction"), direction ? "True" : "False");
        EXPECT_EQ(pipe.context->Recorded, 1);
    }
}

TEST(PipingItemPropertiesTest, ASymbolsEndPreparationIsChosenWhereTheSizeTableHasIt) {
    struct Case {
        const char* Size;
        const char* Choice;
        const char* Shown;
        int Steps;
        bool FemaleRed;
    };
    // DN100 has female ends in the size table, DN50 none.
    const Case cases[] = {{"DN100", "Male", "Male", 1, false},
                          {"DN100", "Female", "Female", 1, false},
                          {"DN100", "Welded", "Bolted", 0, false},
                          {"DN50", "Female", "Bolted", 0, true},
                          {"DN50", "Male", "Male", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Size) + " " + c.Choice);
        // Built anew for each row, so that each choice starts from "Bolted" and a refused one can
        // be recognised by that value.
        PipeWithFitting pipe(items::SketchItemType::PipingParametricSymbol);
        auto& set = pipe.Properties<PipingParametricSymbolNodeProprties>();
        // The size is changed before the counter is reset below, so this edit's undo step is not
        // counted with that of the end preparation.
        if (std::string(c.Size) == "DN50") {
            set.Attributes().Find("Diameter")->SetValue(std::string("DN50"));
        }
        EXPECT_EQ(pipe.Value("End Preparation"), "Bolted");
        const auto* female = set.Attributes().Find("End Preparation")->Definition().CodeList->Find("Female");
        ASSERT_NE(female, nullptr);
        // The colour follows the size, not the choice: it is set in both DN50 rows, even where
        // "Male" is chosen and accepted.
        EXPECT_EQ(female->Color.has_value(), c.FemaleRed);
        pipe.context->Recorded = 0;
        set.Attributes().Find("End Preparation")->SetValue(std::string(c.Choice));
        EXPECT_EQ(pipe.Value("End Preparation"), c.Shown);
        EXPECT_EQ(pipe.context->Recorded, c.Steps);
        // Compares two truths, so it says that the fitting is male exactly when "Male" is shown;
        // for the other rows it only rules out male.
        EXPECT_EQ(std::string(c.Shown) == "Male", pipe.Fitting().EndType() == piping::EndPreparationType::Male);
    }
}

// An elbow whose one leg has a free end: its bend is typed, and the leg turns about the elbow.
TEST(PipingItemPropertiesTest, AnElbowsTypedAngleTurnsItsFreeLeg) {
    BentPipe pipe;
    auto& routes = pipe.view.Routes();
    auto* elbow = ItemOf<SketchPipingNode>(pipe.view.NodeAt({0, 1, 0}));
    auto& set = pipe.PropertiesOf<PipingNodeSketchProperties>(*elbow);
    set.Refresh();
    EXPECT_TRUE(set.Attributes().Find("Angle")->Definition().ReadOnly) << "both legs are free: none may turn";
    // The lower leg gets a bend of its own at the origin, so only the upper leg is free.
    pipe.view.Piping().ApplyChanges(routes.ExtrudeNode(pipe.view.NodeAt({0, 0, 0}), {0, 0, 1}));
    // Whether the angle may be edited depends on which legs are free, so the set is refreshed
    // after the route has changed and before the flag is read.
    set.Refresh();
    EXPECT_FALSE(set.Attributes().Find("Angle")->Definition().ReadOnly);
    struct Case {
        const char* Typed;
        const char* Shown;
        int Steps;
    };
    // The typed angle is the whole bend, not a turn to add: 120 after 45 gives 120. "bend" is no
    // number, so the attribute goes back to 45.0.
    const Case cases[] = {{"45", "45.0", 1}, {"bend", "45.0", 0}, {"120", "120.0", 1}, {"90", "90.0", 1}};
    for (const Case& c : cases) {
        pipe.context->Recorded = 0;
        set.Attributes().Find("Angle")->SetValue(std::string(c.Typed));
        EXPECT_EQ(pipe.Value(set, "Angle"), c.Shown) << c.Typed;
        EXPECT_EQ(pipe.context->Recorded, c.Steps) << c.Typed;
        // The free end stays a metre from the elbow, in the plane of the bend.
        routing::RoutingNode* free = nullptr;
        for (auto* section : routes.GetLinked(elbow->Data())) {
            auto* other = section->GetComplementaryNode(elbow->Data());
            // Tells the turned leg's end from the lower node at the origin. At 45 degrees it lies
            // near (0.71, 1.71, 0) and the height suffices; at 120 it lies near (0.87, 0.5, 0),
            // where the height is on the limit and the x test finds it.
            if (other->Position().y > 0.5F || std::fabs(other->Position().x) > 0.01F) {
                free = other;
            }
        }
        ASSERT_NE(free, nullptr);
        // Turning must keep the distance between the nodes, which was one unit from the extrusion
        // on; z stays 0 because both legs of this elbow lie in the x-y plane.
        EXPECT_NEAR((free->Position() - Vector3(0, 1, 0)).magnitude(), 1.0F, 1e-4F);
        EXPECT_NEAR(free->Position().z, 0.0F, 1e-4F);
    }
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
