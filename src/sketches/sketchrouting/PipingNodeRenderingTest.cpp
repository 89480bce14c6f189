/*
 * Checks what a piping node item draws by building small pipe networks in a RoutingView, putting a
 * fitting into them and reading the shown solids back as sorted text. Drawn turns the item's
 * solids into lines with four decimals, so a rendering is compared by size and position along x
 * and not by object. PipeThrough finds the pipe a fitting is inserted into. The kind-change tests
 * set a new node type and then refresh the item, since the refresh is what swaps the solids. The
 * symbol tests feed a workbook built in memory by Workbook, or call the static helpers of the
 * symbol rendering directly.
 */
#include "sketches/sketchrouting/PipingNodeRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/SketchRoutingTestSupport.h"

namespace qzr::sketches::sketchrouting {
namespace {

using items::SketchItemType;
using math::types::Vector3;
using testing::RoutingView;

// Four decimals hide float noise below a tenth of a millimetre. The sign stays, so a tiny negative
// value gives "-0.0000", which does not match an expected "0.0000".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Each shown solid of the node as "kind sizes at x", sorted.
std::vector<std::string> Drawn(const SketchPipingNode& item) {
    std::vector<std::string> drawn;
    // The false leaves out solids that are switched off. That is how a gate valve gives 10 lines
    // although its ball still exists; the tests that count hidden solids too pass true.
    for (const items::RenderInformation* info :
         item.sceneObject().GetComponentsInChildren<items::RenderInformation>(false)) {
        const math::ShapeDefinition* shape = info->shapeDefinition().get();
        // A shown solid that never got a shape stays in the list as "nothing", so it fails the
        // comparison instead of going unnoticed.
        if (shape == nullptr) {
            drawn.push_back("nothing");
            continue;
        }
        // Only x is reported. For cylinders and cones it is the end with the smaller x, not the
        // middle: a piece 0.0012 long centred on the node is "at -0.0006".
        const std::string at = " at " + Number(shape->Translation().X);
        if (const auto* c = dynamic_cast<const math::CylinderShapeDefinition*>(shape)) {
            drawn.push_back("cylinder " + Number(c->Diameter) + " x " + Number(c->Length) + at);
        } else if (const auto* k = dynamic_cast<const math::ConeShapeDefinition*>(shape)) {
            drawn.push_back("cone " + Number(k->Diameter1) + " " + Number(k->Diameter2) + " x " +
                            Number(k->Length) + at);
        } else if (const auto* t = dynamic_cast<const math::TorusShapeDefinition*>(shape)) {
            drawn.push_back("torus " + Number(t->Angle) + " " + Number(t->Diameter) + " r " +
                            Number(t->Radius) + at);
        } else if (const auto* s = dynamic_cast<const math::SphereShapeDefinition*>(shape)) {
            // A shape of any other kind adds no line, so a new kind of solid needs its own branch
            // here before a test can see it.
            drawn.push_back("sphere " + Number(s->Diameter) + at);
        }
    }
    // The order is that of the text, not of the numbers: "at -0.1500" comes before "at -0.1620",
    // and a minus sign comes before a digit. Sorting makes the result independent of the order in
    // which the solids were created.
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

// Gives the first pipe that passes within a millimetre of the point. At a joint several pipes
// would qualify, so callers ask for a point in the middle of a pipe, such as 0.5 m on the pipe
// from 0 to 1 m.
SketchPipingSection* PipeThrough(RoutingView& view, const Vector3& point) {
    for (auto* item : view.ItemsOf<SketchPipingSection>()) {
        const auto* section = item->Data();
        if (routing::ApproximatelyEqual(routing::ProjectOnSegment(point, section->FromNode()->Position(),
                                                                  section->ToNode()->Position()),
                                        point, 0.001F)) {
            return item;
        }
    }
    // Callers assert on the result before they dereference it.
    return nullptr;
}

// One row of the fitting table; the network is built anew from it for each row.
struct Case {
    std::string Name;
    // Made on a 2 m pipe from the origin upwards: Cube stands for a bend at its top, Sphere for a branch at
    // 1 m, a fitting goes into the pipe at 0.5 m; the node drawn is at `At`, or at the fitting.
    SketchItemType Fitting;
    // Read only for the PipingNode, Cube and Sphere rows. The other rows also give a value, but
    // their node is looked up at 0.5 m.
    Vector3 At;
    // Has to be written in the text order Drawn sorts by, with equal solids repeated: the tee
    // lists the same stub three times.
    std::vector<std::string> Expected;
    std::string NodeName;
};

// The test table of sizes (DN100): diameter 0.1143, bolted flanges 0.22 by 0.01, flange neck 0.02 long,
// 0.002 between flanges, tee stubs 0.1, elbow radius 0.15, gate valve 0.3 and ball valve 0.2 long.
TEST(PipingNodeRenderingTest, EachFittingIsDrawnWithTheShapesOfItsKind) {
    const std::string d = "0.1143";
    // Gate valve, 0.3 long with faces 0.01 thick: each cone is 0.3 / 2 - 0.01 = 0.14 long, and the
    // end faces start at 0.14 and -0.15. The mating discs follow after the 0.002 gap, at 0.152 and
    // -0.152 - 0.01 = -0.162. A neck starts at the same plane as its disc and is 0.02 long, hence
    // 0.152 and -0.172. The ball valve gives the same sums from 0.2, and the filter has one cone
    // over the whole 0.28 between its faces.
    const std::vector<Case> cases = {
        {"an open end is a short piece of pipe",
         SketchItemType::PipingNode,
         {0, 0, 0},
         {"cylinder " + d + " x 0.0012 at -0.0006"},
         "EndNode"},
        {"a bend is a quarter torus of the elbow radius",
         SketchItemType::Cube,
         {0, 2, 0},
         {"torus 1.5708 " + d + " r 0.1500 at -0.1500"},
         "Elbow"},
        {"a tee has a stub towards each of its pipes",
         SketchItemType::Sphere,
         {0, 1, 0},
         {"cylinder " + d + " x 0.1000 at 0.0000", "cylinder " + d + " x 0.1000 at 0.0000",
          "cylinder " + d + " x 0.1000 at 0.0000"},
         "TNode"},
        {"a gate valve: two cones, stem, wheel, end faces and both mating flanges",
         SketchItemType::Valve,
         {0, 1, 0},
         {"cone 0.0000 " + d + " x 0.1400 at 0.0000", "cone " + d + " 0.0000 x 0.1400 at -0.1400",
          "cylinder 0.0000 x 0.0000 at 0.0000", "cylinder " + d + " x 0.0200 at -0.1720",
          "cylinder " + d + " x 0.0200 at 0.1520", "cylinder 0.2200 x 0.0100 at -0.1500",
          "cylinder 0.2200 x 0.0100 at -0.1620", "cylinder 0.2200 x 0.0100 at 0.1400",
          "cylinder 0.2200 x 0.0100 at 0.1520", "torus 6.2832 0.0000 r 0.0000 at 0.0000"},
         "ValveNode"},
        {"a ball valve shows its ball and is shorter",
         SketchItemType::BallValve,
         {0, 1, 0},
         {"cone 0.0000 " + d + " x 0.0900 at 0.0000", "cone " + d + " 0.0000 x 0.0900 at -0.0900",
          "cylinder 0.0000 x 0.0000 at 0.0000", "cylinder " + d + " x 0.0200 at -0.1220",
          "cylinder " + d + " x 0.0200 at 0.1020", "cylinder 0.2200 x 0.0100 at -0.1000",
          "cylinder 0.2200 x 0.0100 at -0.1120", "cylinder 0.2200 x 0.0100 at 0.0900",
          "cylinder 0.2200 x 0.0100 at 0.1020", "sphere " + d + " at 0.0000",
          "torus 6.2832 0.0000 r 0.0000 at 0.0000"},
         "ValveNode"},
        {"a reducer between equal sizes is half a diameter long",
         SketchItemType::PipeReducer,
         {0, 1, 0},
         {"cone " + d + " " + d + " x 0.0571 at -0.0286"},
         "ReducerNode"},
        {"a flange pair: two discs and two necks round the gap",
         SketchItemType::Flange,
         {0, 1, 0},
         {"cylinder " + d + " x 0.0200 at -0.0210", "cylinder " + d + " x 0.0200 at 0.0010",
          "cylinder 0.2200 x 0.0100 at -0.0110", "cylinder 0.2200 x 0.0100 at 0.0010"},
         "FlangeNode"},
        {"a filter: a cone between its end faces and the mating flanges",
         SketchItemType::Filter,
         {0, 1, 0},
         {"cone " + d + " 0.0000 x 0.2800 at -0.1400", "cylinder " + d + " x 0.0200 at -0.1720",
          "cylinder " + d + " x 0.0200 at 0.1520", "cylinder 0.2200 x 0.0100 at -0.1500",
          "cylinder 0.2200 x 0.0100 at -0.1620", "cylinder 0.2200 x 0.0100 at 0.1400",
          "cylinder 0.2200 x 0.0100 at 0.1520"},
         "FilterNode"},
    };
    // A failed ASSERT leaves the whole test, so later rows are not run; a failed EXPECT goes on
    // with the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh view per row keeps the pipes and fittings of one row out of the next.
        RoutingView view;
        ASSERT_NE(view.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0}), nullptr);
        auto& routes = view.Routes();
        // A second metre upwards: the node at 1 m is a straight joint.
        view.Piping().ApplyChanges(routes.ExtrudeNode(view.NodeAt({0, 1, 0}), {0, 1, 0}));
        if (c.Fitting == SketchItemType::Cube) {
            // The second argument is an offset from the node, not a target point: from the top at
            // 2 m the new pipe runs 1 m along x. The right angle this makes is the 1.5708 expected
            // of the torus.
            view.Piping().ApplyChanges(routes.ExtrudeNode(view.NodeAt({0, 2, 0}), {1, 0, 0}));
        } else if (c.Fitting == SketchItemType::Sphere) {
            // The joint at 1 m already links two pipes; the third one makes it a tee, with one
            // stub for each.
            view.Piping().ApplyChanges(routes.ExtrudeNode(view.NodeAt({0, 1, 0}), {1, 0, 0}));
        } else if (c.Fitting != SketchItemType::PipingNode) {
            // The fitting goes into the first pipe, half a metre up.
            SketchPipingSection* pipe = PipeThrough(view, {0, 0.5F, 0});
            ASSERT_NE(pipe, nullptr);
            ASSERT_NE(view.NodeFactory().CreateNodeOnSection(c.Fitting, {0, 0.5F, 0}, *pipe), nullptr);
        }
        // Must name the same kinds as the branches above: these rows use a node of the pipe run
        // itself, the others the node just inserted at 0.5 m.
        const Vector3 at = c.Fitting == SketchItemType::PipingNode || c.Fitting == SketchItemType::Cube ||
                                   c.Fitting == SketchItemType::Sphere
                               ? c.At
                               : Vector3(0, 0.5F, 0);
        routing::RoutingNode* node = view.NodeAt(at);
        ASSERT_NE(node, nullptr);
        auto* item = ItemOf<SketchPipingNode>(node);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Drawn(*item), c.Expected);
        // rfind with position 0 tests for a prefix. The " (" after the name makes sure that the
        // whole kind name matches and not just its beginning.
        EXPECT_EQ(item->sceneObject().name().rfind(c.NodeName + " (", 0), 0U) << item->sceneObject().name();
    }
}

// A kind change keeps the node item and takes over its solids: a fitting turned back into a straight joint
// is one short cylinder again, and a refresh without change rebuilds nothing.
TEST(PipingNodeRenderingTest, AKindChangeRedrawsTheSameItemAndAnUnchangedStraightPieceIsLeftAlone) {
    RoutingView view;
    ASSERT_NE(view.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0}), nullptr);
    view.Piping().ApplyChanges(view.Routes().ExtrudeNode(view.NodeAt({0, 1, 0}), {0, 1, 0}));
    auto* joint = ItemOf<SketchPipingNode>(view.NodeAt({0, 1, 0}));
    ASSERT_NE(joint, nullptr);
    const auto straight = Drawn(*joint);
    ASSERT_EQ(straight.size(), 1U);
    // A second rendering on the same item adopts the solid already there. Its remembered length
    // and diameter start at -1, so the first refresh counts as a change and the second finds the
    // same values and gives false. It is not refreshed again once the kind changes below.
    CylinderNodeRendering rendering(*joint);
    EXPECT_TRUE(rendering.Refresh());
    EXPECT_FALSE(rendering.Refresh()) << "nothing changed";

    auto* node = dynamic_cast<piping::PipingNode*>(view.NodeAt({0, 1, 0}));
    ASSERT_NE(node, nullptr);
    // Setting the type changes only the data node; the item draws the new kind after the Refresh
    // that follows.
    node->SetNodeType(piping::PipingNodeType::Valve, view.Routes().GetLinked(node));
    joint->Refresh();
    // Two cones, the stem, the wheel and six flange cylinders make the 10; the ball is switched
    // off and not counted.
    EXPECT_EQ(Drawn(*joint).size(), 10U) << "a gate valve's solids, its ball hidden";
    node->SetNodeType(piping::PipingNodeType::Transit, view.Routes().GetLinked(node));
    joint->Refresh();
    EXPECT_EQ(Drawn(*joint).size(), 1U) << "one short cylinder shows";
    // The two are the cylinder that shows and the valve's ball. The ball was switched off, so
    // neither the adoption nor the removal of solids saw it.
    EXPECT_EQ(joint->sceneObject().GetComponentsInChildren<items::RenderInformation>(true).size(), 2U)
        << "every solid of the valve but one is gone, and its hidden ball stays hidden";
}

// Solids that are switched off (a flange side turned off) are not taken over by the next kind: a straight
// piece made of a flange whose first pair is off takes one of the solids that show, and the switched-off
// pair stays as it was.
TEST(PipingNodeRenderingTest, AKindChangeTakesOverOnlySolidsThatAreSwitchedOn) {
    RoutingView view;
    ASSERT_NE(view.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0}), nullptr);
    SketchPipingSection* pipe = PipeThrough(view, {0, 0.5F, 0});
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(view.NodeFactory().CreateNodeOnSection(SketchItemType::Flange, {0, 0.5F, 0}, *pipe), nullptr);
    auto* node = dynamic_cast<piping::PipingNode*>(view.NodeAt({0, 0.5F, 0}));
    ASSERT_NE(node, nullptr);
    auto* item = ItemOf<SketchPipingNode>(node);
    ASSERT_NE(item, nullptr);
    // These pointers are kept across the kind change. Only the first two are used afterwards:
    // switched-off solids are not destroyed, while one of the other two goes.
    auto solids = item->sceneObject().GetComponentsInChildren<items::CylinderRenderInformation>(true);
    ASSERT_EQ(solids.size(), 4U);
    // The first pair off, as a flange side without a mating flange is drawn.
    PipingNodeRenderingBase::UpdateFlangeStatus(solids[0], solids[1], false);
    ASSERT_EQ(Drawn(*item).size(), 2U);

    node->SetNodeType(piping::PipingNodeType::Transit, view.Routes().GetLinked(node));
    item->Refresh();
    const auto drawn = Drawn(*item);
    ASSERT_EQ(drawn.size(), 1U) << "the straight piece shows";
    // Only the kind and the diameter are checked, since the taken-over disc or neck must have been
    // reshaped to the pipe's diameter.
    EXPECT_EQ(drawn.front().rfind("cylinder 0.1143 x ", 0), 0U) << drawn.front();
    EXPECT_FALSE(solids[0]->sceneObject().activeInHierarchy());
    EXPECT_FALSE(solids[1]->sceneObject().activeInHierarchy());
    // Three are left: the straight piece and the two switched-off cylinders. The fourth cylinder
    // was on and not needed, so it was removed.
    EXPECT_EQ(item->sceneObject().GetComponentsInChildren<items::RenderInformation>(true).size(), 3U);
}

TEST(ParametricSymbolNodeRenderingTest, AFaceToFaceLengthIsReadWithItsUnit) {
    // A comma counts as the decimal sign, so "150,0mm" is 150 mm and not 1500. Without a unit the
    // number is in metres, and 6 in is 6 x 0.0254 = 0.1524. An unknown unit gives no value at all
    // rather than a guess in metres.
    const std::vector<std::pair<std::string, std::optional<float>>> cases = {
        {"150mm", 0.15F},
        {"150 mm", 0.15F},
        {"150,0mm", 0.15F},
        {"0.15", 0.15F},
        {"6 in", 0.1524F},
        {"150 MM", 0.15F},
        {"150 furlongs", std::nullopt},
        {"no digits", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto value = ParametricSymbolNodeRendering::ConvertParameter(text);
        // Once this holds, a value that was read also has an expected one, so both can be
        // dereferenced below.
        ASSERT_EQ(value.has_value(), expected.has_value()) << text;
        if (value) {
            EXPECT_NEAR(*value, *expected, 1e-5) << text;
        }
    }
}

// Builds a workbook in memory with one variant per name, each 150 mm face to face.
std::shared_ptr<catalogue::SymbolDesignerDefinition> Workbook(const std::vector<std::string>& variants) {
    auto file = std::make_shared<catalogue::SymbolDesignerDefinition>("valve.xlsx");
    for (const std::string& name : variants) {
        catalogue::Variant variant;
        variant.Name = name;
        // The size search compares this name. The same text is also stored as a parameter, so that
        // a test can tell from the returned set which variant was taken.
        variant.PredefinedParameterValues.Set("Symbol Attributes/Name", name);
        variant.PredefinedParameterValues.Set("Symbol Attributes/parFacetoFace", "150mm");
        file->Variants.push_back(std::move(variant));
    }
    return file;
}

TEST(ParametricSymbolNodeRenderingTest, TheVariantOfTheSizeOrTheNearestOneIsTaken) {
    // Hides the Case of the fitting table within this test.
    struct Case {
        std::vector<std::string> Variants;
        double Npd;
        std::optional<std::string> Name;
        bool Inexact;
    };
    // For 80 the distances are 30 and 20, so "100" wins; for 75 both are 25 and the first one is
    // taken. "DN50" is not a number and drops out, which leaves "100" for size 50, or nothing when
    // it is the only variant.
    const std::vector<Case> cases = {
        {{"50", "100"}, 100, "100", false}, {{"50", "100"}, 80, "100", true},
        {{"50", "100"}, 75, "50", true},    {{"DN50", "100"}, 50, "100", true},
        {{"DN50"}, 50, std::nullopt, true},
    };
    for (const Case& c : cases) {
        bool inexact = false;
        const auto values =
            ParametricSymbolNodeRendering::GetParamsByNPD(*Workbook(c.Variants), c.Npd, inexact);
        ASSERT_EQ(values.has_value(), c.Name.has_value()) << c.Npd;
        // Without a set there is no name to look up, and the flag is not compared either; the last
        // row checks only that nothing comes back.
        if (values) {
            ASSERT_NE(values->Find("Name"), nullptr) << "the prefix is gone";
            EXPECT_EQ(*values->Find("Name"), *c.Name);
            EXPECT_EQ(inexact, c.Inexact) << c.Npd;
        }
    }
}

// A symbol fitting in a pipe of DN100 (bolted ends 0.22 by 0.01, female ends 0.12 by 0.015), face to face
// 150 mm: bolted it shows its flange faces and both mating flanges, female its hubs, male nothing but its
// body; a workbook not read marks the node faulty.
TEST(ParametricSymbolNodeRenderingTest, TheEndsFollowTheEndPreparation) {
    RoutingView view;
    // Set before the fitting is made, so that the workbook is there when the node is first drawn.
    // The second view below leaves it unset on purpose.
    view.symbol = Workbook({"50", "100"});
    ASSERT_NE(view.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0}), nullptr);
    SketchPipingSection* pipe = PipeThrough(view, {0, 0.5F, 0});
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(
        view.NodeFactory().CreateNodeOnSection(SketchItemType::PipingParametricSymbol, {0, 0.5F, 0}, *pipe),
        nullptr);
    routing::RoutingNode* node = view.NodeAt({0, 0.5F, 0});
    auto* item = ItemOf<SketchPipingNode>(node);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->sceneObject().name().rfind("ParametricSymbol (", 0), 0U);
    auto* properties = dynamic_cast<piping::ParametricSymbolNodeProperties*>(
        &static_cast<piping::PipingNode*>(node)->Properties());
    ASSERT_NE(properties, nullptr);
    // The stored length is that of the body between the faces: 0.15 - 2 x 0.01 = 0.13.
    EXPECT_NEAR(properties->FaceToFace, 0.13F, 1e-5) << "150 mm less two flange faces";
    // Half the body is 0.065, so the faces start at 0.065 and -0.065 - 0.01 = -0.075. With the
    // 0.002 gap the mating discs start at 0.077 and -0.077 - 0.01 = -0.087, and the necks at 0.077
    // and -0.077 - 0.02 = -0.097.
    const std::vector<std::string> bolted = {
        "cylinder 0.1143 x 0.0200 at -0.0970", "cylinder 0.1143 x 0.0200 at 0.0770",
        "cylinder 0.2200 x 0.0100 at -0.0750", "cylinder 0.2200 x 0.0100 at -0.0870",
        "cylinder 0.2200 x 0.0100 at 0.0650",  "cylinder 0.2200 x 0.0100 at 0.0770"};
    EXPECT_EQ(Drawn(*item), bolted);
    properties->ChangeEndPreparation(piping::EndPreparationType::Female);
    item->Refresh();
    // The hubs sit on the same body ends, at 0.065 and -0.065 - 0.015 = -0.080. All four mating
    // flange cylinders are gone from view.
    EXPECT_EQ(Drawn(*item), (std::vector<std::string>{"cylinder 0.1200 x 0.0150 at -0.0800",
                                                      "cylinder 0.1200 x 0.0150 at 0.0650"}));
    properties->ChangeEndPreparation(piping::EndPreparationType::Male);
    item->Refresh();
    EXPECT_TRUE(Drawn(*item).empty());

    RoutingView unread;
    ASSERT_NE(unread.NodeFactory().CreateNewPipe({0, 0, 0}, {0, 1, 0}), nullptr);
    SketchPipingSection* other = PipeThrough(unread, {0, 0.5F, 0});
    ASSERT_NE(other, nullptr);
    ASSERT_NE(unread.NodeFactory().CreateNodeOnSection(SketchItemType::PipingParametricSymbol, {0, 0.5F, 0},
                                                       *other),
              nullptr);
    auto* symbol = dynamic_cast<piping::PipingNode*>(unread.NodeAt({0, 0.5F, 0}));
    ASSERT_NE(symbol, nullptr);
    // The missing workbook shows up as an error on the node's properties; creating the node still
    // succeeds.
    EXPECT_TRUE(symbol->Properties().HasError()) << "no workbook to draw it from";
}

TEST(PipingNodeRenderingTest, ASymbolsPortsTakeTheSizeTableRowsFlangeThicknessAndDiameter) {
    // BoltedParams is left out at first, so the thickness has to come from the row's own
    // FlangeThickness.
    piping::PipingDiameter row;
    row.Diameter = 0.1143F;
    row.FlangeThickness = 0.02F;
    catalogue::ParameterValues parameters;
    parameters.Set("PipingPort1.PipingOutsideDiameter", "0.5");
    parameters.Set("parFacetoFace", "150mm");
    ParametricSymbolNodeRendering::UpdatePipingPortsParams(parameters, row);
    // Two ports with two values each make four; one of them was there already, and parFacetoFace
    // is the fifth.
    EXPECT_EQ(parameters.size(), 5U) << "one value replaced, three added, the other kept";
    EXPECT_EQ(*parameters.Find("PipingPort1.PipingOutsideDiameter"), "0.1143");
    EXPECT_EQ(*parameters.Find("PipingPort2.PipingOutsideDiameter"), "0.1143");
    EXPECT_EQ(*parameters.Find("PipingPort1.FlangeOrHubThickness"), "0.02");
    EXPECT_EQ(*parameters.Find("parFacetoFace"), "150mm");

    // With bolted ends the row's own end thickness counts.
    row.BoltedParams = std::make_shared<piping::BoltedEnd>(piping::BoltedEnd{0.2F, 0.025F});
    // Runs on the set filled above, so it also shows that a second call replaces the earlier
    // "0.02" with the bolted end's 0.025.
    ParametricSymbolNodeRendering::UpdatePipingPortsParams(parameters, row);
    EXPECT_EQ(*parameters.Find("PipingPort2.FlangeOrHubThickness"), "0.025");
}

}  // namespace
}  // namespace qzr::sketches::sketchrouting
